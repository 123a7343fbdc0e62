// SPDX-License-Identifier: GPL-3.0-or-later
// The summary of Monte-Carlo draws: mean, sample standard deviation and
// percentiles interpolated between order statistics.
#include "stats/draw_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ormic {
namespace {

TEST(DrawSummary, MeanSdAndPercentiles) {
  struct Case {
    std::vector<double> values;
    double mean;
    double sd;
    std::array<double, 5> percentile;  // 2.5, 16, 50, 84, 97.5
  };
  const Case cases[] = {
      // Order does not matter; (n - 1) p / 100 = 0.1, 0.64, 2, 3.36, 3.9.
      {{5, 1, 4, 2, 3}, 3, std::sqrt(2.5), {1.1, 1.64, 3, 4.36, 4.9}},
      {{2, 2, 2}, 2, 0, {2, 2, 2, 2, 2}},
      // 0..100: the points are the percents themselves.
      {[] {
         std::vector<double> v;
         for (int i = 100; i >= 0; --i) v.push_back(i);
         return v;
       }(),
       50, std::sqrt(858.5), {2.5, 16, 50, 84, 97.5}},
  };
  for (const Case& c : cases) {
    std::vector<double> v = c.values;
    const DrawSummary s = SummarizeDraws(v);
    EXPECT_DOUBLE_EQ(s.mean, c.mean);
    EXPECT_DOUBLE_EQ(s.sd, c.sd);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(s.percentile[i], c.percentile[i], 1e-12) << i;
  }
}

TEST(DrawSummary, TooFewDraws) {
  std::vector<double> none;
  const DrawSummary empty = SummarizeDraws(none);
  EXPECT_TRUE(std::isnan(empty.mean));
  EXPECT_TRUE(std::isnan(empty.percentile[2]));
  std::vector<double> one{-7.5};
  const DrawSummary single = SummarizeDraws(one);
  EXPECT_EQ(single.mean, -7.5);
  EXPECT_TRUE(std::isnan(single.sd));
  for (double p : single.percentile) EXPECT_EQ(p, -7.5);
}

}  // namespace
}  // namespace ormic
