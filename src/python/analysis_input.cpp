// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/analysis_input.h"

#include <stdexcept>

#include "tables/sample_file_rows.h"
#include "tables/table_reader.h"

namespace ormic {

std::vector<AnalysisRow> AnalysisRowsOfFile(const std::string& path,
                                            const std::optional<std::string>& sheet) {
  // Tables name their phases as tables may (garnet, Olivine, ...), mapped to
  // the names that every program knows.
  if (IsTableFile(path)) return ReadTable(path, TableOptions{sheet.value_or("")});
  if (sheet) {
    throw std::invalid_argument("sheet=" + *sheet + " is for spreadsheets; " + path +
                                " is read as a sample file");
  }
  return ReadSampleFileRows(path);
}

}  // namespace ormic
