// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of analyses in spreadsheets: the .xlsx and .ods containers, their
// cells and sheets, size limits, and the messages of damaged files. The
// WebAssembly build runs them against the same readers compiled with its own
// zip reader and pugixml's source: the cells and the messages, the XML
// parser's own words included, are the desktop's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_error.h"
#include "support/stored_zip.h"
#include "support/table_file_fixture.h"
#include "tables/table_reader.h"

namespace ormic {
namespace {

using testing_support::OdsSpreadsheet;
using testing_support::StoredZip;
using testing_support::XlsxWorkbook;

class SpreadsheetTest : public testing_support::TableFileTest {};

// Files that are no workbook, or a damaged one.
TEST_F(SpreadsheetTest, ErrorMessages) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"x.xlsx", "Sample,P,T\n", "x.xlsx: not an .xlsx workbook (not a zip archive)"},
      {"x.ods", StoredZip({{"mimetype", "text/plain"}}),
       "x.ods: not an .ods spreadsheet (it is \"text/plain\")"},
      {"x.ods", StoredZip({{"other.xml", "<a/>"}}),
       "x.ods: not an .ods spreadsheet (it has no content.xml)"},
      {"x.xlsx", StoredZip({{"xl/workbook.xml", "<workbook><sheets>"}}),
       "x.xlsx: damaged spreadsheet: xl/workbook.xml: Start-end tags mismatch"},
      {"x.xlsx", XlsxWorkbook({{"Sheet1", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"}}),
       "x.xlsx: damaged .xlsx workbook: shared string \"7\" does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ErrorOf(c.name, c.text), c.message);
  }
}

// A spreadsheet row as XML: cells "A1"-style with shared-string indices or
// numbers.
std::string XlsxRow(int r, const std::vector<std::string>& cells) {
  std::string xml = "<row r=\"" + std::to_string(r) + "\">";
  char column = 'A';
  for (const std::string& c : cells) {
    if (!c.empty()) {
      const std::string ref = std::string(1, column) + std::to_string(r);
      if (c[0] == '#') {  // a shared string
        xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + c.substr(1) + "</v></c>";
      } else {
        xml += "<c r=\"" + ref + "\"><v>" + c + "</v></c>";
      }
    }
    ++column;
  }
  return xml + "</row>";
}

// Shared strings 0-4: Sample, P, T, Phase, SiO2; 5: A1, 6: g, 7: opx, 8: ol;
// 9: notes (a rich-text run and a phonetic guide).
const char kShared[] =
    "<si><t>Sample</t></si><si><t>P (GPa)</t></si><si><t xml:space=\"preserve\"> T </t></si>"
    "<si><t>Phase</t></si><si><r><t>Si</t></r><r><rPr><b/></rPr><t>O2</t></r></si>"
    "<si><t>A1</t></si><si><t>Grt</t></si><si><t>opx</t></si><si><t>ol</t></si>"
    "<si><t>notes</t><rPh><t>x</t></rPh></si>";

std::string XlsxAnalysesSheet(const std::string& silica) {
  return XlsxRow(2, {"#9"}) + XlsxRow(4, {"#0", "#1", "#2", "#3", "#4"}) +
         XlsxRow(5, {"#5", "4", "1200", "#6", silica}) + XlsxRow(6, {"#5", "", "", "#7", "55"}) +
         XlsxRow(7, {"#5", "", "", "#8", "40.8"});
}

TEST_F(SpreadsheetTest, XlsxCellsAndSheets) {
  // Cell kinds: shared strings (rich text too), inline strings, formulas by
  // their cached values, cells without a reference.
  const std::string kinds =
      "<row r=\"1\"><c t=\"inlineStr\"><is><t>Sample</t></is></c><c t=\"s\"><v>1</v></c>"
      "<c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>\"A\"&amp;\"1\"</f><v>A1</v></c><c r=\"B2\"><v>4</v></c>"
      "<c r=\"C2\"><v>1200</v></c><c r=\"D2\" t=\"inlineStr\"><is><r><t>gar</t></r><r><t>net</t></r></is></c>"
      "<c r=\"E2\"><f>40+1.5</f><v>41.5</v></c></row>";
  const std::vector<AnalysisRow> rows =
      ReadTable(Write("k.xlsx", XlsxWorkbook({{"Sheet1", kinds}}, kShared)), {});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].sample, "A1");
  EXPECT_EQ(rows[0].pressure, 40);
  EXPECT_EQ(rows[0].temperature, 1200);
  EXPECT_EQ(rows[0].phase, "g");
  EXPECT_EQ(rows[0].oxides[0], 41.5);

  // The first sheet with a header row, unless --sheet names one.
  const std::string book = XlsxWorkbook({{"Notes", XlsxRow(1, {"#9"})},
                                         {"Garnet data", XlsxAnalysesSheet("41.5")},
                                         {"Sheet3", XlsxAnalysesSheet("12.5.3")}},
                                        kShared);
  const std::string path = Write("b.xlsx", book);
  EXPECT_EQ(ReadTable(path, {}).at(0).oxides[0], 41.5);
  EXPECT_EQ(ErrorOf("b.xlsx", book, {"Sheet3"}), "b.xlsx: Sheet3!E5: invalid number \"12.5.3\"");
  EXPECT_EQ(ErrorOf("b.xlsx", book, {"Notes"}),
            "b.xlsx: sheet \"Notes\" has no header row (a row with a sample, a phase and a SiO2 "
            "column, or with a sample column and a SiO2 column of each mineral such as GT_SiO2)");
  EXPECT_EQ(ErrorOf("b.xlsx", book, {"sheet3"}),
            "b.xlsx: no sheet named \"sheet3\" (the sheets are \"Notes\", \"Garnet data\", "
            "\"Sheet3\")");
  EXPECT_EQ(ErrorOf("c.xlsx", XlsxWorkbook({{"Notes", XlsxRow(1, {"#9"})}}, kShared)),
            "c.xlsx: no sheet has a header row (a row with a sample, a phase and a SiO2 column, "
            "or with a sample column and a SiO2 column of each mineral such as GT_SiO2)");
  // A sheet name with blanks is quoted in the cell's name.
  std::string groupOfOne = XlsxAnalysesSheet("41.5");
  groupOfOne.erase(groupOfOne.find("<row r=\"6\""));
  EXPECT_EQ(ErrorOf("d.xlsx", XlsxWorkbook({{"Garnet data", groupOfOne}}, kShared)),
            "d.xlsx: 'Garnet data'!A5: sample \"A1\" has 1 analysis; a sample has exactly "
            "three (one row per mineral)");
}

TEST_F(SpreadsheetTest, OdsCellsAndRepeats) {
  const auto cell = [](const std::string& text) {
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text +
           "</text:p></table:table-cell>";
  };
  const auto number = [](const std::string& value, const std::string& shown) {
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + value +
           "\"><text:p>" + shown + "</text:p></table:table-cell>";
  };
  const std::string empty3 = "<table:table-cell table:number-columns-repeated=\"3\"/>";
  const std::string table =
      "<table:table table:name=\"Analyses\">"
      "<table:table-row table:number-rows-repeated=\"2\">" + empty3 + "</table:table-row>"
      "<table:table-header-rows><table:table-row>" + cell("Sample") + cell("P") + cell("T") +
      cell("Phase") + cell("Si<text:span>O2</text:span>") + "</table:table-row></table:table-header-rows>"
      "<table:table-row-group><table:table-row>" + cell("A<text:s text:c=\"2\"/>1") +
      number("40", "40.0") + number("1200", "1,200") + cell("Grt") + number("41.5", "41.50") +
      "</table:table-row>"
      // A formula by its cached value; cells spread over repeats.
      "<table:table-row><table:table-cell table:number-columns-repeated=\"1\" "
      "office:value-type=\"string\"><text:p>A  1</text:p></table:table-cell>" + empty3 +
      "<table:table-cell table:formula=\"of:=50+5\" office:value-type=\"float\" "
      "office:value=\"55\"><text:p>55</text:p></table:table-cell></table:table-row>"
      "</table:table-row-group>"
      "<table:table-row table:number-rows-repeated=\"1\">" + cell("A  1") +
      "<table:covered-table-cell table:number-columns-repeated=\"2\"/>" + cell("ol") +
      number("40.8", "40.8") + "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
      "table:number-columns-repeated=\"16384\"/></table:table-row></table:table>";
  const std::string path = Write("a.ods", OdsSpreadsheet(table));
  const std::vector<AnalysisRow> rows = ReadTable(path, {});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].sample, "A  1");
  EXPECT_EQ(rows[0].temperature, 1200);
  EXPECT_EQ(rows[1].oxides[0], 55);
  EXPECT_EQ(rows[1].phase, "");  // an empty phase cell: no model, as in a sample file
  EXPECT_EQ(rows[2].phase, "ol");
  EXPECT_EQ(rows[2].oxides[0], 40.8);

  // Cells are named by their place in the sheet, repeats counted.
  const std::string bad = "<table:table table:name=\"S\"><table:table-row "
                          "table:number-rows-repeated=\"4\"/><table:table-row>" +
                          cell("Sample") + cell("P") + cell("T") + cell("Phase") + cell("SiO2") +
                          "</table:table-row><table:table-row>" + cell("A1") +
                          "<table:table-cell table:number-columns-repeated=\"2\"/>" + cell("g") +
                          cell("x") + "</table:table-row></table:table>";
  EXPECT_EQ(ErrorOf("b.ods", OdsSpreadsheet(bad)), "b.ods: S!E6: invalid number \"x\"");
}

