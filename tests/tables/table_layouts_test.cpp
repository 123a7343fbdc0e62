// SPDX-License-Identifier: GPL-3.0-or-later
// Tables as people keep them: one row per analysis or one row per sample (the
// wide layout, its oxide columns tagged with their mineral), a units row
// under the header, notes below the data, rows sorted by phase rather than by
// sample; in .csv, .xlsx and .ods alike.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "assemblages/assemblages.h"
#include "numeric/number_text.h"
#include "run/run_error.h"
#include "support/report_of_text.h"
#include "support/stored_zip.h"
#include "support/table_file_fixture.h"
#include "tables/sample_file_rows.h"
#include "tables/table_grid.h"
#include "tables/table_reader.h"

namespace ormic {
namespace {

using testing_support::OdsSpreadsheet;
using testing_support::ReadWholeFile;
using testing_support::ReportOfText;
using testing_support::XlsxWorkbook;

class TableLayoutTest : public testing_support::TableFileTest {};

// A sheet as rows of cell texts; a text that reads as a number is a number
// cell in a workbook.
using Grid = std::vector<std::vector<std::string>>;

bool IsNumber(const std::string& text) {
  double value = 0;
  return !text.empty() && ParseDouble(text.data(), text.data() + text.size(), value);
}

std::string XmlText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string CsvOf(const Grid& grid) {
  std::string out;
  for (const auto& row : grid) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += ',';
      if (row[c].find_first_of(",\"") != std::string::npos) {
        out += '"';
        for (const char ch : row[c]) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        out += '"';
      } else {
        out += row[c];
      }
    }
    out += '\n';
  }
  return out;
}

std::string XlsxOf(const Grid& grid) {
  std::string xml;
  for (std::size_t r = 0; r < grid.size(); ++r) {
    const std::string number = std::to_string(r + 1);
    xml += "<row r=\"" + number + "\">";
    for (std::size_t c = 0; c < grid[r].size(); ++c) {
      const std::string& text = grid[r][c];
      if (text.empty()) continue;
      const std::string ref = ColumnLetters(static_cast<std::uint32_t>(c)) + number;
      if (IsNumber(text)) {
        xml += "<c r=\"" + ref + "\"><v>" + text + "</v></c>";
      } else {
        xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + XmlText(text) + "</t></is></c>";
      }
    }
    xml += "</row>";
  }
  return XlsxWorkbook({{"Sheet1", xml}}, "");
}

std::string OdsOf(const Grid& grid) {
  std::string xml = "<table:table table:name=\"Sheet1\">";
  for (const auto& row : grid) {
    xml += "<table:table-row>";
    for (const std::string& text : row) {
      if (text.empty()) {
        xml += "<table:table-cell/>";
      } else if (IsNumber(text)) {
        xml += "<table:table-cell office:value-type=\"float\" office:value=\"" + text +
               "\"><text:p>" + text + "</text:p></table:table-cell>";
      } else {
        xml += "<table:table-cell office:value-type=\"string\"><text:p>" + XmlText(text) +
               "</text:p></table:table-cell>";
      }
    }
    xml += "</table:table-row>";
  }
  return OdsSpreadsheet(xml + "</table:table>");
}

const std::vector<std::string> kOxides = {"SiO2", "TiO2", "Al2O3", "Cr2O3", "Fe2O3", "FeO",
                                          "MnO",  "MgO",  "CaO",   "Na2O",  "K2O"};

// One row per analysis, as the examples' tables have it.
Grid LongGrid(const std::vector<AnalysisRow>& rows) {
  Grid grid = {{"Sample", "P (kbar)", "T (C)", "Phase"}};
  grid[0].insert(grid[0].end(), kOxides.begin(), kOxides.end());
  for (const AnalysisRow& r : rows) {
    std::vector<std::string> row = {r.sample, RoundTripText(*r.pressure),
                                    RoundTripText(*r.temperature), r.phase};
    for (const double v : r.oxides) row.push_back(RoundTripText(v));
    grid.push_back(row);
  }
  return grid;
}

// One row per sample: the oxide columns of each mineral named by `column`
// (of a tag and an oxide), the minerals in the order of the sample's rows.
template <class Column>
Grid WideGrid(const std::vector<AnalysisRow>& rows, const std::vector<std::string>& tags,
              Column column) {
  Grid grid = {{"Sample", "P", "T"}};
  for (const std::string& tag : tags) {
    for (const std::string& oxide : kOxides) grid[0].push_back(column(tag, oxide));
  }
  for (std::size_t r = 0; r < rows.size(); r += 3) {
    std::vector<std::string> row = {rows[r].sample, RoundTripText(*rows[r].pressure),
                                    RoundTripText(*rows[r].temperature)};
    for (std::size_t k = r; k < r + 3; ++k) {
      for (const double v : rows[k].oxides) row.push_back(RoundTripText(v));
    }
    grid.push_back(row);
  }
  return grid;
}

