// SPDX-License-Identifier: GPL-3.0-or-later
// Tables as people keep them: one row per analysis or one row per sample (the
// wide layout, its oxide columns tagged with their mineral), a units row
// under the header, notes below the data, rows sorted by phase rather than by
// sample; in .csv, .xlsx and .ods alike.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "assemblages/assemblages.h"
#include "input/sample_reader.h"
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

// A table of one sample with columns of the standard deviations of T and P
// after T, their values on the sample's first row (a units row under the
// header when `units` has cells).
Grid SigmaGrid(const std::vector<std::string>& headers, const std::vector<std::string>& units,
               const std::vector<std::string>& values) {
  Grid grid = {{"Sample", "P", "T"}};
  grid[0].insert(grid[0].end(), headers.begin(), headers.end());
  grid[0].push_back("Phase");
  grid[0].insert(grid[0].end(), kOxides.begin(), kOxides.end());
  if (!units.empty()) {
    std::vector<std::string> row = {"", "kbar", "C"};
    row.insert(row.end(), units.begin(), units.end());
    grid.push_back(row);
  }
  const std::pair<const char*, const char*> minerals[] = {
      {"g", kGarnet}, {"opx", kOpx}, {"ol", kOl}};
  for (std::size_t k = 0; k < std::size(minerals); ++k) {
    std::vector<std::string> row = {"A1", k == 0 ? "40" : "", k == 0 ? "1200" : ""};
    for (std::size_t c = 0; c < headers.size(); ++c) row.push_back(k == 0 ? values[c] : "");
    row.push_back(minerals[k].first);
    std::string oxides = minerals[k].second;
    for (std::size_t at = 0; at != std::string::npos;) {
      const std::size_t comma = oxides.find(',', at);
      row.push_back(oxides.substr(at, comma == std::string::npos ? comma : comma - at));
      at = comma == std::string::npos ? comma : comma + 1;
    }
    grid.push_back(row);
  }
  return grid;
}

