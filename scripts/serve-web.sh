#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Serves the built page (build-web/site) on 127.0.0.1 and prints its address;
# it builds the page first when it has not been built.
# Usage: scripts/serve-web.sh [PORT]   (default 8080; 0 picks a free port)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-web/site/index.html ] || scripts/build-web.sh
exec node web/serve.mjs build-web/site "${1:-8080}"
