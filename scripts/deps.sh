#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window (with its
# charts) need, when they are missing. Usage: scripts/deps.sh [extra-package...]
set -euo pipefail

packages=(
  cmake g++ make pkgconf
  libgtest-dev libgmock-dev libbenchmark-dev
  libzip-dev libpugixml-dev
  qt6-base-dev qt6-charts-dev qt6-svg-dev fonts-freefont-ttf
  locales time bc dpkg-dev
  xvfb xauth xdotool
  python3-dev pybind11-dev python3-pybind11 python3-pandas python3-pytest python3-matplotlib
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
