// SPDX-License-Identifier: GPL-3.0-or-later
// Office Open XML workbooks (.xlsx): the workbook's sheet list, the shared
// strings and the cells of each sheet, with formulas by their cached values.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tables/spreadsheet_readers.h"
#include "tables/xml_nodes.h"
#include "tables/zip_parts.h"

namespace ormic {

namespace {

// Bounds the recursion in AppendText: a string item whose runs nest more than 64 levels deep is
// refused as damaged instead of being recursed into.
constexpr int kMaxDepth = 64;
constexpr char kWhat[] = "an .xlsx workbook";

// Every structural problem found in the workbook's parts ends here, as an UnreadableTable error
// whose message starts "damaged .xlsx workbook: ".
[[noreturn]] void Unreadable(const std::string& cause) {
  throw TableError(RunError::Kind::UnreadableTable, 0, "damaged .xlsx workbook: " + cause);
}

// Keeps the trailing slash so a relative target can be appended directly: "xl/workbook.xml" gives
// "xl/", and a part at the archive's root (or the root itself, "") gives "".
std::string DirectoryOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship's target, relative to the directory of the part that has
// it or absolute from the archive's root; "." and ".." are resolved.
std::string ResolveTarget(const std::string& base, const std::string& target) {
  // A leading slash makes the target absolute from the root. With base "xl/", "/xl/styles.xml"
  // gives "xl/styles.xml" and "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
  const std::string joined = !target.empty() && target[0] == '/' ? target.substr(1)
                                                                 : base + target;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Runs once past the last slash so the final piece is taken. Empty pieces from doubled slashes
  // and "." are dropped: "xl/../xl/./a.xml" gives "xl/a.xml".
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string piece = joined.substr(start, end - start);
    if (piece == "..") {
      // ".." above the root is dropped rather than refused, so "../../x" from the root resolves to
      // "x" and no target leaves the archive.
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string& p : parts) {
    if (!path.empty()) path += '/';
    path += p;
  }
  return path;
}

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // resolved
};

std::vector<Relationship> ReadRelationships(ZipParts& zip, const std::string& part) {
  const std::string relsPart = DirectoryOf(part) + "_rels/" +
                               part.substr(DirectoryOf(part).size()) + ".rels";
  std::optional<std::string> text = zip.Read(relsPart);
  std::vector<Relationship> out;
  // A part without a relationships part simply has none; this is not an error.
  if (!text) return out;
  pugi::xml_document doc;
  xml::Parse(doc, *text, relsPart);
  const pugi::xml_node root = xml::Child(doc, "Relationships");
  for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
    if (!xml::Is(r, "Relationship")) continue;
    // Targets are resolved against the directory of the part that owns the relationships, not
    // against the directory of the .rels file.
    out.push_back({r.attribute("Id").value(), r.attribute("Type").value(),
                   ResolveTarget(DirectoryOf(part), r.attribute("Target").value())});
  }
  return out;
}

bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The text of a string item (<si>, <is>): its <t> elements, the runs' <t>
// included, the phonetic guides (<rPh>) left out.
void AppendText(const pugi::xml_node& node, std::string& out, int depth) {
  // Only <r> children recurse, so depth counts nested runs. Text outside <t>, such as that inside
  // <rPh>, is never appended.
  if (depth > kMaxDepth) Unreadable("elements nested too deeply");
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (xml::Is(c, "t")) {
      out += c.text().get();
    } else if (xml::Is(c, "r")) {
      AppendText(c, out, depth + 1);
    }
  }
}

