#!/usr/bin/env bash
# Installs what is missing, builds, and answers with reckonette.
#   ./run.sh "20 kg in lb"     answers one question
#   ./run.sh                   answers a sample sheet
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages
# A test build points the rates addresses at loopback; use the real ones.
build_project -U "RECKONETTE_*_URL" > build.log 2>&1 || { cat build.log; exit 1; }

if [ $# -gt 0 ]; then
  exec build/bin/reckonette --calc "$@"
fi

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
