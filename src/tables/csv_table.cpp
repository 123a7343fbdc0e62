// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/csv_table.h"

namespace ormic {

namespace {

// Each instance splits one text: Split never resets the fields, and it moves the sheet out at the
// end.
class CsvSplitter {
 public:
  explicit CsvSplitter(char delimiter) : delimiter_(delimiter) {}

  TableSheet Split(std::string_view text) {
    if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
    row_.number = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
      const char c = text[i];
      if (inQuotes_) {
        if (c == '"') {
          // Inside quotes, a doubled quote is one literal quote; a single quote closes the
          // quoting.
          if (i + 1 < n && text[i + 1] == '"') {
            field_ += '"';
            i += 2;
          } else {
            inQuotes_ = false;
            ++i;
          }
          continue;
        }
        // A line end inside quotes belongs to the field but still counts.
        if (c == '\n' || (c == '\r' && (i + 1 >= n || text[i + 1] != '\n'))) ++line_;
        field_ += c;
        ++i;
      } else if (c == '"' && field_.empty() && !quoted_) {
        inQuotes_ = true;
        quoted_ = true;
        ++i;
      } else if (c == delimiter_) {
        EndField();
        ++i;
      } else if (c == '\n' || c == '\r') {
        EndField();
        EndRecord();
        i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        ++line_;
        // A record takes the number of the line it starts on, however many lines its quoted fields
        // span.
        row_.number = line_;
      } else {
        field_ += c;
        ++i;
      }
    }
    // Text without a final line end still closes its last record when that record has content.
    if (!field_.empty() || quoted_ || column_ > 0) {
      EndField();
      EndRecord();
    }
    return std::move(sheet_);
  }

 private:
  // An empty field stores no cell but still takes a column, so "a,,b" gives cells in columns 0 and
  // 2.
  void EndField() {
    if (!field_.empty()) {
      if (column_ >= kMaxTableColumns) {
        throw TableError(RunError::Kind::TableTooLarge, static_cast<int>(row_.number),
                         "table too large: more than " + std::to_string(kMaxTableColumns) +
                             " columns");
      }
      budget_.Take(1);
      row_.cells.push_back(TableCell{column_, false, std::move(field_)});
      field_.clear();
    }
    ++column_;
    quoted_ = false;
  }

  void EndRecord() {
    // Records with no cell, such as blank lines, are dropped.
    if (!row_.cells.empty()) sheet_.rows.push_back(std::move(row_));
    row_ = TableRowCells{};
    column_ = 0;
  }

  char delimiter_;
  TableSheet sheet_;
  TableRowCells row_;
  std::string field_;
  std::uint32_t column_ = 0;
  std::uint64_t line_ = 1;
  bool inQuotes_ = false;
  bool quoted_ = false;
  CellBudget budget_;
};

}  // namespace

TableSheet ParseCsv(std::string_view text, char delimiter) {
  return CsvSplitter(delimiter).Split(text);
}

SheetRows CsvRows(std::string_view text, bool conditionsOptional) {
  // The whole text is parsed again for each delimiter until one yields a header row; the semicolon
  // also selects decimal commas.
  for (const char delimiter : {'\t', ';', ','}) {
    const TableSheet sheet = ParseCsv(text, delimiter);
    std::optional<SheetRows> rows = RowsOfSheet(sheet, CellNaming::Csv, delimiter == ';', conditionsOptional);
    if (rows) return std::move(*rows);
  }
  throw TableError(RunError::Kind::TableContent, 0,
                   std::string("no header row (") + kHeaderRowWords + ")");
}

}  // namespace ormic
