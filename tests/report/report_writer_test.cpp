// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace ormic {
namespace {

// Writes `lines` report lines of 80 characters.
void WriteLines(ReportWriter& out, int lines) {
  const std::string text(79, 'x');
  for (int i = 0; i < lines; ++i) {
    out.Text(text);
    out.Number(1.25, 8, 3);
    out.LineEnd();
  }
}

TEST(ReportWriter, DiscardingKeepsMemoryBoundedHoweverLongTheReport) {
  ReportWriter out;
  out.CreateDiscarding();
  WriteLines(out, 200000);  // about 17 MB of report
  EXPECT_LT(out.text().size(), std::size_t{1} << 17);
  out.Close();
}

TEST(ReportWriter, InMemoryAfterDiscardingKeepsEverything) {
  ReportWriter out;
  out.CreateDiscarding();
  WriteLines(out, 2000);
  out.CreateInMemory();
  WriteLines(out, 2000);
  EXPECT_EQ(out.text().size(), std::size_t{2000} * 88);
}

}  // namespace
}  // namespace ormic
