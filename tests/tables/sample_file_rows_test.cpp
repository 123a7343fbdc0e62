// SPDX-License-Identifier: GPL-3.0-or-later
#include "assemblages/assemblages.h"
#include "tables/sample_file_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_error.h"
#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"
#include "support/report_of_text.h"

namespace ormic {
namespace {

using testing_support::ReadWholeFile;
using testing_support::ReportOfText;

// The reader is opened under the name file.txt, and errors are expected to carry that path.
std::vector<AnalysisRow> RowsOfText(const std::string& text) {
  SampleReader in;
  in.OpenText(text, "file.txt");
  return ReadSampleFileRows(in);
}

// Reading the rows and writing them back with SampleFileText must still yield the golden reports,
// so the two steps together lose nothing the programs use.
TEST(ReadSampleFileRows, ExamplesReadAsRowsGiveTheGoldenReports) {
  struct Case {
    const char* example;
    const Assemblage* program;
    bool oldMethod;
    const char* golden;
  };
  for (const Case& c : {Case{"garnet_peridotite", &kVantorAssemblage, false, "garnet_peridotite_2016"},
                        Case{"garnet_peridotite", &kVantorAssemblage, true, "garnet_peridotite_1995"},
                        Case{"spinel_peridotite", &kBrenmarAssemblage, false, "spinel_peridotite_2016"},
                        Case{"spinel_peridotite", &kBrenmarAssemblage, true, "spinel_peridotite_1990"}}) {
    SCOPED_TRACE(c.golden);
    const std::vector<AnalysisRow> rows =
        ReadSampleFileRows(std::string(ORMIC_SOURCE_DIR) + "/examples/" + c.example + ".txt");
    EXPECT_EQ(ReportOfText(SampleFileText(rows), c.program, c.oldMethod),
              ReadWholeFile(std::string(ORMIC_SOURCE_DIR) + "/tests/golden/" + c.golden + ".txt"));
  }
}

TEST(ReadSampleFileRows, ReadsAsTheReadingLoopDoes) {
  // P and T on two lines with text after T, a mineral line over two lines,
  // separators around a phase name, a name with blanks, CR line ends.
  const std::vector<AnalysisRow> rows = RowsOfText(
      "header\r  A 1 \r30.5\r1000 ignored\r"
      "41 1 2 3 4\r5 6 7 8 9 10 , g,\r"
      "1e1 0 0 0 0 0 0 0 0 95 0.1 ol\r"
      "0 0 0 0 0 0 0 0 0 0 0\r*\rnot read\r");
  // Text after the end marker is not read, so exactly three rows come back.
  ASSERT_EQ(rows.size(), 3u);
  for (const AnalysisRow& row : rows) {
    // The name line is kept whole, including its leading and trailing blanks, and every row
    // carries the block's P and T.
    EXPECT_EQ(row.sample, "  A 1 ");
    EXPECT_EQ(row.pressure, 30.5);
    EXPECT_EQ(row.temperature, 1000.0);
  }
  EXPECT_EQ(rows[0].phase, "g");
  EXPECT_EQ(rows[0].oxides[0], 41.0);
  // The first mineral's values span two lines, 41 1 2 3 4 and then 5 to 10, so slot 10 holds 10.
  EXPECT_EQ(rows[0].oxides[10], 10.0);
  EXPECT_EQ(rows[1].phase, "ol");
  EXPECT_EQ(rows[1].oxides[9], 95.0);  // the Fe-number form stays as given
  // The third mineral line has no word after its values, so its phase is empty.
  EXPECT_EQ(rows[2].phase, "");
}

TEST(ReadSampleFileRows, StopsWithTheErrorOfARun) {
  struct Case {
    const char* text;
    int line;
    RunError::Kind kind;
  };
  for (const Case& c : {Case{"h\nA\n30 1000\n41 0 0 0 0 12,5 0 0 0 0 0 g\n", 4,
                             RunError::Kind::InvalidNumber},
                        Case{"h\nA\n30 1000\n41 0 0 0 0 0 0 0 0 0 0 g\n41 0 0 0 0 0 0 0 0 0 0 g\n"
                             "41 0 0 0 0 0 0 0 0 0 0 g\n",
                             6, RunError::Kind::MissingEndMarker}}) {
    SCOPED_TRACE(c.text);
    try {
      RowsOfText(c.text);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(e.path(), "file.txt");
      EXPECT_EQ(e.line(), c.line);
    }
  }
}

}  // namespace
}  // namespace ormic
