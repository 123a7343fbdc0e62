// SPDX-License-Identifier: GPL-3.0-or-later
// CSV and TSV tables: RFC 4180 quoting, comma, semicolon or TAB as the
// delimiter (found from the header row), UTF-8 with or without a byte-order
// mark, LF or CR LF line ends; in a semicolon-separated file a decimal comma.
#pragma once

#include <string_view>

#include "tables/table_grid.h"
#include "tables/table_rows.h"

namespace ormic {

// The cells of CSV text split at `delimiter`; each row is numbered by the
// line its record starts on. Throws TableError when the text is too large.
TableSheet ParseCsv(std::string_view text, char delimiter);

// The rows of a CSV table below its header row: the delimiter is the first of
// TAB, semicolon and comma with which a header row is found. Throws
// TableError (no header row, a cell, too large).
SheetRows CsvRows(std::string_view text, bool conditionsOptional = false);

}  // namespace ormic
