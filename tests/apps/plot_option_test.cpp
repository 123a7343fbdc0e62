// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the batch mode's plot files: which endings --plot takes, and
// where the chart of each run goes when a batch has one or several files.
#include <gtest/gtest.h>

#include <string>

#include "shell/program_main.h"

namespace ormic {
namespace {

TEST(PlotOptionTest, PlotFileNeedsAnImageEnding) {
  struct Case {
    const char* path;
    bool accepted;
  };
  const Case cases[] = {
      {"chart.png", true},       {"chart.svg", true},     {"out/Chart.PNG", true},
      {"a.b/chart.Svg", true},   {"chart.jpg", false},    {"chart", false},
      {"chart.png.txt", false},  {".png", false},         {"dir/.svg", false},
      {"png", false},            {"dir.png/chart", false}, {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlotFileName(c.path), c.accepted) << c.path;
  }
}

TEST(PlotOptionTest, SeveralFilesPutTheReportNameIntoThePlotName) {
  struct Case {
    const char* plot;
    const char* report;
    bool several;
    const char* expected;
  };
  const Case cases[] = {
      {"chart.png", "xeno_o.txt", false, "chart.png"},
      {"chart.png", "/data/xeno_o.txt", true, "chart_xeno_o.png"},
      {"out/chart.svg", "run.2/xeno.txt_o.txt", true, "out/chart_xeno.txt_o.svg"},
      {"plots.v2/chart.PNG", "a_o.txt", true, "plots.v2/chart_a_o.PNG"},
      {"chart.tar.png", "b_o.txt", true, "chart.tar_b_o.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlotFilePath(c.plot, c.report, c.several), c.expected)
        << c.plot << " + " << c.report;
  }
}

}  // namespace
}  // namespace ormic
