// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Python module's rows of analyses come from when it reads a file:
// the one place that decides how a path becomes rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tables/analysis_rows.h"

namespace ormic {

// The rows of the file at `path`, in reading order: a table (.xlsx, .ods,
// .csv, .tsv), one row per analysis, or a sample file, one row per mineral
// line. `sheet` chooses a sheet of a spreadsheet; a sample file has none
// (std::invalid_argument). Throws RunError as a run of the file would.
std::vector<AnalysisRow> AnalysisRowsOfFile(const std::string& path,
                                            const std::optional<std::string>& sheet);

}  // namespace ormic
