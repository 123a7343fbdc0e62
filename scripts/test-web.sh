#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the web edition: builds the module, its tests and the page
# (scripts/build-web.sh), runs the core's tests under Node.js (CTest), then
# the page's byte handling, the module's workbook readers (against the
# desktop's when build/bin holds them) and the server under Node.js
# (tests/web/pieces_test.mjs, workbook_test.mjs, serve_test.mjs) and the page
# in headless Chromium (tests/web/page_test.mjs). Exit status non-zero when
# anything fails. The results table is also compared with the desktop
# program's --csv when build/bin holds it (or ORMIC_NATIVE_BIN names a folder).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
status=0
ctest --test-dir build-web --output-on-failure -j"${JOBS:-$(nproc)}" || status=1
node tests/web/pieces_test.mjs || status=1
node tests/web/workbook_test.mjs || status=1
node tests/web/serve_test.mjs || status=1
node tests/web/page_test.mjs || status=1
exit "$status"
