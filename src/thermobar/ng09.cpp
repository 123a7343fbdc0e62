// SPDX-License-Identifier: GPL-3.0-or-later
// NG09: Nimis & Grütter (2010) Contrib. Mineral. Petrol. 159, 411-427, eq. 4.
#include "thermobar/equations.h"

namespace ormic::thermobar {

double Ng09Temperature(const GarnetSites& gt, double lnKdGtOpx, double P) {
  const double xCaGt = gt.xCa;
  const double xMnGt = gt.xMn;
  return (1215 + 17.4 * P + 1495 * (xCaGt + xMnGt)) / (lnKdGtOpx + 0.732);
}

}  // namespace ormic::thermobar
