// SPDX-License-Identifier: GPL-3.0-or-later
// NG85: Nickel & Green (1985) Earth Planet. Sci. Lett. 73, 158-170, eq. 5 (calories).
#include <cmath>

#include "thermobar/equations.h"

namespace ormic::thermobar {

double Ng85PressureWithMgTs(const GarnetSites& gt, const OpxSites& opx, double xMgTs, double T) {
  constexpr double kR = 1.9872;  // cal/mol/K
  const double xCaGt = gt.xCa;
  const double xFeGt = gt.xFe;
  const double xAlGt = gt.xAl;
  const double xCrGt = gt.xCr;
  const double xMfM1 = opx.xMfM1;
  const double xMfM2 = opx.xMfM2;
  const double xMgM1 = opx.xMgM1;
  const double xFeM1 = opx.xFeM1;
  const double xCrM1 = opx.xCrM1;

  const double K = Cube(1 - xCaGt) * Square(xAlGt) / (xMfM1 * Square(xMfM2) * xMgTs);
  // The 5157 X_Mg^M1 X_Fe^M1 term is part of eq. 5 (+1.75 kbar on a typical
  // sample if left out).
  const double B = -kR * T * std::log(K) - 9000 * Square(xCaGt)
                   - 3400 * (2 * Square(xCrGt) - xMgM1 * xCrM1)
                   - xCaGt * xCrGt * (90853 - 52.1 * T) - 7590 * xFeGt * xCaGt
                   + 5157 * xMgM1 * xFeM1 + 6047 - 3.23 * T;
  // B < 0 for real samples: the denominator is negative.
  return B / -(183.3 + 178.98 * xMgTs * (1 - xMgTs));
}

// NG85's Mg-Tschermak fraction is Al on M1.
double Ng85Pressure(const GarnetSites& gt, const OpxSites& opx, double T) {
  const double xMgTs = opx.xAlM1;
  return Ng85PressureWithMgTs(gt, opx, xMgTs, T);
}

}  // namespace ormic::thermobar
