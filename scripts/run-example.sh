#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running the two programs needs (scripts/deps.sh
# --run: not what the tests need), builds the two programs (nothing else:
# no tests, benchmarks or Python module), and runs them on the bundled
# example files; prints the reports.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --run
ORMIC_TARGETS="vantor brenmar" scripts/build.sh -DORMIC_TESTS=OFF -DORMIC_BENCHMARKS=OFF \
  -DWITH_PYTHON=OFF
build/bin/vantor --batch examples/garnet_peridotite.txt
build/bin/brenmar --batch examples/spinel_peridotite.txt
cat examples/garnet_peridotite_o.txt
cat examples/spinel_peridotite_o.txt
