#include "python/analysis_input.h"

#include <stdexcept>

#include "tables/sample_file_rows.h"

namespace ormic {

std::vector<AnalysisRow> AnalysisRowsOfFile(const std::string& path, Program /*program*/,
                                            const std::optional<std::string>& sheet) {
  // Spreadsheets and CSV tables are read here as well once the table reader
  // exists (it maps the program's phase synonyms, hence `program`).
  if (sheet) {
    throw std::invalid_argument("sheet=" + *sheet + " is for spreadsheets; " + path +
                                " is read as a sample file");
  }
  return ReadSampleFileRows(path);
}

}  // namespace ormic
