// SPDX-License-Identifier: GPL-3.0-or-later
// Bundled ahead of the calculation module's loader (and the core's test
// programs) as ormicWorkbookReader: src/tables/js_spreadsheets.cpp installs
// its workbookBridge() as Module.ormicWorkbook, unless the caller passed one.
export { workbookBridge } from './workbook.js';
