// SPDX-License-Identifier: GPL-3.0-or-later
// From the cells of a sheet to rows of analyses: the header row, the column
// names and their units (in the header or in a units row under it), cell
// values (with the below-detection tokens), the phase names of a table, the
// long layout (one row per analysis) and the wide one (one row per sample,
// the oxide columns tagged with their mineral), notes below the data, and
// messages that name the cell. Spreadsheets, CSV files and data frames all
// come through here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/calc_state.h"
#include "tables/analysis_rows.h"
#include "tables/table_grid.h"

namespace ormic {

// The program's phase name for a table's phase cell: the program's own names
// and garnet/grt/gt/gar/gnt, orthopyroxene, olivine, clinopyroxene,
// spinel/spl, without regard to case or surrounding blanks; any other name as
// written.
std::string TablePhaseName(std::string_view cell);

// The mineral a phase name stands for in tables ("garnet" for "Grt" or "g");
// empty for a name that is none of them.
std::string_view MineralOfPhaseName(std::string_view name);

// What a header row is, in the messages about a sheet without one.
extern const char* const kHeaderRowWords;

// The columns that one analysis of a row is read from: in the long layout
// the phase column and the oxide columns; in the wide layout the oxide
// columns of one mineral, whose phase every analysis of them has.
struct ColumnSet {
  std::string phase;              // wide: the phase name ("g"); long: empty
  std::int64_t phaseColumn = -1;  // long: the phase column
  std::array<std::int64_t, kOxideCount> oxideColumns{};  // -1: no such column
  std::int64_t nioColumn = -1;  // NiO, for P and T from the analyses
  bool nioPpm = false;          // its units row says ppm
};

// The rows of a sheet and where each came from.
struct SheetRows {
  std::vector<AnalysisRow> rows;
  std::vector<std::uint64_t> rowNumbers;  // sheet row, CSV line or frame row of each row
  std::vector<std::uint32_t> rowColumns;  // the column set of each row
  bool wide = false;
  // Column of each field; -1 for a field that has none.
  std::int64_t sampleColumn = -1;
  std::int64_t pressureColumn = -1;
  std::int64_t temperatureColumn = -1;
  std::int64_t sigmaPressureColumn = -1;     // standard deviations of P and T
  std::int64_t sigmaTemperatureColumn = -1;
  std::vector<ColumnSet> columnSets;  // long: one; wide: one per mineral
  std::vector<std::string> headers;   // header text of each column, as written
  std::vector<std::string> rowLabels;  // a data frame's, see TableSheet
  // About rows that were not read (notes below the data), for the user.
  std::vector<std::string> warnings;
};

// Whether the sheet has a column of the standard deviation of temperature or
// of pressure (SampleReader::SetGivesSigmas).
inline bool GivesSigmas(const SheetRows& rows) {
  return rows.sigmaPressureColumn >= 0 || rows.sigmaTemperatureColumn >= 0;
}

// True when the sheet has a header row: a row with a sample, a phase and a
// SiO2 column (long layout), or with a sample column, no phase column and a
// SiO2 column tagged with a mineral (wide layout: GT_SiO2, SiO2 opx, OLSiO2).
bool HasHeaderRow(const TableSheet& sheet);

// The rows below the header row of the sheet; nothing when it has no header
// row. Throws TableError naming the cell (or the header row). `decimalComma`
// accepts "12,5" for 12.5 (a semicolon-separated CSV file).
// `conditionsOptional` (P and T from the analyses) lets the sheet lack a
// pressure or temperature column.
std::optional<SheetRows> RowsOfSheet(const TableSheet& sheet, CellNaming naming,
                                     bool decimalComma, bool conditionsOptional = false);

// How a message names the cell of a field of row `row` (an index into
// rows.rows): "Sheet1!F7", "line 7, FeO", "row 4, column FeO".
std::string CellOfRow(const SheetRows& rows, const std::string& sheetName, CellNaming naming,
                      std::size_t row, RowField field, int oxide = 0);

// The sample file of the rows; a RowError becomes a TableError naming its
// cell. `facts` and `conditionsOptional` as for SampleFileText.
std::string SampleTextOfRows(const SheetRows& rows, const std::string& sheetName,
                             CellNaming naming, std::vector<SampleFacts>* facts = nullptr,
                             bool conditionsOptional = false);

}  // namespace ormic
