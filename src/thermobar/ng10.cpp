// SPDX-License-Identifier: GPL-3.0-or-later
// NG10: Nimis & Grütter (2010) Contrib. Mineral. Petrol. 159, 411-427, eq. 1 (BKCa correction).
#include "thermobar/equations.h"

namespace ormic::thermobar {

// The polynomial is in degrees Celsius.
double Ng10Corrected(double T) {
  const double t = T - 273.15;
  const double tCorrected = -628.7 + 2.0690 * t - 4.530e-4 * t * t;
  return tCorrected + 273.15;
}

}  // namespace ormic::thermobar
