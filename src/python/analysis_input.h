// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Python module's rows of analyses come from when it reads a file:
// the one place that decides how the bytes of a file become rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/analysis_rows.h"

namespace ormic {

// The rows of a file's bytes, in reading order: a table (.xlsx, .ods, .csv,
// .tsv), one row per analysis (the wide layout gives one per mineral of a
// row), or a sample file, one row per mineral line. The kind comes from the
// name's extension; a name without one of a table (or no name, for a stream)
// has its bytes looked at: a workbook's archive, an old .xls workbook, a CSV
// table with a header row, or else a sample file. Every row of a sample gets
// its pressure and temperature. `sheet` chooses a sheet of a spreadsheet; a
// sample file has none (std::invalid_argument). `name` names the file in
// messages. Throws RunError as a run of the file would; what the user should
// know of rows not read goes to `warnings`.
std::vector<AnalysisRow> AnalysisRowsOfBytes(std::string_view bytes, const std::string& name,
                                             bool named, const std::optional<std::string>& sheet,
                                             std::vector<std::string>& warnings);

}  // namespace ormic
