// SPDX-License-Identifier: GPL-3.0-or-later
// From the cells of a sheet to rows of analyses: the header row, the column
// names and their units, cell values (with the below-detection tokens), the
// phase names of a table, and messages that name the cell.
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
// and garnet/grt/gt, orthopyroxene, olivine, clinopyroxene, spinel/spl,
// without regard to case or surrounding blanks; any other name as written.
std::string TablePhaseName(std::string_view cell);

// The rows of a sheet and where each came from.
struct SheetRows {
  std::vector<AnalysisRow> rows;
  std::vector<std::uint64_t> rowNumbers;  // sheet row or CSV line of each row
  // Column of each field; -1 for an oxide column that is missing.
  std::int64_t sampleColumn = -1;
  std::int64_t pressureColumn = -1;
  std::int64_t temperatureColumn = -1;
  std::int64_t phaseColumn = -1;
  std::array<std::int64_t, kOxideCount> oxideColumns{};
  std::vector<std::string> headers;  // header text of each column, as written
};

// True when the sheet has a header row: a row with a sample, a phase and a
// SiO2 column.
bool HasHeaderRow(const TableSheet& sheet);

// The rows below the header row of the sheet; nothing when it has no header
// row. Throws TableError naming the cell (or the header row). `decimalComma`
// accepts "12,5" for 12.5 (a semicolon-separated CSV file).
std::optional<SheetRows> RowsOfSheet(const TableSheet& sheet, CellNaming naming,
                                     bool decimalComma);

// The sample file of the rows; a RowError becomes a TableError naming its
// cell.
std::string SampleTextOfRows(const SheetRows& rows, const std::string& sheetName,
                             CellNaming naming);

}  // namespace ormic
