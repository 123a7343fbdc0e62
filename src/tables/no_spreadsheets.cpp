// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet readers of a build without libzip and pugixml (the
// WebAssembly build): a workbook is refused with a message that says so;
// CSV tables are read as in every build.
#include "tables/spreadsheet_readers.h"

namespace ormic {

void ReadXlsxSheets(std::string_view /*bytes*/, const SheetVisitor& /*visitor*/) {
  throw TableError(RunError::Kind::UnreadableTable, 0,
                   "this build reads no .xlsx workbooks (save the sheet as .csv)");
}

void ReadOdsSheets(std::string_view /*bytes*/, const SheetVisitor& /*visitor*/) {
  throw TableError(RunError::Kind::UnreadableTable, 0,
                   "this build reads no .ods spreadsheets (save the sheet as .csv)");
}

}  // namespace ormic
