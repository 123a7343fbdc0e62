// SPDX-License-Identifier: GPL-3.0-or-later
// The fayalite-magnetite-quartz buffers, evaluated in extended precision.
#include <cmath>

#include "numeric/extended.h"
#include "oxybar/equilibria.h"

namespace ormic {

// Returns log fO2 as a free-energy expression over R T ln 10, with R = 8.3144, all in extended
// precision.
double FmqBuffer(double pressure, double temperature) {
  const Extended t = temperature;
  const Extended p = pressure;
  const Extended numerator = 1584.427_ext * t - 587474 -
                                203.3164_ext * t * ExtendedLog(t) + 0.09271_ext * (t * t) +
                                1810 * p;
  return static_cast<double>(numerator / (8.3144_ext * t * kLn10));
}

double FmqBufferBryndziaWood(double pressure, double temperature) {
  const Extended t = temperature;
  const Extended p = pressure;
  // At T = 1000 and p = 0 this gives -25.017 + 8.561 = -16.456.
  return static_cast<double>(-25017.0_ext / t + 8.561_ext + 95 * p / t);
}

}  // namespace ormic
