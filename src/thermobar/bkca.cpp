// SPDX-License-Identifier: GPL-3.0-or-later
// BKCa: Brey & Köhler (1990) J. Petrol. 31, 1353-1378, eq. 10 (Ca in opx).
#include <cmath>

#include "thermobar/equations.h"

namespace ormic::thermobar {

// Ca pfu on 6 O, not a mole fraction. Assumes opx saturated in Ca (with cpx);
// without cpx the result is a minimum.
double BkcaTemperature(double caOpx, double P) {
  return (6425 + 26.4 * P) / (1.843 - std::log(caOpx));
}

}  // namespace ormic::thermobar
