// SPDX-License-Identifier: GPL-3.0-or-later
// BKN: Brey & Köhler (1990) J. Petrol. 31, 1353-1378, Table 3 (joules).
#include <cmath>

#include "thermobar/equations.h"

namespace ormic::thermobar {

double BknPressure(const GarnetSites& gt, const OpxSites& opx, double T) {
  constexpr double kR = 8.3143;  // J/mol/K
  const double xCaGt = gt.xCa;
  const double xFeGt = gt.xFe;
  const double xAlGt = gt.xAl;
  const double xCrGt = gt.xCr;
  const double xMfM1 = opx.xMfM1;
  const double xMfM2 = opx.xMfM2;
  const double xMgM1 = opx.xMgM1;
  const double xFeM1 = opx.xFeM1;
  // Na left over after Cr + 2Ti counts as jadeite (Carswell & Gibb 1987); in
  // K_D only, the M1 Mg+Fe stays on the NG85 X_Al^M1.
  const double xAlTs = (opx.al - std::abs(opx.jd)) / 2;

  const double lnKd = std::log(Cube(1 - xCaGt) * Square(xAlGt) / (xMfM1 * Square(xMfM2) * xAlTs));
  const double C1 = -kR * T * lnKd - 5510 + 88.91 * T - 19 * std::pow(T, 1.2)
                    + 3 * Square(xCaGt) * 82458 + xMgM1 * xFeM1 * (80942 - 46.7 * T)
                    - 3 * xFeGt * xCaGt * 17793 - xCaGt * xCrGt * (1.164e6 - 420.4 * T)
                    - xFeGt * xCrGt * (-1.25e6 + 565 * T);
  const double C2 = -0.832 - 8.78e-5 * (T - 298) + 3 * Square(xCaGt) * 3.305
                    - 13.45 * xCaGt * xCrGt + 10.5 * xFeGt * xCrGt;
  const double C3 = 16.6e-4;
  // The minus root (C1 < 0 for real samples); a negative radicand is NaN.
  return (-C2 - std::sqrt(Square(C2) + 4 * C3 * C1 / 1000)) / (2 * C3);
}

}  // namespace ormic::thermobar
