#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the two programs (nothing else), and runs
# them on the bundled example files; prints the reports.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
ORMIC_TARGETS="vantor brenmar" scripts/build.sh
build/bin/vantor --batch examples/garnet_peridotite.txt
build/bin/brenmar --batch examples/spinel_peridotite.txt
cat examples/garnet_peridotite_o.txt
cat examples/spinel_peridotite_o.txt