// Untrusted files: a billion filled cells, a zip bomb and a billion empty
// rows are refused or skipped without being laid out.
TEST_F(SpreadsheetTest, SizeLimits) {
  const std::string manyFilled =
      "<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"100000\">"
      "<table:table-cell table:number-columns-repeated=\"10000\" office:value-type=\"float\" "
      "office:value=\"1\"/></table:table-row></table:table>";
  EXPECT_EQ(ErrorOf("a.ods", OdsSpreadsheet(manyFilled)),
            "a.ods: table too large: more than 2000000 filled cells");

  const std::string farCell =
      "<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"4000000000\"/>"
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
      "</table:table-row></table:table>";
  EXPECT_EQ(ErrorOf("b.ods", OdsSpreadsheet(farCell)),
            "b.ods: table too large: a filled cell beyond row 2147483648 or column 1048576");

  // 40 MiB of blanks in one part: refused as it is read.
  const std::string big(40u << 20, ' ');
  EXPECT_EQ(ErrorOf("c.ods", StoredZip({{"content.xml", big}})),
            "c.ods: table too large: content.xml expands to more than 32 MiB");

  // Empty rows and columns repeated beyond every limit cost nothing.
  const std::string emptyRest =
      "<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"99999999999\">"
      "<table:table-cell table:number-columns-repeated=\"99999999999\"/></table:table-row>"
      "</table:table>";
  EXPECT_EQ(ErrorOf("d.ods", OdsSpreadsheet(emptyRest)),
            "d.ods: no sheet has a header row (a row with a sample, a phase and a SiO2 column, or "
            "with a sample column and a SiO2 column of each mineral such as GT_SiO2)");
}

}  // namespace
}  // namespace ormic
