#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages
# No test and no CI build may reach a real rates service: both addresses
# point at a loopback port where nothing listens.
build_project \
  -DRECKONETTE_RATES_URL=http://127.0.0.1:9/api/rates \
  "-DRECKONETTE_COINBASE_URL=http://127.0.0.1:9/v2/exchange-rates?currency=USD"
export LC_ALL=C TZ=UTC
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 0700 "$XDG_RUNTIME_DIR"
cd build
ctest --output-on-failure --parallel "$(nproc)"
