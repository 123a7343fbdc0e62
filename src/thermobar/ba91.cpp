// SPDX-License-Identifier: GPL-3.0-or-later
// BA91: Ballhaus, Berry & Green (1991) Contrib. Mineral. Petrol. 107, 27-40, thermometer on p. 35 (GPa, joules).
#include "thermobar/equations.h"

namespace ormic::thermobar {

// Printed as (6530 + 280P + 7000 + 108P)(1 - 2 X_Fe^ol); read as O'Neill &
// Wall (1987) eq. 20, of which it is a refit: only (7000 + 108P) multiplies
// the olivine term (the literal reading is ~100 K colder).
double Ba91Temperature(const SpinelSites& sp, const OlivineSites& ol, double lnKdOlSp, double pGpa) {
  constexpr double kR = 8.31441;  // J/mol/K
  const double P = pGpa;
  const double xFeOl = ol.xFe;
  const double xMgSp = sp.xMg;
  const double xFe2Sp = sp.xFe2;
  const double xCrSp = sp.xCr;
  const double xFe3Sp = sp.xFe3;
  const double xTiSp = sp.xTi;
  return (6530 + 280 * P + (7000 + 108 * P) * (1 - 2 * xFeOl) - 1960 * (xMgSp - xFe2Sp)
          + 16150 * xCrSp + 25150 * (xFe3Sp + xTiSp))
         / (kR * lnKdOlSp + 4.705);
}

}  // namespace ormic::thermobar
