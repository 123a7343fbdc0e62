// SPDX-License-Identifier: GPL-3.0-or-later
// The summary of a set of Monte-Carlo draws.
#pragma once

#include <vector>

#include "state/draw_summary.h"

namespace ormic {

// Mean and sd in draw order, then the percentiles of the sorted values by
// linear interpolation between order statistics (the point at p % lies at
// position (n - 1) * p / 100). Sorts `values`. No values: all NaN; one value:
// sd NaN.
DrawSummary SummarizeDraws(std::vector<double>& values);

}  // namespace ormic
