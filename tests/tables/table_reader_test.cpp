// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of analyses: header names and units, cell values and the
// below-detection tokens, grouping, CSV dialects, and the message of every
// error (the .xlsx and .ods containers are tested in spreadsheet_test.cpp).
#include "tables/table_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_error.h"
#include "support/table_file_fixture.h"

namespace ormic {
namespace {

namespace fs = std::filesystem;

class TableTest : public testing_support::TableFileTest {};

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
  std::string tinyOxide = kHeader + rows;  // not zero, but below the smallest double
  tinyOxide.replace(tinyOxide.find("5.6"), 3, "5.6e-400");

  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"a.csv", badNumber, "a.csv:3: FeO: invalid number \"12.5.3\""},
      {"a.csv", badPressure, "a.csv:2: P: invalid number \"40 kbar\""},
      {"a.csv", hugeTemperature, "a.csv:2: T: number out of range \"1e999\""},
      {"a.csv", tinyOxide, "a.csv:3: FeO: number out of range \"5.6e-400\""},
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
       "a.csv: no header row (a row with a sample, a phase and a SiO2 column, or with a sample "
       "column and a SiO2 column of each mineral such as GT_SiO2)"},
      {"a.tsv", "",
       "a.tsv: no header row (a row with a sample, a phase and a SiO2 column, or with a sample "
       "column and a SiO2 column of each mineral such as GT_SiO2)"},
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