TEST_F(TableLayoutTest, ExamplesInEveryLayoutAndFormatGiveTheGoldenReports) {
  struct Example {
    const char* name;
    const Assemblage* program;
    const char* goldenNew;
    const char* goldenOld;
    std::vector<std::string> tags[3];  // three spellings of its minerals, in its order
  };
  const Example examples[] = {
      {"garnet_peridotite", &kVantorAssemblage, "garnet_peridotite_2016.txt",
       "garnet_peridotite_1995.txt",
       {{"GT", "OPX", "OL"}, {"Grt", "Opx", "Ol"}, {"garnet", "orthopyroxene", "olivine"}}},
      {"spinel_peridotite", &kBrenmarAssemblage, "spinel_peridotite_2016.txt",
       "spinel_peridotite_1990.txt",
       {{"SP", "OPX", "OL"}, {"Spl", "opx", "ol"}, {"spinel", "Orthopyroxene", "Olivine"}}},
  };
  // Mineral before or after the oxide, with a separator or without.
  const std::pair<const char*, std::string (*)(const std::string&, const std::string&)> forms[] = {
      {"GT_SiO2", [](const std::string& t, const std::string& o) { return t + "_" + o; }},
      {"SiO2 (Grt)", [](const std::string& t, const std::string& o) { return o + " (" + t + ")"; }},
      {"GTSiO2", [](const std::string& t, const std::string& o) { return t + o; }},
      {"SiO2_gt", [](const std::string& t, const std::string& o) { return o + "_" + t; }},
  };
  for (const Example& e : examples) {
    const std::string root = std::string(ORMIC_SOURCE_DIR);
    const std::vector<AnalysisRow> rows =
        ReadSampleFileRows(root + "/examples/" + e.name + ".txt");
    std::vector<std::pair<std::string, Grid>> layouts = {{"long", LongGrid(rows)}};
    for (std::size_t f = 0; f < std::size(forms); ++f) {
      layouts.emplace_back(std::string("wide ") + forms[f].first,
                           WideGrid(rows, e.tags[f % 3], forms[f].second));
    }
    for (const auto& [layout, grid] : layouts) {
      const std::pair<const char*, std::string> files[] = {
          {"t.csv", CsvOf(grid)}, {"t.xlsx", XlsxOf(grid)}, {"t.ods", OdsOf(grid)}};
      for (const auto& [file, bytes] : files) {
        SCOPED_TRACE(std::string(e.name) + ", " + layout + ", " + file);
        const std::string text = TableSampleText(Write(file, bytes), {});
        EXPECT_EQ(ReportOfText(text, e.program, false),
                  ReadWholeFile(root + "/tests/golden/" + e.goldenNew));
        EXPECT_EQ(ReportOfText(text, e.program, true),
                  ReadWholeFile(root + "/tests/golden/" + e.goldenOld));
      }
    }
  }
}

const char kSampleHeader[] = "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O phase\n";
const char kGarnet[] = "41.5,0.3,22,2.5,0.8,7.5,0.35,20.5,5,0.05,0";
const char kOpx[] = "55,0.1,4,0.5,0.4,5.6,0.13,33,0.8,0.1,0";
const char kOl[] = "40.8,0,0,0,0.001,8.9,0.13,49.5,0.1,0,0";
const char kHeader[] = "Sample,P,T,Phase,SiO2,TiO2,Al2O3,Cr2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O\n";

std::string Block(const std::string& name, const std::string& pt) {
  return name + "\n" + pt + "\n41.5 0.3 22 2.5 0.8 7.5 0.35 20.5 5 0.05 0 g\n"
         "55 0.1 4 0.5 0.4 5.6 0.13 33 0.8 0.1 0 opx\n"
         "40.8 0 0 0 0.001 8.9 0.13 49.5 0.1 0 0 ol\n";
}

// The units of a units row directly under the header are those of the
// columns whose header names none.
TEST_F(TableLayoutTest, UnitsRowUnderTheHeader) {
  const std::string text = kHeader + std::string(",GPa,K,,wt%,wt%,(wt %),,,,,,,,\n") +
                           "A1,4,1473.15,Grt," + kGarnet + "\nA1,,,opx," + kOpx + "\nA1,,,ol," +
                           kOl + "\n";
  EXPECT_EQ(TableSampleText(Write("u.csv", text), {}), kSampleHeader + Block("A1", "40 1200") + "*\n");
}

