#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the web edition: the calculation core and its tests as WebAssembly
# (Debian's emscripten) into build-web/, and the page into build-web/site/
# (one folder of static files). Extra arguments go to the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emscripten finds its JavaScript tools (acorn) in Debian's Node
# module folder, which a Node.js from elsewhere does not search by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=${JOBS:-$(nproc)}
# The page's Node packages come from the lockfile (npm ci), installed again
# when the lockfile has changed since the last install.
if [ ! -f web/node_modules/.package-lock.json ] ||
   [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund)
fi
# The toolchain file directly rather than emcmake, whose test runner passes
# Node.js an option that current versions refuse.
cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" "$@" >/dev/null
cmake --build build-web -j"$jobs"

# The page: bundled with its Node packages into one folder of static files.
node web/build.mjs build-web/site build-web/bin
echo "site: build-web/site"
