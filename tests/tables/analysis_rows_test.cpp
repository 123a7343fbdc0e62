// SPDX-License-Identifier: GPL-3.0-or-later
#include "assemblages/assemblages.h"
#include "tables/analysis_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"
#include "support/report_of_text.h"

namespace ormic {
namespace {

using testing_support::ReadWholeFile;
using testing_support::ReportOfText;

// The rows of a bundled example, read the way a user would type them into a
// table: one row per mineral line, the sample's P and T on its first row only.
std::vector<AnalysisRow> RowsOfExample(const std::string& path) {
  // The text is walked as blocks of a name line, a P T line and exactly three mineral lines after
  // the skipped header line; the loop assumes three, so a block with any other count would shift
  // every later line out of place.
  std::istringstream in(ReadWholeFile(path));
  std::string line;
  std::getline(in, line);  // header
  std::vector<AnalysisRow> rows;
  // Reading ends at the end marker line "*" or at the end of the input, whichever comes first.
  while (std::getline(in, line) && line != "*") {
    const std::string name = line;
    double p = 0;
    double t = 0;
    std::getline(in, line);
    // If this line does not parse, p and t stay 0 and are still put on the block's first row.
    std::istringstream(line) >> p >> t;
    for (int k = 0; k < 3; ++k) {
      std::getline(in, line);
      std::istringstream fields(line);
      AnalysisRow row;
      row.sample = name;
      // Only the first of the three rows gets P and T; the other two keep the AnalysisRow
      // defaults, so SampleFileText has to take a sample's P and T from the one row that gives
      // them.
      if (k == 0) {
        row.pressure = p;
        row.temperature = t;
      }
      // The oxide values are read in slot order, and the word after them is the phase; a line
      // without that word leaves phase at its default.
      for (double& v : row.oxides) fields >> v;
      fields >> row.phase;
      rows.push_back(row);
    }
  }
  return rows;
}

// One golden comparison: the example file stem, the assemblage program that reads it, whether the
// old method is used, and the golden report's file stem.
struct ExampleCase {
  const char* example;
  const Assemblage* program;
  bool oldMethod;
  const char* golden;
};

// Writing an example's rows back with SampleFileText must keep everything the programs use, so the
// report for each program and method must match its golden file byte for byte.
TEST(SampleFileText, ExamplesAsRowsGiveTheGoldenReports) {
  const ExampleCase cases[] = {
      {"garnet_peridotite", &kVantorAssemblage, false, "garnet_peridotite_2016"},
      {"garnet_peridotite", &kVantorAssemblage, true, "garnet_peridotite_1995"},
      {"spinel_peridotite", &kBrenmarAssemblage, false, "spinel_peridotite_2016"},
      {"spinel_peridotite", &kBrenmarAssemblage, true, "spinel_peridotite_1990"},
  };
  for (const ExampleCase& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::string text = SampleFileText(
        RowsOfExample(std::string(ORMIC_SOURCE_DIR) + "/examples/" + c.example + ".txt"));
    EXPECT_EQ(ReportOfText(text, c.program, c.oldMethod),
              ReadWholeFile(std::string(ORMIC_SOURCE_DIR) + "/tests/golden/" + c.golden + ".txt"));
  }
}

// The row has every oxide at zero except slot 0, which is first in the header order (SiO2) and
// defaults to 41.5.
AnalysisRow Row(const char* sample, std::optional<double> p, std::optional<double> t,
                const char* phase, double first = 41.5) {
  AnalysisRow row;
  row.sample = sample;
  row.pressure = p;
  row.temperature = t;
  row.phase = phase;
  row.oxides.fill(0);
  row.oxides[0] = first;
  return row;
}

// P and T may come from any row of a group: A takes 1045.5 from its first row and 35.2 from its
// second, and the rows that agree are not a conflict.
TEST(SampleFileText, WritesOneBlockPerGroupWithRoundTripNumbers) {
  const std::vector<AnalysisRow> rows = {
      Row("A", std::nullopt, 1045.5, "g", 0.1), Row("A", 35.2, std::nullopt, "opx"),
      Row("A", 35.2, 1045.5, "ol", 1e-7),       Row("B", 3.0, 1200.0, "sp", -0.0),
      Row("B", std::nullopt, std::nullopt, "opx"), Row("B", std::nullopt, std::nullopt, ""),
  };
  // Numbers are written in their shortest form that reads back exactly, so 1e-7 appears as 1e-07,
  // 3.0 as 3, and -0.0 keeps its sign as -0; an empty phase still leaves the blank after the last
  // oxide.
  EXPECT_EQ(SampleFileText(rows),
            "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O phase\n"
            "A\n35.2 1045.5\n"
            "0.1 0 0 0 0 0 0 0 0 0 0 g\n"
            "41.5 0 0 0 0 0 0 0 0 0 0 opx\n"
            "1e-07 0 0 0 0 0 0 0 0 0 0 ol\n"
            "B\n3 1200\n"
            "-0 0 0 0 0 0 0 0 0 0 0 sp\n"
            "41.5 0 0 0 0 0 0 0 0 0 0 opx\n"
            "41.5 0 0 0 0 0 0 0 0 0 0 \n"
            "*\n");
  // With no rows, the text holds only the header line and the end marker.
  EXPECT_EQ(SampleFileText({}), std::string(kSampleFileHeader) + "\n*\n");
}

// Each value must come back equal under == after RoundTripText and ReadNumber; the list includes
// the smallest subnormal and the largest finite double.
TEST(SampleFileText, RoundTripTextReadsBackExactly) {
  for (double v : {0.1, 41.92, 1e-300, 4.9e-324, 1.7976931348623157e308, -273.15 + 1318.0,
                   12.345678901234567}) {
    SampleReader in;
    in.OpenText(RoundTripText(v) + "\n");
    EXPECT_EQ(in.ReadNumber(), v) << RoundTripText(v);
  }
}

// Describes the exact RowError that one bad input must raise; row indexes the input vector, and
// oxide is 1-based (badOxide sets oxides[5], FeO, and expects 6), with 0 when the field is not an
// oxide.
struct ErrorCase {
  const char* what;
  std::vector<AnalysisRow> rows;
  std::size_t row;
  RowField field;
  int oxide;
  const char* cause;
};

// A value that conflicts is reported at the first row that differs from the value given earlier
// (row 2 for 31 against 30); a missing value or a group of two rows is reported at the group's
// first row; an extra row is reported at its own index (3).
TEST(SampleFileText, RowsNoSampleFileCanSay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  AnalysisRow badOxide = Row("A", 1, 2, "ol");
  badOxide.oxides[5] = nan;
  const ErrorCase cases[] = {
      {"pressure conflict",
       {Row("A", 30, 1000, "g"), Row("A", 30, 1000, "opx"), Row("A", 31, 1000, "ol")},
       2, RowField::Pressure, 0, "pressure 31 differs from 30 given for sample \"A\""},
      {"temperature conflict",
       {Row("A", 30, 1000, "g"), Row("A", 30, 1100.5, "opx"), Row("A", 30, 1000, "ol")},
       1, RowField::Temperature, 0, "temperature 1100.5 differs from 1000 given for sample \"A\""},
      {"no pressure",
       {Row("A", std::nullopt, 1000, "g"), Row("A", std::nullopt, 1000, "opx"),
        Row("A", std::nullopt, 1000, "ol")},
       0, RowField::Pressure, 0, "no pressure given for sample \"A\""},
      {"no temperature",
       {Row("A", 1, std::nullopt, "g"), Row("A", 1, std::nullopt, "opx"),
        Row("A", 1, std::nullopt, "ol")},
       0, RowField::Temperature, 0, "no temperature given for sample \"A\""},
      {"two rows",
       {Row("A", 1, 2, "g"), Row("A", 1, 2, "opx"), Row("B", 1, 2, "g")},
       0, RowField::Sample, 0,
       "sample \"A\" has 2 analyses; a sample has exactly three (one row per mineral)"},
      {"four rows",
       {Row("A", 1, 2, "g"), Row("A", 1, 2, "opx"), Row("A", 1, 2, "ol"),
        Row("A", 1, 2, "cpx")},
       3, RowField::Sample, 0,
       "sample \"A\" has 4 analyses; a sample has exactly three (one row per mineral)"},
      {"end marker as a name",
       {Row("*", 1, 2, "g"), Row("*", 1, 2, "opx"), Row("*", 1, 2, "ol")},
       0, RowField::Sample, 0, "sample name \"*\" would end the sample file"},
      {"line break in a name",
       {Row("A\nB", 1, 2, "g"), Row("A\nB", 1, 2, "opx"), Row("A\nB", 1, 2, "ol")},
       0, RowField::Sample, 0, "sample name has a line break"},
      {"line break in a phase",
       {Row("A", 1, 2, "g"), Row("A", 1, 2, "o\rl"), Row("A", 1, 2, "ol")},
       1, RowField::Phase, 0, "phase name has a line break"},
      {"NaN pressure",
       {Row("A", nan, 2, "g"), Row("A", 1, 2, "opx"), Row("A", 1, 2, "ol")},
       0, RowField::Pressure, 0, "pressure is not a finite number"},
      {"NaN oxide", {Row("A", 1, 2, "g"), Row("A", 1, 2, "opx"), badOxide},
       2, RowField::Oxide, 6, "FeO is not a finite number"},
  };
  // ADD_FAILURE marks a case that throws nothing; an exception of another type is not caught here
  // and aborts the whole test.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      SampleFileText(c.rows);
      ADD_FAILURE() << "no error";
    } catch (const RowError& e) {
      EXPECT_EQ(e.row(), c.row);
      EXPECT_EQ(e.field(), c.field);
      EXPECT_EQ(e.oxide(), c.oxide);
      EXPECT_STREQ(e.what(), c.cause);
    }
  }
}

}  // namespace
}  // namespace ormic
