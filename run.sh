#!/usr/bin/env bash
# Installs what is missing, builds, and answers questions with reckonette.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages
build_project > build.log 2>&1 || { cat build.log; exit 1; }

sample='# a sample sheet
20 + 30 * 2
(1,200 + 300) / 4

12
30
sum'
printf '%s\n' "$sample" | build/bin/reckonette