// Rows below the data, after an empty row, that give no analysis are notes:
// they end the table, and one warning lists them.
TEST_F(TableLayoutTest, NotesBelowTheData) {
  const std::string text = kHeader + std::string("A1,40,1200,g,") + kGarnet + "\nA1,,,opx," +
                           kOpx + "\nA1,,,ol," + kOl + "\n\n" +
                           "Analyses by EPMA, 15 kV, 20 nA\n\"Source: this study\"\n";
  std::vector<std::string> warnings;
  EXPECT_EQ(TableSampleText(Write("n.csv", text), {}, &warnings),
            kSampleHeader + Block("A1", "40 1200") + "*\n");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "2 rows below the data, after an empty row, taken for notes and not read: line 6 "
            "\"Analyses by EPMA, 15 kV, 20 nA\"; line 7 \"Source: this study\"");
}

// A sheet sorted by phase: the rows of each sample are gathered by its name,
// the samples in the order of their first rows.
TEST_F(TableLayoutTest, RowsOfASampleAnywhereWhenTheNamesAreUnique) {
  const std::string text = kHeader + std::string("B2,35,1100,g,") + kGarnet + "\nA1,40,1200,g," +
                           kGarnet + "\nA1,,,opx," + kOpx + "\nB2,,,opx," + kOpx + "\nB2,,,ol," +
                           kOl + "\nA1,,,ol," + kOl + "\n";
  EXPECT_EQ(TableSampleText(Write("s.csv", text), {}),
            kSampleHeader + Block("B2", "35 1100") + Block("A1", "40 1200") + "*\n");
}

TEST_F(TableLayoutTest, ErrorMessages) {
  const std::string rows = std::string("A1,40,1200,g,") + kGarnet + "\nA1,,,opx," + kOpx +
                           "\nA1,,,ol," + kOl + "\n";
  const std::string wideHeader =
      "Sample,P,T,GT_SiO2,GT_FeO,OPX_SiO2,OPX_FeO,OL_SiO2,OL_FeO\n";
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      // A units row that does not fit its column, or says otherwise than the
      // header.
      {kHeader + std::string(",C,,,,,,,,,,,,,\n") + rows,
       "a.csv:2: P: a pressure in \"C\": the programs read kbar or GPa"},
      {"Sample,P (kbar),T,Phase,SiO2\n,GPa,,,\n" + rows,
       "a.csv:2: P (kbar): the units row says GPa, the header kbar"},
      {kHeader + std::string(",,,,ppm,,,,,,,,,,\n") + rows,
       "a.csv:2: SiO2: oxides are read in wt %, not \"ppm\""},
      // A note right under the data is a row of the table.
      {kHeader + rows + "Analyses by EPMA\n",
       "a.csv:5: Sample: sample \"Analyses by EPMA\" has 1 analysis; a sample has exactly "
       "three (one row per mineral)"},
      // One name for two samples in two places cannot be told apart.
      {kHeader + rows + std::string("B2,35,1100,g,") + kGarnet + "\n" + rows,
       "a.csv:6: Sample: sample \"A1\" has 6 analyses; a sample has exactly three (one row per "
       "mineral); the rows of this name lie apart: give each sample a name of its own"},
      // Sorted by phase, a sample short of a row: the rows lie apart, but the
      // name is one sample's.
      {kHeader + std::string("A1,40,1200,g,") + kGarnet + "\nB2,35,1100,g," + kGarnet +
           "\nA1,,,opx," + kOpx + "\nB2,,,opx," + kOpx + "\nA1,,,ol," + kOl + "\n",
       "a.csv:3: Sample: sample \"B2\" has 2 analyses; a sample has exactly three (one row per "
       "mineral)"},
      // The wide layout: three minerals per row, one column of each oxide.
      {wideHeader + "A1,40,1200,41.5,7.5,55,5.6,,n.d.\n",
       "a.csv:2: Sample: sample \"A1\" gives 2 minerals (garnet and orthopyroxene); a sample "
       "has exactly three, one analysis of each"},
      {"Sample,P,T,GT_SiO2,SiO2 (Grt),OL_SiO2\n",
       "a.csv:1: two garnet SiO2 columns: column 4 (GT_SiO2) and column 5 (SiO2 (Grt))"},
      {"Sample,T,GT_SiO2\n", "a.csv:1: no pressure column (headed P, P (kbar), Pressure or P "
                             "(GPa), for example)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ErrorOf("a.csv", c.text), c.message);
  }
}

TEST(TableKindTest, NamesAndFirstBytes) {
  EXPECT_EQ(TableKindOf("a.XLS"), TableKind::Xls);
  EXPECT_EQ(TableKindOf("a.txt"), TableKind::None);
  EXPECT_EQ(SniffTableKind("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1rest"), TableKind::Xls);
  EXPECT_EQ(SniffTableKind(XlsxOf({{"Sample"}})), TableKind::Xlsx);
  EXPECT_EQ(SniffTableKind(OdsOf({{"Sample"}})), TableKind::Ods);
  EXPECT_EQ(SniffTableKind("PK\x03\x04"), TableKind::Xlsx);
  EXPECT_EQ(SniffTableKind("SiO2 TiO2\n"), TableKind::None);
}

}  // namespace
}  // namespace ormic
