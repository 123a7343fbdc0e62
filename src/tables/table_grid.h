// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet of a table as its readers hand it on: only the cells that hold
// something, row by row, so that a sheet of a billion empty cells costs
// nothing. The readers (CSV here in the core, .xlsx and .ods in their own
// library) fill it; the mapping of table_rows.h turns it into analyses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/run_error.h"

namespace ormic {

struct TableCell {
  std::uint32_t column = 0;  // 0-based
  bool number = false;       // a numeric spreadsheet cell; `text` is its value
  std::string text;
};

struct TableRowCells {
  std::uint64_t number = 0;      // 1-based row of the sheet, or line of a CSV file
  std::vector<TableCell> cells;  // ascending columns, none empty
};

struct TableSheet {
  std::string name;                  // empty for a CSV file
  std::vector<TableRowCells> rows;   // ascending numbers, none without cells
  // A data frame's: how a message names row n (at [n]); empty when the rows
  // are named by their position (n - 1).
  std::vector<std::string> rowLabels;
};

// How a message names a cell: "Sheet1!F7", the CSV line and the column's
// header ("xeno.csv:7: FeO: ..."), or a data frame's row and column ("row 4,
// column FeO: ...", its column names being row 0 and its rows 1, 2, ...).
enum class CellNaming { Spreadsheet, Csv, Frame };

// Limits on what a table may expand to. A file beyond them is refused as too
// large before it can exhaust the machine.
inline constexpr std::size_t kMaxTableFileBytes = 64u << 20;     // the file itself
inline constexpr std::size_t kMaxTablePartBytes = 32u << 20;     // one part of an archive
inline constexpr std::size_t kMaxTableArchiveBytes = 64u << 20;  // all parts read together
inline constexpr std::size_t kMaxTableCells = 2'000'000;         // non-empty cells kept
inline constexpr std::uint32_t kMaxTableColumns = 1u << 20;
inline constexpr std::uint64_t kMaxTableRows = 1ull << 31;

// A table that cannot be read or mapped. The caller adds the file:
// RunError(kind, path, line, cause).
class TableError : public std::runtime_error {
 public:
  TableError(RunError::Kind kind, int line, const std::string& cause)
      : std::runtime_error(cause), kind_(kind), line_(line) {}
  RunError::Kind kind() const { return kind_; }
  int line() const { return line_; }  // CSV line, or 0

 private:
  RunError::Kind kind_;
  int line_;
};

// Counts the cells a reader keeps and refuses more than kMaxTableCells.
class CellBudget {
 public:
  void Take(std::uint64_t cells) {
    if (cells > kMaxTableCells - used_) {
      throw TableError(RunError::Kind::TableTooLarge, 0,
                       "table too large: more than " + std::to_string(kMaxTableCells) +
                           " filled cells");
    }
    used_ += static_cast<std::size_t>(cells);
  }

 private:
  std::size_t used_ = 0;
};

// "A", "B", ... "Z", "AA", ... for a 0-based column.
std::string ColumnLetters(std::uint32_t column);

}  // namespace ormic
