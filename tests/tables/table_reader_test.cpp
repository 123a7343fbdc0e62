// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of analyses: header names and units, cell values and the
// below-detection tokens, grouping, sheets, CSV dialects, the .xlsx and .ods
// containers, size limits, and the message of every error.
#include "tables/table_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "input/run_error.h"
#include "support/stored_zip.h"

namespace ormic {
namespace {

namespace fs = std::filesystem;
using testing_support::OdsSpreadsheet;
using testing_support::XlsxWorkbook;

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ormic-tables-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  // The message a failed read gives, with the path shortened to the name;
  // empty when it did not fail.
  std::string ErrorOf(const std::string& name, const std::string& bytes,
                      const TableOptions& options = {}) {
    const std::string path = Write(name, bytes);
    try {
      TableSampleText(path, options);
    } catch (const RunError& e) {
      EXPECT_EQ(e.path(), path);
      std::string text = DescribeRunError(e);
      return text.substr((dir_.string() + "/").size());
    }
    return "";
  }

  fs::path dir_;
};

const char kHeader[] = "Sample,P,T,Phase,SiO2,TiO2,Al2O3,Cr2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O\n";
const char kGarnet[] = "41.5,0.3,22,2.5,0.8,7.5,0.35,20.5,5,0.05,0";
const char kOpx[] = "55,0.1,4,0.5,0.4,5.6,0.13,33,0.8,0.1,0";
const char kOl[] = "40.8,0,0,0,0.001,8.9,0.13,49.5,0.1,0,0";

// One garnet sample as CSV lines (P and T on the first row only).
std::string GarnetRows(const std::string& name, const std::string& p = "40",
                       const std::string& t = "1200") {
  return name + "," + p + "," + t + ",g," + kGarnet + "\n" + name + ",,,opx," + kOpx + "\n" +
         name + ",,,ol," + kOl + "\n";
}

const char kSampleHeader[] = "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O phase\n";

// The sample block the rows of GarnetRows say.
std::string GarnetBlock(const std::string& name, const std::string& pt = "40 1200") {
  return name + "\n" + pt + "\n41.5 0.3 22 2.5 0.8 7.5 0.35 20.5 5 0.05 0 g\n"
         "55 0.1 4 0.5 0.4 5.6 0.13 33 0.8 0.1 0 opx\n"
         "40.8 0 0 0 0.001 8.9 0.13 49.5 0.1 0 0 ol\n";
}

TEST_F(TableTest, CsvTableIsItsSampleFile) {
  const std::string path = Write("a.csv", kHeader + GarnetRows("A1") + GarnetRows("A2", "35", "1100"));
  EXPECT_EQ(TableSampleText(path, {}),
            kSampleHeader + GarnetBlock("A1") + GarnetBlock("A2", "35 1100") + "*\n");
}

// Header names, without regard to case or surrounding blanks, and their units.
TEST_F(TableTest, HeaderNamesAndUnits) {
  struct Case {
    const char* header;  // replaces "Sample,P,T,Phase,SiO2" of the header
    const char* first;   // replaces "A1,40,1200,g,41.5" of the first row
    double pressure;
    double temperature;
    double silica;
  };
  const Case cases[] = {
      {"Sample,P,T,Phase,SiO2", "A1,40,1200,g,41.5", 40, 1200, 41.5},
      {" sample name ,P (kbar),T (C),MINERAL,sio2", "A1,40,1200,g,41.5", 40, 1200, 41.5},
      {"Name,P_kbar,T_C,Phase,SiO2", "A1,40,1200,g,41.5", 40, 1200, 41.5},
      {"Label,P [kbar],T [C],Phase,SiO2", "A1,40,1200,g,41.5", 40, 1200, 41.5},
      {"Sample,Pressure,Temperature,Phase,SiO2", "A1,40,1200,g,41.5", 40, 1200, 41.5},
      {"Sample,Pressure (kbar),Temperature (C),Phase,SiO2", "A1,40,1200,g,41.5", 40, 1200, 41.5},
      {"Sample,P,T (\xc2\xb0" "C),Phase,SiO2", "A1,40,1200,g,41.5", 40, 1200, 41.5},
      {"Sample,P,T [\xc2\xb0" "C],Phase,SiO2", "A1,40,1200,g,41.5", 40, 1200, 41.5},
      // GPa times 10, kelvin minus 273.15, as the decimals the user typed.
      {"Sample,P (GPa),T (K),Phase,SiO2", "A1,3.52,1318.15,g,41.5", 35.2, 1045, 41.5},
      {"Sample,P_GPa,T_K,Phase,SiO2", "A1,4,1473.15,g,41.5", 40, 1200, 41.5},
      {"Sample,P [GPa],T [K],Phase,SiO2", "A1,0.35,1000.1,g,41.5", 3.5, 726.95, 41.5},
      {"Sample,Pressure (GPa),T,Phase,SiO2", "A1,3.5e0,1200,g,41.5", 35, 1200, 41.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::string text = kHeader + GarnetRows("A1");
    text.replace(0, std::string("Sample,P,T,Phase,SiO2").size(), c.header);
    text.replace(text.find("A1,40,1200,g,41.5"), std::string("A1,40,1200,g,41.5").size(),
                 c.first);
    const std::vector<AnalysisRow> rows = ReadTable(Write("h.csv", text), {});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].sample, "A1");
    EXPECT_EQ(rows[0].pressure, c.pressure);
    EXPECT_EQ(rows[0].temperature, c.temperature);
    EXPECT_EQ(rows[0].phase, "g");
    EXPECT_EQ(rows[0].oxides[0], c.silica);
    EXPECT_FALSE(rows[1].pressure.has_value());
  }
}

