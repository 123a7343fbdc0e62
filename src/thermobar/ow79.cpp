// SPDX-License-Identifier: GPL-3.0-or-later
// OW79: O'Neill & Wood (1979) Contrib. Mineral. Petrol. 70, 59-70, eq. 26, volume term of O'Neill (1980) ibid. 72, 337.
#include <cmath>

#include "thermobar/equations.h"

namespace ormic::thermobar {

// The 1980 form: the 1979 eq. 27 has the wrong sign and misplaced brackets.
double Ow79VolumeTerm(double P, double T) {
  return -462.5 * (1.0191 + 2.87e-5 * (T - 1073)) * (P - 2.63e-4 * P * P - 29.76)
         - 262.4 * (1.0292 + 4.5e-5 * (T - 1073)) * (P - 3.9e-4 * P * P - 29.65)
         + 454 * (1.020 + 2.84e-5 * (T - 1073)) * (P - 2.36e-4 * P * P - 29.79)
         + 278.3 * (1.0234 + 2.3e-5 * (T - 1073)) * (P - 4.5e-4 * P * P - 29.6);
}

// T is on both sides through the volume term, but weakly (dRHS/dT ~ 1e-3),
// so T <- RHS(T) settles to 1e-6 K in a few steps. If it does not (a
// denominator near zero), there is no usable T.
double Ow79Temperature(const GarnetSites& gt, const OlivineSites& ol, double lnKdGtOl, double P) {
  const double xMgOl = ol.xMg;
  const double xFeOl = ol.xFe;
  const double xMgGt = gt.xMg;
  const double xFeGt = gt.xFe;
  const double xCaGt = gt.xCa;
  const double A = 902 + (xMgOl - xFeOl) * (498 + 1.51 * (P - 30)) - 98 * (xMgGt - xFeGt) + 1347 * xCaGt;
  const double denominator = lnKdGtOl + 0.357;

  constexpr int kMaxSteps = 50;
  double T = 1073;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double next = (A + Ow79VolumeTerm(P, T)) / denominator;
    if (!std::isfinite(next)) return next;
    if (std::abs(next - T) < 1e-6) return next;
    T = next;
  }
  return std::nan("");
}

}  // namespace ormic::thermobar
