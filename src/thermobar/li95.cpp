// SPDX-License-Identifier: GPL-3.0-or-later
// LI95: Li, Kornprobst, Vielzeuf & Fabriès (1995) Chinese J. Geochem. 14, 68-77, eqs. 9-10.
#include "thermobar/equations.h"

namespace ormic::thermobar {

// Constants not yet checked against the paper (especially the Fe3+ term and
// its sign); independent of P.
double Li95Temperature(const SpinelSites& sp, double lnKdOlSp) {
  const double yCr = sp.yCr;
  const double yFe3 = sp.yFe3;
  const double lnKd0 = lnKdOlSp - 2.0 * yFe3;  // K_D of an Fe3+-free spinel
  return (4299 * yCr + 1283) / (lnKd0 + 1.469 * yCr + 0.363);
}

}  // namespace ormic::thermobar
