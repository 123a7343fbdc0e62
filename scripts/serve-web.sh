#!/usr/bin/env bash
# Serves the built page (build-web/site) on 127.0.0.1 and prints its address.
# Usage: scripts/serve-web.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-web/site/index.html ] || scripts/build-web.sh
exec node web/serve.mjs build-web/site "${1:-8080}"
