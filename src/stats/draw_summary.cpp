// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/draw_summary.h"

#include <algorithm>
#include <cmath>

namespace ormic {

DrawSummary SummarizeDraws(std::vector<double>& values) {
  DrawSummary s;
  const std::size_t n = values.size();
  if (n == 0) return s;
  double sum = 0;
  for (double v : values) sum += v;
  s.mean = sum / static_cast<double>(n);
  if (n > 1) {
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    s.sd = std::sqrt(squares / static_cast<double>(n - 1));
  }
  std::sort(values.begin(), values.end());
  for (std::size_t i = 0; i < kDrawPercents.size(); ++i) {
    // Example: n = 5 and p = 90 give h = 3.6, lo = 3 and frac = 0.6, so the result is values[3] +
    // 0.6 * (values[4] - values[3]).
    const double h = static_cast<double>(n - 1) * kDrawPercents[i] / 100;
    const std::size_t lo = static_cast<std::size_t>(h);
    const double frac = h - static_cast<double>(lo);
    // With one value, or at p = 100, lo + 1 reaches n, so values[lo] is taken alone and nothing
    // past the end is read.
    s.percentile[i] = lo + 1 < n ? values[lo] + frac * (values[lo + 1] - values[lo]) : values[lo];
  }
  return s;
}

}  // namespace ormic
