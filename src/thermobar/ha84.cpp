// SPDX-License-Identifier: GPL-3.0-or-later
// HA84: Harley (1984) Contrib. Mineral. Petrol. 86, 359-373, eq. 11 (calories).
#include "thermobar/equations.h"

namespace ormic::thermobar {

double Ha84Temperature(const GarnetSites& gt, double lnKdGtOpx, double P) {
  constexpr double kR = 1.987;  // cal/mol/K
  // Grossular fraction of the X site, Mn included.
  const double xCaGt = gt.xCa;
  return (3740 + 1400 * xCaGt + 22.86 * P) / (kR * lnKdGtOpx + 1.96);
}

}  // namespace ormic::thermobar
