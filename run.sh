#!/usr/bin/env bash
# Installs what is missing, builds, and runs reckonette.
#   ./run.sh "20 kg in lb"     answers one question in the terminal
#   ./run.sh                   opens the application; without a display,
#                              answers a sample sheet in the terminal
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages
# A test build points the rates addresses at loopback; use the real ones.
build_project -U "RECKONETTE_*_URL" > build.log 2>&1 || { cat build.log; exit 1; }

if [ $# -gt 0 ]; then
  exec build/bin/reckonette --calc "$@"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/reckonette
fi
echo "No display here, so reckonette answers a sample sheet in the terminal instead."

sample='# a sample sheet
rent := 2,400
rent / 3
20 kg in lb
31% tip on 197.50

120
45.5
sum'
echo "$sample" | sed 's/^/  > /'
echo "answers:"
printf '%s\n' "$sample" | build/bin/reckonette --calc | sed 's/^/  = /'
echo
echo "Ask your own: ./run.sh \"20 kg in lb\", or build/bin/reckonette --calc \"3pm tokyo in london\""
echo "(a sheet on standard input works too: printf '1\n2\nsum\n' | build/bin/reckonette --calc)"
