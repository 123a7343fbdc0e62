#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/ (binaries in build/bin). Extra arguments go
# to the configure step, e.g. scripts/build.sh -DWITH_GUI=OFF
# With ORMIC_TARGETS set (e.g. ORMIC_TARGETS="vantor brenmar") only those
# targets are built; otherwise everything, tests and benchmarks included.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
targets=()
for t in ${ORMIC_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
