#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that are missing, in two sets:
#   scripts/deps.sh --run   what building and running the two programs needs
#                           (with their window and its charts); the run
#                           command (scripts/run-example.sh) installs only this
#   scripts/deps.sh         that and what the tests need: the test suite with
#                           the sanitizer and fuzz builds and the package
#                           checks, the Python module, the web edition and the
#                           browser its tests drive (scripts/test.sh)
# Works on a new Debian bookworm that has only apt. Further arguments are
# further packages: scripts/deps.sh [--run] [extra-package...]
set -euo pipefail

run_packages=(
  # build
  cmake g++ make pkgconf ca-certificates
  # number conversion in every build
  libfmt-dev libfast-float-dev
  # the spreadsheet readers
  libzip-dev libpugixml-dev
  # the window and its charts; Qt6Charts needs Qt6OpenGL, which qt6-base-dev
  # only recommends; the plot's font
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev fonts-freefont-ttf
)
test_packages=(
  # zlib for the test of the web build's zip reader against libzip
  zlib1g-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  locales time bc
  # the sanitizer build and the fuzz target
  clang libclang-rt-14-dev
  # the .deb and its checks
  dpkg-dev file lintian desktop-file-utils appstream groff-base mandoc
  # the window's benchmark under a virtual display
  xvfb xauth xdotool
  # the Python module and its tests
  python3-dev pybind11-dev python3-pybind11 python3-pandas python3-pytest python3-matplotlib
  # the web edition: its compiler, and the browser its tests drive
  emscripten chromium
)

packages=("${run_packages[@]}")
if [ "${1:-}" = "--run" ]; then
  shift
else
  packages+=("${test_packages[@]}")
  # Node.js and npm for the page's build and tests: Debian's, unless the
  # machine already has a Node.js with its own npm.
  if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi
fi
packages+=("$@")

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
