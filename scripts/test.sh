#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs the whole test suite: once in the
# normal build (with the million-sample load test and the .deb test), once
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz
# targets over their seed corpora; then the web edition (scripts/test-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/deps.sh

echo "== build and test"
scripts/build.sh
(cd build && ctest --output-on-failure -j"$jobs")

echo "== sanitizers (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
      -DORMIC_SANITIZE=ON -DORMIC_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

echo "== fuzz targets over their seed corpora"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
      -DORMIC_FUZZ=ON -DWITH_GUI=OFF -DORMIC_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target sample_file_fuzzer table_fuzzer zip_readers_fuzzer
(cd build-fuzz && ctest --output-on-failure -R 'fuzz_(table_|zip_readers_)?corpus_replay')

echo "== web edition: the core's tests as WebAssembly under Node.js, the page in headless Chromium"
JOBS=$jobs scripts/test-web.sh
