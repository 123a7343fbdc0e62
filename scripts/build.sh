#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/ (binaries in build/bin). Extra arguments go
# to the configure step, e.g. scripts/build.sh -DWITH_GUI=OFF
# With ORMIC_TARGETS set (e.g. ORMIC_TARGETS="vantor brenmar") only those
# targets are built; otherwise everything, tests, benchmarks and the Python
# module included (also after the run command configured build/ without
# them), unless the arguments say otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
everything=()
if [ -z "${ORMIC_TARGETS:-}" ]; then
  everything=(-DORMIC_TESTS=ON -DORMIC_BENCHMARKS=ON -DWITH_PYTHON=ON)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${everything[@]}" "$@" >/dev/null
targets=()
for t in ${ORMIC_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