// The standard deviations of T (K, the same number as deg C) and P (kbar)
// reach the samples' facts as 1 sigma: 2 sigma halved, GPa in kbar, no
// 273.15 for kelvin; in every format, with P and T from the analyses or not.
TEST_F(TableLayoutTest, SigmaColumnsGiveTheSamplesFacts) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<std::string> headers;
    std::vector<std::string> units;  // a units row's cells under them
    std::vector<std::string> values;
    double sigmaT;
    double sigmaP;
  };
  const Case cases[] = {
      {{"sigma T", "sigma P"}, {}, {"10", "0.5"}, 10, 0.5},
      {{"\xcf\x83T", "\xcf\x83 P"}, {}, {"12.5", "1"}, 12.5, 1},
      {{"SIGMA_T", "Sigma_P"}, {}, {"10", "0.5"}, 10, 0.5},
      {{"\xc2\xb1T", "+/-P"}, {}, {"10", "0.5"}, 10, 0.5},
      {{"T err", "P error"}, {}, {"10", "0.5"}, 10, 0.5},
      {{"err T", "P err (kbar)"}, {}, {"10", "0.5"}, 10, 0.5},
      {{"1\xcf\x83 T", "1 sigma P"}, {}, {"10", "0.5"}, 10, 0.5},
      {{"2\xcf\x83 T", "2 sigma P"}, {}, {"20", "1"}, 10, 0.5},
      {{"2sigma T", "2s P"}, {}, {"25", "0.3"}, 12.5, 0.15},
      {{"sigma T (K)", "sigma P (GPa)"}, {}, {"15", "0.03"}, 15, 0.3},
      {{"2\xcf\x83 T [K]", "2 sigma P (GPa)"}, {}, {"30", "0.05"}, 15, 0.25},
      {{"sigma T (\xc2\xb0" "C)", "sigma P (kbar)"}, {}, {"15", "0.3"}, 15, 0.3},
      {{"temperature_sigma_C", "pressure_sigma_kbar"}, {}, {"15", "0.3"}, 15, 0.3},
      {{"sigma_T_K", "sigma_P_GPa"}, {}, {"15", "0.03"}, 15, 0.3},
      // The units of a units row; kelvin as they are.
      {{"sigma T", "sigma P"}, {"K", "GPa"}, {"15", "0.03"}, 15, 0.3},
      {{"2s T", "2s P"}, {"(K)", "[GPa]"}, {"30", "0.06"}, 15, 0.3},
      {{"sigma T (K)", "sigma P"}, {"K", "kbar"}, {"15", "0.3"}, 15, 0.3},
      // An empty cell gives none; a column of one of them only.
      {{"sigma T", "sigma P"}, {}, {"", "0.5"}, none, 0.5},
      {{"T err"}, {}, {"0"}, 0, none},
      {{"sigma P"}, {}, {"7e-1"}, none, 0.7},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& h : c.headers) what += "[" + h + "] ";
    const Grid grid = SigmaGrid(c.headers, c.units, c.values);
    const std::pair<const char*, std::string> files[] = {
        {"s.csv", CsvOf(grid)}, {"s.xlsx", XlsxOf(grid)}, {"s.ods", OdsOf(grid)}};
    for (const auto& [file, bytes] : files) {
      for (const bool ptFromAnalyses : {false, true}) {
        SCOPED_TRACE(what + file + (ptFromAnalyses ? ", P and T from the analyses" : ""));
        TableOptions options;
        options.ptFromAnalyses = ptFromAnalyses;
        std::vector<SampleFacts> facts;
        bool givesSigmas = false;
        EXPECT_EQ(TableSampleText(Write(file, bytes), options, nullptr, &facts, &givesSigmas),
                  kSampleHeader + Block("A1", "40 1200") + "*\n");
        EXPECT_TRUE(givesSigmas);
        ASSERT_EQ(facts.size(), 1u);
        if (std::isnan(c.sigmaT)) {
          EXPECT_TRUE(std::isnan(facts[0].sigmaT)) << facts[0].sigmaT;
        } else {
          EXPECT_EQ(facts[0].sigmaT, c.sigmaT);
        }
        if (std::isnan(c.sigmaP)) {
          EXPECT_TRUE(std::isnan(facts[0].sigmaP)) << facts[0].sigmaP;
        } else {
          EXPECT_EQ(facts[0].sigmaP, c.sigmaP);
        }
        EXPECT_FALSE(facts[0].pressureLacking);
        EXPECT_FALSE(facts[0].temperatureLacking);
      }
    }
  }
}

