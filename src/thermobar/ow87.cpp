// SPDX-License-Identifier: GPL-3.0-or-later
// OW87: O'Neill & Wall (1987) J. Petrol. 28, 1169-1191, eq. 20 (P in kbar here, joules).
#include "thermobar/equations.h"

namespace ormic::thermobar {

// The paper's P is in GPa: 28 P_kbar = 280 P_GPa, 10.8 P_kbar = 108 P_GPa.
double Ow87Temperature(const SpinelSites& sp, const OlivineSites& ol, double lnKdOlSp, double P) {
  constexpr double kR = 8.31441;  // J/mol/K
  const double xFeOl = ol.xFe;
  const double xMgSp = sp.xMg;
  const double xFe2Sp = sp.xFe2;
  const double xCrSp = sp.xCr;
  const double xFe3Sp = sp.xFe3;
  const double xTiSp = sp.xTi;
  return (6530 + 28 * P + (5000 + 10.8 * P) * (1 - 2 * xFeOl) - 1960 * (1 + xTiSp) * (xMgSp - xFe2Sp)
          + 18620 * xCrSp + 25150 * (xFe3Sp + xTiSp))
         / (kR * lnKdOlSp + 4.705);
}

}  // namespace ormic::thermobar
