// SPDX-License-Identifier: GPL-3.0-or-later
// The report's path from the sample file's path: in the file name only, the
// four characters from the first "." are removed (fewer when the name ends
// sooner), then "_o.txt" is appended.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "command/run_command.h"

namespace ormic {
namespace {

struct PathCase {
  const char* label;
  std::string input;
  std::string report;
};

class ReportPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ReportPathTest, DerivedFromTheFileName) {
  EXPECT_EQ(DeriveReportPath(GetParam().input), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ReportPathTest,
    ::testing::Values(
        PathCase{"Ordinary", "/data/xeno.txt", "/data/xeno_o.txt"},
        PathCase{"NoDot", "/data/xeno", "/data/xeno_o.txt"},
        PathCase{"OnlyFourCharactersRemoved", "/data/xeno.dat.txt", "/data/xeno.txt_o.txt"},
        PathCase{"ShortExtension", "/data/a.b", "/data/a_o.txt"},
        PathCase{"DotAtTheEnd", "/data/a.", "/data/a_o.txt"},
        PathCase{"LongExtension", "/data/xeno.text", "/data/xenot_o.txt"},
        // A dot in a directory name is not the name's dot.
        PathCase{"DotInDirectory", "/data/run.2/xeno.txt", "/data/run.2/xeno_o.txt"},
        PathCase{"DotInDirectoryNameWithoutDot", "/data/run.2/xeno", "/data/run.2/xeno_o.txt"},
        PathCase{"CurrentDirectory", "./xeno.txt", "./xeno_o.txt"},
        PathCase{"ParentDirectory", "../samples/xeno.txt", "../samples/xeno_o.txt"},
        PathCase{"NameOnly", "xeno.txt", "xeno_o.txt"},
        PathCase{"HiddenFile", "/data/.profile", "/data/file_o.txt"},
        PathCase{"BlankInName", "/data/my run.txt", "/data/my run_o.txt"},
        PathCase{"NameEndsInDotTxt", "/data/xeno_o.txt", "/data/xeno_o_o.txt"}),
    [](const auto& info) { return info.param.label; });

// A table's report: its extension, from the last "." of the file name, is
// removed; a sample file keeps its own rule.
TEST(TableReportPathTest, ExtensionFromTheLastDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"/data/xeno.xlsx", "/data/xeno_o.txt"},
      {"/data/xeno.v2.xlsx", "/data/xeno.v2_o.txt"},
      {"xeno.ods", "xeno_o.txt"},
      {"/data/run.2/xeno.csv", "/data/run.2/xeno_o.txt"},
      {"/data/XENO.TSV", "/data/XENO_o.txt"},
      {"/data/my run.csv", "/data/my run_o.txt"},
  };
  for (const auto& [input, report] : cases) {
    EXPECT_EQ(DeriveTableReportPath(input), report) << input;
    EXPECT_EQ(ReportPathFor(input), report) << input;
  }
  EXPECT_EQ(DeriveTableReportPath("/data/run.2/xeno"), "/data/run.2/xeno_o.txt");
  EXPECT_EQ(ReportPathFor("/data/xeno.dat.txt"), "/data/xeno.txt_o.txt");
  EXPECT_EQ(ReportPathFor("/data/run.2/xeno.txt"), "/data/run.2/xeno_o.txt");
}

TEST(FileNamePartTest, NameWithoutDirectory) {
  EXPECT_EQ(FileNamePart("/data/xeno_o.txt"), "xeno_o.txt");
  EXPECT_EQ(FileNamePart("/data/run.2/xeno_o.txt"), "xeno_o.txt");
  EXPECT_EQ(FileNamePart("xeno_o.txt"), "xeno_o.txt");
}

}  // namespace
}  // namespace ormic
