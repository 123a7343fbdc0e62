// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/analysis_input.h"

#include <stdexcept>

#include "input/sample_reader.h"
#include "tables/csv_table.h"
#include "tables/sample_file_rows.h"
#include "tables/table_reader.h"

namespace ormic {

namespace {

TableKind KindOfInput(std::string_view bytes, const std::string& name, bool named) {
  TableKind kind = named ? TableKindOf(name) : TableKind::None;
  if (kind != TableKind::None) return kind;
  // Whatever its name, a workbook is no sample file.
  kind = SniffTableKind(bytes);
  if (kind != TableKind::None || named) return kind;
  try {
    CsvRows(bytes);
    return TableKind::Csv;
  } catch (const TableError&) {
    return TableKind::None;
  }
}

}  // namespace

std::vector<AnalysisRow> AnalysisRowsOfBytes(std::string_view bytes, const std::string& name,
                                             bool named, const std::optional<std::string>& sheet,
                                             std::vector<std::string>& warnings) {
  const TableKind kind = KindOfInput(bytes, name, named);
  std::vector<AnalysisRow> rows;
  if (kind != TableKind::None) {
    // Tables name their phases as tables may (garnet, Olivine, ...), mapped
    // to the names that every program knows.
    rows = ReadTableBytes(bytes, kind, name, TableOptions{sheet.value_or("")}, &warnings);
    FillSampleConditions(rows);
    return rows;
  }
  if (sheet) {
    throw std::invalid_argument("sheet=" + *sheet + " is for spreadsheets; " + name +
                                " is read as a sample file");
  }
  SampleReader in;
  in.OpenText(std::string(bytes), name);
  return ReadSampleFileRows(in);
}

}  // namespace ormic