// Returns one string per <si>, in document order, so a cell's "s" value indexes this vector
// directly. Without a shared strings part the vector is empty, and any "s" cell then fails as a
// missing string.
std::vector<std::string> ReadSharedStrings(ZipParts& zip, const std::string& part) {
  std::vector<std::string> strings;
  std::optional<std::string> text = zip.Read(part);
  if (!text) return strings;
  pugi::xml_document doc;
  xml::Parse(doc, *text, part);
  const pugi::xml_node sst = xml::Child(doc, "sst");
  for (pugi::xml_node si = sst.first_child(); si; si = si.next_sibling()) {
    if (!xml::Is(si, "si")) continue;
    std::string s;
    AppendText(si, s, 0);
    strings.push_back(std::move(s));
  }
  return strings;
}

// Accepts decimal digits only: no sign, no blanks, no empty text. The guard refuses the next digit
// whenever value*10+9 could exceed 64 bits, so the result always fits.
bool ReadUnsigned(const char* text, std::uint64_t& value) {
  if (*text == '\0') return false;
  value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  return true;
}

// The 0-based column of a cell reference such as "F7"; false when it has
// none.
bool ColumnOfReference(const char* ref, std::uint64_t& column) {
  // Only the leading letters are read; the row digits after them are ignored. Letters count in
  // bijective base 26: "A" is 1 and gives column 0, "Z" gives 25, "AA" (27) gives 26, and "F7"
  // gives 5.
  std::uint64_t n = 0;
  const char* p = ref;
  for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
    // An eighth letter makes the reference invalid, which keeps n far from overflowing.
    if (p - ref >= 7) return false;
    const int letter = (*p >= 'a' ? *p - 'a' : *p - 'A') + 1;
    n = n * 26 + static_cast<std::uint64_t>(letter);
  }
  // A reference that starts with no letter, such as "7", has no column.
  if (p == ref) return false;
  column = n - 1;
  return true;
}

TableSheet ReadSheet(ZipParts& zip, const std::string& name, const std::string& part,
                     const std::vector<std::string>& shared, CellBudget& budget) {
  std::optional<std::string> text = zip.Read(part);
  if (!text) Unreadable("sheet \"" + name + "\" is missing (" + part + ")");
  pugi::xml_document doc;
  xml::Parse(doc, *text, part);
  TableSheet sheet;
  sheet.name = name;
  const pugi::xml_node data = xml::Child(xml::Child(doc, "worksheet"), "sheetData");
  // The last row number read (1-based). A row without an "r" attribute takes the next number.
  std::uint64_t rowNumber = 0;
  for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
    if (!xml::Is(row, "row")) continue;
    const pugi::xml_attribute r = row.attribute("r");
    std::uint64_t number = rowNumber + 1;
    if (r && !ReadUnsigned(r.value(), number)) Unreadable("row number \"" + std::string(r.value()) + "\"");
    // Row numbers must strictly increase. A duplicate or backward row counts as damage, and this
    // check keeps sheet.rows sorted by number.
    if (number <= rowNumber) Unreadable("row " + std::to_string(number) + " out of order");
    rowNumber = number;
    TableRowCells cells;
    cells.number = number;
    std::uint64_t column = 0;  // next column, 0-based
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (!xml::Is(c, "c")) continue;
      const pugi::xml_attribute ref = c.attribute("r");
      std::uint64_t at = column;
      if (ref && !ColumnOfReference(ref.value(), at)) {
        Unreadable("cell reference \"" + std::string(ref.value()) + "\"");
      }
      // Columns within a row must strictly increase. A cell without a reference always passes,
      // since it takes the column after the previous cell.
      if (!cells.cells.empty() && at <= cells.cells.back().column) {
        Unreadable("cell " + std::string(ref.value()) + " out of order");
      }
      // Advanced even when the cell is later dropped for empty text, so a following cell without a
      // reference still lands in its own column.
      column = at + 1;
      const std::string type = c.attribute("t").value();
      const pugi::xml_node v = xml::Child(c, "v");
      TableCell cell;
      // "s" cells index the shared strings, and "inlineStr" cells hold their text in <is>. All
      // others take their <v> text as written, so a formula is read by its cached value. Only
      // untyped and "n" cells are marked as numbers; "b", "e" and "str" stay text.
      if (type == "s") {
        std::uint64_t index = 0;
        if (!ReadUnsigned(v.text().get(), index) || index >= shared.size()) {
          Unreadable("shared string \"" + std::string(v.text().get()) + "\" does not exist");
        }
        cell.text = shared[static_cast<std::size_t>(index)];
      } else if (type == "inlineStr") {
        AppendText(xml::Child(c, "is"), cell.text, 0);
      } else {
        cell.text = v.text().get();
        cell.number = type.empty() || type == "n";
      }
      // Empty cells are dropped before the size check, so an empty cell far outside the limits
      // neither fails nor takes from the budget.
      if (cell.text.empty()) continue;
      if (at >= kMaxTableColumns || number > kMaxTableRows) {
        throw TableError(RunError::Kind::TableTooLarge, 0,
                         "table too large: a filled cell beyond row " +
                             std::to_string(kMaxTableRows) + " or column " +
                             std::to_string(kMaxTableColumns));
      }
      // One unit per kept cell, from a budget shared by every sheet read from this workbook.
      budget.Take(1);
      cell.column = static_cast<std::uint32_t>(at);
      cells.cells.push_back(std::move(cell));
    }
    // Rows with no filled cell are left out, so each stored row keeps its sheet row number even
    // with gaps between rows.
    if (!cells.cells.empty()) sheet.rows.push_back(std::move(cells));
  }
  return sheet;
}

}  // namespace

