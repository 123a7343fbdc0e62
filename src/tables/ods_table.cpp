// SPDX-License-Identifier: GPL-3.0-or-later
// OpenDocument spreadsheets (.ods): the tables of content.xml, with repeated
// rows and cells counted but never laid out when they are empty, and
// formulas by their cached values.
#include <cstdint>
#include <cstdlib>

#include "tables/spreadsheet_readers.h"
#include "tables/xml_nodes.h"
#include "tables/zip_parts.h"

namespace ormic {

namespace {

constexpr int kMaxDepth = 64;
constexpr std::uint64_t kMaxRepeat = 1ull << 40;  // keeps the counters far from overflow
constexpr std::uint64_t kMaxSpaces = 1024;        // one <text:s text:c="..."/>

[[noreturn]] void Unreadable(const std::string& cause) {
  throw TableError(RunError::Kind::UnreadableTable, 0, "damaged .ods spreadsheet: " + cause);
}

[[noreturn]] void TooLarge() {
  throw TableError(RunError::Kind::TableTooLarge, 0,
                   "table too large: a filled cell beyond row " + std::to_string(kMaxTableRows) +
                       " or column " + std::to_string(kMaxTableColumns));
}

// A count attribute such as table:number-rows-repeated: 1 when it is
// missing, at most kMaxRepeat.
std::uint64_t Count(const pugi::xml_node& node, const char* localName) {
  const pugi::xml_attribute a = xml::Attr(node, localName);
  if (!a) return 1;
  const char* text = a.value();
  std::uint64_t n = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') Unreadable(std::string(localName) + " \"" + text + "\"");
    n = n * 10 + static_cast<std::uint64_t>(*p - '0');
    if (n > kMaxRepeat) n = kMaxRepeat;
  }
  return n == 0 ? 1 : n;
}

// The text of a paragraph: its characters, spans and links, the spaces of
// <text:s>, tabs and line breaks; notes and annotations are left out.
void AppendParagraph(const pugi::xml_node& node, std::string& out, int depth) {
  if (depth > kMaxDepth) Unreadable("elements nested too deeply");
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      out += c.value();
    } else if (xml::Is(c, "s")) {
      std::uint64_t n = Count(c, "c");
      if (n > kMaxSpaces) n = kMaxSpaces;
      out.append(static_cast<std::size_t>(n), ' ');
    } else if (xml::Is(c, "tab")) {
      out += '\t';
    } else if (xml::Is(c, "line-break")) {
      out += '\n';
    } else if (c.type() == pugi::node_element && !xml::Is(c, "note") &&
               !xml::Is(c, "annotation")) {
      AppendParagraph(c, out, depth + 1);
    }
  }
}

// The value of a cell: numbers by office:value, dates, times and booleans by
// their value attributes, text by its paragraphs.
TableCell CellValue(const pugi::xml_node& cell) {
  TableCell value;
  const std::string type = xml::Attr(cell, "value-type").value();
  if (type == "float" || type == "percentage" || type == "currency") {
    const pugi::xml_attribute v = xml::Attr(cell, "value");
    if (v) {
      value.text = v.value();
      value.number = true;
      return value;
    }
  } else if (type == "date" || type == "time" || type == "boolean") {
    const pugi::xml_attribute v = xml::Attr(cell, (type + "-value").c_str());
    if (v) {
      value.text = v.value();
      return value;
    }
  } else if (type == "string") {
    const pugi::xml_attribute v = xml::Attr(cell, "string-value");
    if (v) {
      value.text = v.value();
      return value;
    }
  }
  bool first = true;
  for (pugi::xml_node p = cell.first_child(); p; p = p.next_sibling()) {
    if (!xml::Is(p, "p") && !xml::Is(p, "h")) continue;
    if (!first) value.text += '\n';
    first = false;
    AppendParagraph(p, value.text, 0);
  }
  return value;
}

class TableWalker {
 public:
  TableWalker(TableSheet& sheet, CellBudget& budget) : sheet_(sheet), budget_(budget) {}

  // Rows may stand in row groups, header rows and row sets.
  void Rows(const pugi::xml_node& parent, int depth) {
    if (depth > kMaxDepth) Unreadable("elements nested too deeply");
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
      if (xml::Is(n, "table-row")) {
        Row(n);
      } else if (xml::Is(n, "table-row-group") || xml::Is(n, "table-header-rows") ||
                 xml::Is(n, "table-rows")) {
        Rows(n, depth + 1);
      }
    }
  }

 private:
  void Row(const pugi::xml_node& row) {
    const std::uint64_t repeat = Count(row, "number-rows-repeated");
    TableRowCells cells;
    std::uint64_t column = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (!xml::Is(c, "table-cell") && !xml::Is(c, "covered-table-cell")) continue;
      const std::uint64_t span = Count(c, "number-columns-repeated");
      TableCell value = CellValue(c);
      if (!value.text.empty()) {
        if (column + span > kMaxTableColumns) TooLarge();
        budget_.Take(span > kMaxTableCells ? kMaxTableCells + 1 : span);
        for (std::uint64_t k = 0; k < span; ++k) {
          value.column = static_cast<std::uint32_t>(column + k);
          cells.cells.push_back(value);
        }
      }
      column += span;
      if (column > kMaxRepeat) column = kMaxRepeat;
    }
    if (!cells.cells.empty()) {
      if (next_ + repeat - 1 > kMaxTableRows) TooLarge();
      // The first copy is counted above; every further copy counts again.
      const std::uint64_t more = repeat - 1;
      if (more > 0) {
        const std::uint64_t n = cells.cells.size();
        budget_.Take(more > kMaxTableCells / n ? kMaxTableCells + 1 : more * n);
      }
      for (std::uint64_t k = 0; k < repeat; ++k) {
        cells.number = next_ + k;
        sheet_.rows.push_back(cells);
      }
    }
    next_ += repeat;
    if (next_ > kMaxRepeat) next_ = kMaxRepeat;
  }

  TableSheet& sheet_;
  CellBudget& budget_;
  std::uint64_t next_ = 1;  // number of the next row
};

}  // namespace

void ReadOdsSheets(std::string_view bytes, const SheetVisitor& visitor) {
  ZipParts zip(bytes, "an .ods spreadsheet");
  if (std::optional<std::string> mimetype = zip.Read("mimetype")) {
    if (*mimetype != "application/vnd.oasis.opendocument.spreadsheet") {
      throw TableError(RunError::Kind::UnreadableTable, 0,
                       "not an .ods spreadsheet (it is " + QuoteToken(*mimetype) + ")");
    }
  }
  std::optional<std::string> content = zip.Read("content.xml");
  if (!content) {
    throw TableError(RunError::Kind::UnreadableTable, 0,
                     "not an .ods spreadsheet (it has no content.xml)");
  }
  pugi::xml_document doc;
  xml::Parse(doc, *content, "content.xml");
  const pugi::xml_node spreadsheet =
      xml::Child(xml::Child(xml::Child(doc, "document-content"), "body"), "spreadsheet");
  CellBudget budget;
  for (pugi::xml_node t = spreadsheet.first_child(); t; t = t.next_sibling()) {
    if (!xml::Is(t, "table")) continue;
    const std::string name = xml::Attr(t, "name").value();
    if (!visitor.wants(name)) continue;
    TableSheet sheet;
    sheet.name = name;
    TableWalker(sheet, budget).Rows(t, 0);
    if (visitor.take(std::move(sheet))) return;
  }
}

}  // namespace ormic
