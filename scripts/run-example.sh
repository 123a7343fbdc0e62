#!/usr/bin/env bash
# Installs what is missing, builds, and runs both programs on the bundled
# example files; prints the reports.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build/bin/vantor --batch examples/garnet_peridotite.txt
build/bin/brenmar --batch examples/spinel_peridotite.txt
cat examples/garnet_peridotite_o.txt
cat examples/spinel_peridotite_o.txt
