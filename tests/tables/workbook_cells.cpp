// SPDX-License-Identifier: GPL-3.0-or-later
// The cells of workbooks as the table readers give them, for comparing the
// builds: tests/web/workbook_test.mjs runs the desktop's and the
// WebAssembly build's (under Node.js) on the same files. Prints one JSON
// line per file: the names of its sheets and the rows of those read, or the
// error that ended the reading. Texts are the readers' bytes, each byte
// outside printable ASCII written as \u00XX.
// Usage: workbook_cells [--sheet NAME] FILE.xlsx|FILE.ods ...
// (with --sheet only that sheet is read, as the Run command's --sheet reads it).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tables/spreadsheet_readers.h"

namespace {

std::string Quoted(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7e || c == '"' || c == '\\') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", b);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string CellsOf(const std::string& path, const std::optional<std::string>& only) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  std::string sheets;
  ormic::SheetVisitor visitor;
  visitor.wants = [&](const std::string& name) {
    names.push_back(Quoted(name));
    return !only || name == *only;
  };
  visitor.take = [&](ormic::TableSheet&& sheet) {
    std::string rows;
    for (const ormic::TableRowCells& row : sheet.rows) {
      std::string cells;
      for (const ormic::TableCell& cell : row.cells) {
        cells += (cells.empty() ? "[" : ",[") + std::to_string(cell.column) + "," +
                 (cell.number ? "true," : "false,") + Quoted(cell.text) + "]";
      }
      rows += (rows.empty() ? "[" : ",[") + std::to_string(row.number) + ",[" + cells + "]]";
    }
    sheets += (sheets.empty() ? "{" : ",{") + std::string("\"name\":") + Quoted(sheet.name) +
              ",\"rows\":[" + rows + "]}";
    return false;
  };
  std::string error;
  try {
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".ods") == 0) {
      ormic::ReadOdsSheets(bytes, visitor);
    } else {
      ormic::ReadXlsxSheets(bytes, visitor);
    }
  } catch (const ormic::TableError& e) {
    const char* kind = e.kind() == ormic::RunError::Kind::TableTooLarge ? "too large" : "unreadable";
    error = ",\"error\":{\"kind\":\"" + std::string(kind) + "\",\"message\":" + Quoted(e.what()) + "}";
  }
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ",") + n;
  return "{\"file\":" + Quoted(path) + ",\"names\":[" + list + "],\"sheets\":[" + sheets + "]" +
         error + "}";
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sheet" && i + 1 < argc) {
      only = argv[++i];
      continue;
    }
    std::fputs((CellsOf(arg, only) + "\n").c_str(), stdout);
  }
  return 0;
}