// FeO by its total-iron names; columns in any order, unknown ones ignored; a
// missing oxide column reads as 0.
TEST_F(TableTest, OxideColumnsByNameInAnyOrder) {
  for (const char* feo : {"FeO", "FeOt", "FeOT", "FeO*", "FeO(t)", "FeO total", " feo "}) {
    SCOPED_TRACE(feo);
    const std::string text = std::string("Point,K2O,") + feo +
                             ",Phase,NiO,SiO2,Sample,T,P,Total\n"
                             "1,0.02,7.5,Grt,0.3,41.5,A1,1200,40,99\n"
                             "2,,5.6,opx,,55,A1,,,\n"
                             "3,,8.9,ol,,40.8,A1,,,\n";
    const std::vector<AnalysisRow> rows = ReadTable(Write("o.csv", text), {});
    ASSERT_EQ(rows.size(), 3u);
    AnalysisRow expected;
    expected.oxides[0] = 41.5;
    expected.oxides[5] = 7.5;
    expected.oxides[10] = 0.02;
    EXPECT_EQ(rows[0].oxides, expected.oxides);
    EXPECT_EQ(rows[2].oxides[5], 8.9);
    EXPECT_EQ(rows[0].phase, "g");
  }
}

// Oxide cells: below-detection tokens read as 0; numbers in the usual
// notation, a decimal comma only in a semicolon-separated file.
TEST_F(TableTest, OxideCells) {
  struct Case {
    char delimiter;
    const char* cell;
    std::optional<double> value;  // nothing: an invalid number
  };
  const Case cases[] = {
      {',', "", 0},          {',', "n.d.", 0},      {',', "N.D.", 0},     {',', "nd", 0},
      {',', "b.d.l.", 0},    {',', "bdl", 0},       {',', "BDL", 0},      {',', "-", 0},
      {',', "<0.01", 0},     {',', "< 0.03", 0},    {',', "  7.25 ", 7.25}, {',', "+1.5", 1.5},
      {',', "1e-2", 0.01},   {',', ".5", 0.5},      {',', "5.", 5},       {',', "-0.02", -0.02},
      {',', "\"12,5\"", {}}, {',', "12.5.3", {}},   {',', "n.a.", {}},    {',', "--", {}},
      {',', "inf", {}},      {',', "nan", {}},      {',', "0x10", {}},    {',', "1e", {}},
      {';', "12,5", 12.5},   {';', "12.5", 12.5},   {';', "1,2,3", {}},   {';', "n.d.", 0},
      {'\t', "12.5", 12.5},  {'\t', "12,5", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.delimiter) + " " + c.cell);
    const std::string d(1, c.delimiter);
    const std::string row = "A1" + d + "40" + d + "1200" + d + "g" + d + c.cell + "\n";
    const std::string text = "Sample" + d + "P" + d + "T" + d + "Phase" + d + "SiO2\n" + row;
    const std::string path = Write("c.csv", text);
    if (c.value) {
      const std::vector<AnalysisRow> rows = ReadTable(path, {});
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].oxides[0], *c.value);
    } else {
      EXPECT_THROW(ReadTable(path, {}), RunError);
    }
  }
}

TEST_F(TableTest, PhaseNamesOfTables) {
  const std::pair<const char*, const char*> cases[] = {
      {"g", "g"},           {"Grt", "g"},     {"GT", "g"},       {" garnet ", "g"},
      {"OPX", "opx"},       {"Orthopyroxene", "opx"},           {"ol", "ol"},
      {"Olivine", "ol"},    {"Cpx", "cpx"},   {"clinopyroxene", "cpx"},
      {"sp", "sp"},         {"Spl", "sp"},    {"SPINEL", "sp"},
      // Any other name as written, so that it gets the sample file's warning.
      {"Amph", "Amph"},     {"garnet2", "garnet2"},              {"", ""},
  };
  for (const auto& [cell, phase] : cases) EXPECT_EQ(TablePhaseName(cell), phase) << cell;
}