// The wide layout has a sample's standard deviations on its row; the long
// one on any of its rows, as its P and T.
TEST_F(TableLayoutTest, SigmaColumnsInBothLayouts) {
  const std::string wide =
      "Sample,P,T,2s T,sigma P (GPa),GT_SiO2,GT_FeO,OPX_SiO2,OPX_FeO,OL_SiO2,OL_FeO\n"
      "A1,40,1200,30,0.05,41.5,7.5,55,5.6,40.8,8.9\n"
      "B2,35,1100,,0.1,41.5,7.5,55,5.6,40.8,8.9\n";
  // sigma T on the sample's second row, sigma P on its third.
  const std::string later = "Sample,P,T,sigma T,sigma P,Phase,SiO2,FeO\n"
                            "A1,40,1200,,,g,41.5,7.5\n"
                            "A1,,,20,,opx,55,5.6\n"
                            "A1,,,,0.4,ol,40.8,8.9\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<double, double>> sigmas;  // T, P of each sample
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"wide", wide, {{15, 0.5}, {none, 1}}},
      {"long, on later rows", later, {{20, 0.4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SampleFacts> facts;
    bool givesSigmas = false;
    TableSampleText(Write("l.csv", c.text), {}, nullptr, &facts, &givesSigmas);
    EXPECT_TRUE(givesSigmas);
    ASSERT_EQ(facts.size(), c.sigmas.size());
    for (std::size_t i = 0; i < facts.size(); ++i) {
      const auto [t, p] = c.sigmas[i];
      EXPECT_TRUE(std::isnan(t) ? std::isnan(facts[i].sigmaT) : facts[i].sigmaT == t)
          << i << ": " << facts[i].sigmaT;
      EXPECT_TRUE(std::isnan(p) ? std::isnan(facts[i].sigmaP) : facts[i].sigmaP == p)
          << i << ": " << facts[i].sigmaP;
    }
  }
}

// Without a column of them nothing changes: no facts unless P and T come
// from the analyses, and there without standard deviations. Headers that
// merely resemble one are other columns.
TEST_F(TableLayoutTest, TablesWithoutSigmaColumns) {
  const std::string rows = std::string("A1,40,1200,g,") + kGarnet + ",5\nA1,,,opx," + kOpx +
                           ",5\nA1,,,ol," + kOl + ",5\n";
  for (const char* header : {"Total", "sigma", "2sT", "1st", "sigma X", "sigma T (GPa)",
                             "sigma P (K)", "sigma T P", "Ts", "error"}) {
    for (const bool ptFromAnalyses : {false, true}) {
      SCOPED_TRACE(std::string(header) + (ptFromAnalyses ? ", P and T from the analyses" : ""));
      std::string head = kHeader;
      head.insert(head.size() - 1, std::string(",") + header);
      TableOptions options;
      options.ptFromAnalyses = ptFromAnalyses;
      std::vector<SampleFacts> facts;
      bool givesSigmas = true;
      EXPECT_EQ(TableSampleText(Write("w.csv", head + rows), options, nullptr, &facts,
                                &givesSigmas),
                kSampleHeader + Block("A1", "40 1200") + "*\n");
      EXPECT_FALSE(givesSigmas);
      if (ptFromAnalyses) {
        ASSERT_EQ(facts.size(), 1u);
        EXPECT_TRUE(std::isnan(facts[0].sigmaT));
        EXPECT_TRUE(std::isnan(facts[0].sigmaP));
      } else {
        EXPECT_TRUE(facts.empty());
      }
    }
  }
}

TEST_F(TableLayoutTest, SigmaColumnErrors) {
  const auto table = [](const std::string& headers, const std::string& units,
                        const std::string& first, const std::string& second = ",") {
    std::string text = "Sample,P,T," + headers + ",Phase,SiO2\n";
    if (!units.empty()) text += ",,," + units + ",,\n";
    return text + "A1,40,1200," + first + ",g,41.5\nA1,,," + second + ",opx,55\nA1,,,,,ol,40.8\n";
  };
  struct Case {
    const char* file;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"a.csv", table("sigma T,sigma P", "", "abc,0.5"),
       "a.csv:2: sigma T: a standard deviation must be a number of 0 or more, not \"abc\""},
      {"a.csv", table("sigma T,2s P (GPa)", "", "10,-0.1"),
       "a.csv:2: 2s P (GPa): a standard deviation must be a number of 0 or more, not \"-0.1\""},
      {"a.csv", table("sigma T,sigma P", "", "n.d.,"),
       "a.csv:2: sigma T: a standard deviation must be a number of 0 or more, not \"n.d.\""},
      {"a.csv", table("T err,sigma P", "", "1e999,"),
       "a.csv:2: T err: number out of range \"1e999\""},
      {"a.xlsx", XlsxOf({{"Sample", "P", "T", "Phase", "SiO2", "sigma T"},
                          {"A1", "40", "1200", "g", "41.5", "-5"}}),
       "a.xlsx: Sheet1!F2: a standard deviation must be a number of 0 or more, not \"-5\""},
      // A later row must say what the first said.
      {"a.csv", table("sigma T,sigma P", "", "10,0.5", "12,"),
       "a.csv:3: sigma T: standard deviation of temperature 12 differs from 10 given for "
       "sample \"A1\""},
      // Units that do not fit, or say otherwise than the header.
      {"a.csv", table("sigma T,sigma P", "K,C", "10,0.5"),
       "a.csv:2: sigma P: a standard deviation of pressure in \"C\": the programs read kbar "
       "or GPa"},
      {"a.csv", table("sigma T,sigma P (kbar)", ",GPa", "10,0.5"),
       "a.csv:2: sigma P (kbar): the units row says GPa, the header kbar"},
      {"a.csv", table("sigma T,2s T", "", "10,20"),
       "a.csv:1: two sigma T columns: column 4 (sigma T) and column 5 (2s T)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ErrorOf(c.file, c.text), c.message);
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
