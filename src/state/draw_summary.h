// SPDX-License-Identifier: GPL-3.0-or-later
// What the Monte-Carlo check reports of a set of draws: mean, standard
// deviation and the 2.5, 16, 50, 84 and 97.5 % points.
#pragma once

#include <array>
#include <limits>
#include <string_view>

namespace ormic {

struct DrawSummary {
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  double mean = kNaN;
  double sd = kNaN;  // sample standard deviation (n - 1)
  // At kDrawPercents.
  std::array<double, 5> percentile{kNaN, kNaN, kNaN, kNaN, kNaN};
};

inline constexpr std::array<double, 5> kDrawPercents{2.5, 16, 50, 84, 97.5};
// Column suffixes of the percentiles: "p2_5", "p16", "p50", "p84", "p97_5".
inline constexpr std::array<std::string_view, 5> kDrawPercentNames{"p2_5", "p16", "p50", "p84",
                                                                   "p97_5"};

}  // namespace ormic