// Title rows above the header row, rows without a value in any known column
// and extra cells beyond the header are skipped; the header row is the first
// with a sample, a phase and a SiO2 column.
TEST_F(TableTest, TitleRowsEmptyRowsAndGrouping) {
  const std::string text = std::string("Garnet peridotites,,,\n") +
                           "Sample,Phase,notes\n"  // no SiO2: not yet the header
                           "\n" + kHeader + GarnetRows("A1") + ",,,,,,,\n" +
                           "\"\",,,,,,,,,,,,,,,,comment\n" + GarnetRows("A2", "", "") +
                           GarnetRows("A1", "41", "1210");
  // A2 takes no P and T from the sample before it: it has none of its own.
  EXPECT_EQ(ErrorOf("g.csv", text), "g.csv:10: P: no pressure given for sample \"A2\"");

  const std::string ok = std::string("Garnet peridotites\n\n") + kHeader + GarnetRows("A1") +
                         "\n" + GarnetRows("A1", "41", "1210");
  // Consecutive rows with one name are one group, even across an empty row.
  EXPECT_EQ(ErrorOf("h.csv", ok),
            "h.csv:8: Sample: sample \"A1\" has 6 analyses; a sample has exactly three (one "
            "row per mineral)");

  const std::string later = kHeader + GarnetRows("A1") + GarnetRows("A2") + GarnetRows("A1");
  EXPECT_EQ(TableSampleText(Write("i.csv", later), {}),
            kSampleHeader + GarnetBlock("A1") + GarnetBlock("A2") + GarnetBlock("A1") + "*\n");

  // P and T from the group's first row that has them; equal repeats agree.
  std::string spread = kHeader + GarnetRows("A1", "", "");
  spread.replace(spread.find("A1,,,opx"), 8, "A1,40,,opx");
  spread.replace(spread.find("A1,,,ol"), 7, "A1,40,1200,ol");
  EXPECT_EQ(TableSampleText(Write("j.csv", spread), {}), kSampleHeader + GarnetBlock("A1") + "*\n");
}

