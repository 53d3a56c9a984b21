#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need, when any
# is missing. Sourced by run.sh and test.sh.
set -euo pipefail

RECKONETTE_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libjavascriptcoregtk-4.1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libhowardhinnant-date-dev tzdata
  libx11-dev libxcb1-dev libxtst-dev libplist-dev libxkbcommon-dev libxcursor-dev
  xvfb xauth xdotool x11-utils openbox imagemagick desktop-file-utils
  fonts-dejavu-core dbus-daemon dbus
  python3 socat
)

install_missing_packages() {
  local missing=()
  for p in "${RECKONETTE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures and builds into build/. Extra arguments go to cmake.
build_project() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$root/build" --parallel
}
