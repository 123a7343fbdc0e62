// SPDX-License-Identifier: GPL-3.0-or-later
// Fayalite-magnetite-quartz buffer, evaluated in extended precision.
#include <cmath>

#include "oxybar/equilibria.h"
#include "numeric/extended.h"

namespace ormic {

double FmqBuffer(double pressure, double temperature) {
  const Extended t = temperature;
  const Extended p = pressure;
  const Extended numerator = 1584.427_ext * t - 587474 -
                                203.3164_ext * t * ExtendedLog(t) + 0.09271_ext * (t * t) +
                                1810 * p;
  return static_cast<double>(numerator / (8.3144_ext * t * kLn10));
}

}  // namespace ormic