// Every error message names the file and the cell.
TEST_F(TableTest, ErrorMessages) {
  const std::string rows = GarnetRows("A1");
  std::string conflict = kHeader + rows;
  conflict.replace(conflict.find("A1,,,opx"), 8, "A1,41,,opx");
  std::string groupOfTwo = kHeader + rows;
  groupOfTwo.erase(groupOfTwo.rfind("A1,,,ol"));
  std::string noName = kHeader + rows;
  noName.replace(noName.find("A1,,,opx"), 2, " ");
  std::string badNumber = kHeader + rows;
  badNumber.replace(badNumber.find("5.6"), 3, "12.5.3");
  std::string badPressure = kHeader + rows;
  badPressure.replace(badPressure.find("A1,40"), 5, "A1,40 kbar");
  std::string hugeTemperature = kHeader + rows;
  hugeTemperature.replace(hugeTemperature.find(",1200,"), 6, ",1e999,");

  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"a.csv", badNumber, "a.csv:3: FeO: invalid number \"12.5.3\""},
      {"a.csv", badPressure, "a.csv:2: P: invalid number \"40 kbar\""},
      {"a.csv", hugeTemperature, "a.csv:2: T: number out of range \"1e999\""},
      {"a.csv", conflict, "a.csv:3: P: pressure 41 differs from 40 given for sample \"A1\""},
      {"a.csv", groupOfTwo,
       "a.csv:2: Sample: sample \"A1\" has 2 analyses; a sample has exactly three (one row per "
       "mineral)"},
      {"a.csv", noName, "a.csv:3: Sample: no sample name"},
      {"a.csv", "Sample,Phase,SiO2,T\nA1,g,41\n",
       "a.csv:1: no pressure column (headed P, P (kbar), Pressure or P (GPa), for example)"},
      {"a.csv", "Sample,Phase,SiO2,P\nA1,g,41\n",
       "a.csv:1: no temperature column (headed T, T (C), Temperature or T (K), for example)"},
      {"a.csv", "Sample,P,T,Phase,SiO2,FeO,FeOt\n",
       "a.csv:1: two FeO columns: column 6 (FeO) and column 7 (FeOt)"},
      {"a.csv", "Sample;P;T;SiO2\nA1;1;2;3\n",
       "a.csv: no header row (a row with a sample, a phase and a SiO2 column)"},
      {"a.tsv", "", "a.tsv: no header row (a row with a sample, a phase and a SiO2 column)"},
      {"x.xlsx", "Sample,P,T\n", "x.xlsx: not an .xlsx workbook (not a zip archive)"},
      {"x.ods", testing_support::StoredZip({{"mimetype", "text/plain"}}),
       "x.ods: not an .ods spreadsheet (it is \"text/plain\")"},
      {"x.ods", testing_support::StoredZip({{"other.xml", "<a/>"}}),
       "x.ods: not an .ods spreadsheet (it has no content.xml)"},
      {"x.xlsx", testing_support::StoredZip({{"xl/workbook.xml", "<workbook><sheets>"}}),
       "x.xlsx: damaged spreadsheet: xl/workbook.xml: Start-end tags mismatch"},
      {"x.xlsx", XlsxWorkbook({{"Sheet1", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"}}),
       "x.xlsx: damaged .xlsx workbook: shared string \"7\" does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ErrorOf(c.name, c.text), c.message);
  }

  // A file that is not there, and a name that is not a table's.
  try {
    TableSampleText((dir_ / "missing.xlsx").string(), {});
    ADD_FAILURE();
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), RunError::Kind::OpenInput);
    EXPECT_EQ(e.cause(), "No such file or directory");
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

TEST_F(TableTest, XlsxCellsAndSheets) {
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
            "column)");
  EXPECT_EQ(ErrorOf("b.xlsx", book, {"sheet3"}),
            "b.xlsx: no sheet named \"sheet3\" (the sheets are \"Notes\", \"Garnet data\", "
            "\"Sheet3\")");
  EXPECT_EQ(ErrorOf("c.xlsx", XlsxWorkbook({{"Notes", XlsxRow(1, {"#9"})}}, kShared)),
            "c.xlsx: no sheet has a header row (a row with a sample, a phase and a SiO2 column)");
  // A sheet name with blanks is quoted in the cell's name.
  std::string groupOfOne = XlsxAnalysesSheet("41.5");
  groupOfOne.erase(groupOfOne.find("<row r=\"6\""));
  EXPECT_EQ(ErrorOf("d.xlsx", XlsxWorkbook({{"Garnet data", groupOfOne}}, kShared)),
            "d.xlsx: 'Garnet data'!A5: sample \"A1\" has 1 analyses; a sample has exactly "
            "three (one row per mineral)");
}

TEST_F(TableTest, OdsCellsAndRepeats) {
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
TEST_F(TableTest, SizeLimits) {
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
  EXPECT_EQ(ErrorOf("c.ods", testing_support::StoredZip({{"content.xml", big}})),
            "c.ods: table too large: content.xml expands to more than 32 MiB");

  // Empty rows and columns repeated beyond every limit cost nothing.
  const std::string emptyRest =
      "<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"99999999999\">"
      "<table:table-cell table:number-columns-repeated=\"99999999999\"/></table:table-row>"
      "</table:table>";
  EXPECT_EQ(ErrorOf("d.ods", OdsSpreadsheet(emptyRest)),
            "d.ods: no sheet has a header row (a row with a sample, a phase and a SiO2 column)");
}

// RFC 4180 quoting, line ends, byte-order mark; lines counted as in an editor.
TEST_F(TableTest, CsvDialects) {
  const std::string text =
      "\xef\xbb\xbf\"Title, with comma\"\r\n"
      "\"Sample\",P,T,Phase,SiO2\r\n"
      "\"A \"\"1\"\", two\r\nlines\",40,1200,g,41.5\r\n"
      "x,40,1200,g,oops\r\n";
  EXPECT_EQ(ErrorOf("q.csv", text), "q.csv:5: SiO2: invalid number \"oops\"");
  const std::string tsv = "Sample\tP\tT\tPhase\tSiO2\nA, 1\t40\t1200\tg\t41.5\n";
  const std::vector<AnalysisRow> rows = ReadTable(Write("t.tsv", tsv), {});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].sample, "A, 1");

  // A sample name with a line break cannot go into a sample file.
  std::string twoLines = text;
  twoLines.erase(twoLines.find("x,40"));
  EXPECT_EQ(ErrorOf("r.csv", twoLines), "r.csv:3: Sample: sample name has a line break");
}

TEST(TableFileTest, TableFileNames) {
  for (const char* path : {"a.xlsx", "A.XLSX", "/d/x.v2.ods", "b.csv", "c.Tsv", "run.2/x.csv"}) {
    EXPECT_TRUE(IsTableFile(path)) << path;
  }
  for (const char* path : {"a.txt", "a.xls", "xlsx", "/d.csv/x", ".csv", "a.csv.txt"}) {
    EXPECT_FALSE(IsTableFile(path)) << path;
  }
}

}  // namespace
}  // namespace ormic
