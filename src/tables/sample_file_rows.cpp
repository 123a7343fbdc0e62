// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/sample_file_rows.h"

#include "input/text_fields.h"

namespace ormic {

std::vector<AnalysisRow> ReadSampleFileRows(SampleReader& in) {
  std::vector<AnalysisRow> rows;
  std::string line;
  in.ReadLine(line);  // the header line says nothing about the values
  for (;;) {
    std::string name;
    in.ReadLine(name);
    if (name == "*") break;
    const double pressure = in.ReadNumber();
    const double temperature = in.ReadNumber();
    in.SkipLine();
    for (int k = 0; k < 3; ++k) {
      AnalysisRow row;
      row.sample = name;
      row.pressure = pressure;
      row.temperature = temperature;
      for (double& value : row.oxides) value = in.ReadNumber();
      in.ReadLine(row.phase);
      // The name as the pipeline looks it up.
      StripSeparators(row.phase);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::vector<AnalysisRow> ReadSampleFileRows(const std::string& path) {
  SampleReader in;
  in.Open(path);
  return ReadSampleFileRows(in);
}

}  // namespace ormic
