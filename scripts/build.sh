#!/usr/bin/env bash
# Configures and builds into build/ (binaries in build/bin). Extra arguments go
# to the configure step, e.g. scripts/build.sh -DWITH_GUI=OFF
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build -j"$(nproc)"
