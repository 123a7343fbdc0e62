// SPDX-License-Identifier: GPL-3.0-or-later
// Fayalite-magnetite-quartz buffer, evaluated in extended precision.
#include <cmath>

#include "oxybar/equilibria.h"

namespace ormic {

double FmqBuffer(double pressure, double temperature) {
  const long double t = temperature;
  const long double p = pressure;
  const long double numerator = 1584.427L * t - 587474 -
                                203.3164L * t * std::log(t) + 0.09271L * (t * t) +
                                1810 * p;
  return static_cast<double>(numerator / (8.3144L * t * kLn10));
}

}  // namespace ormic