void ReadXlsxSheets(std::string_view bytes, const SheetVisitor& visitor) {
  ZipParts zip(bytes, kWhat);
  // This path is used when the root relationships name no office document. If several match, the
  // last one wins.
  std::string workbookPart = "xl/workbook.xml";
  for (const Relationship& r : ReadRelationships(zip, "")) {
    if (EndsWith(r.type, "/officeDocument")) workbookPart = r.target;
  }
  std::optional<std::string> workbookText = zip.Read(workbookPart);
  // A missing workbook part means the archive is not treated as a workbook at all, and the message
  // differs from the "damaged" ones.
  if (!workbookText) {
    throw TableError(RunError::Kind::UnreadableTable, 0,
                     "not an .xlsx workbook (it has no " + workbookPart + ")");
  }
  pugi::xml_document workbook;
  xml::Parse(workbook, *workbookText, workbookPart);

  const std::vector<Relationship> relationships = ReadRelationships(zip, workbookPart);
  std::string sharedPart;
  for (const Relationship& r : relationships) {
    if (EndsWith(r.type, "/sharedStrings")) sharedPart = r.target;
  }
  std::vector<std::string> shared;
  bool sharedRead = false;
  CellBudget budget;

  const pugi::xml_node sheets = xml::Child(xml::Child(workbook, "workbook"), "sheets");
  for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
    if (!xml::Is(s, "sheet")) continue;
    const std::string name = s.attribute("name").value();
    // The visitor chooses sheets by name before any of their parts are read.
    if (!visitor.wants(name)) continue;
    // Matched by local name, so the relationship id is found whatever namespace prefix the writer
    // used.
    const std::string id = xml::Attr(s, "id").value();
    const auto rel = std::find_if(relationships.begin(), relationships.end(),
                                  [&](const Relationship& r) { return r.id == id; });
    if (rel == relationships.end()) Unreadable("sheet \"" + name + "\" has no part");
    // Only the strings of a sheet that is read are needed; they are read once.
    if (!sharedRead && !sharedPart.empty()) shared = ReadSharedStrings(zip, sharedPart);
    // Set even when there is no shared strings part, so the check is made only for the first sheet
    // taken.
    sharedRead = true;
    // Sheets are handed over in workbook order, and a true answer from take stops the reading, so
    // later sheets are never parsed.
    if (visitor.take(ReadSheet(zip, name, rel->target, shared, budget))) return;
  }
}

}  // namespace ormic
