// SPDX-License-Identifier: GPL-3.0-or-later
// NG85-T98: NG85 with the Ti-corrected Mg-Tschermak of Taylor (1998) N. Jb. Miner. Abh. 172, 381-408.
#include "thermobar/equations.h"

namespace ormic::thermobar {

// Taylor does not say which uses of X_Al^M1 it replaces; taken in K and in
// the denominator, with X_MF^M1 still on the NG85 X_Al^M1.
double Ng85T98Pressure(const GarnetSites& gt, const OpxSites& opx, double T) {
  const double xMgTs = (opx.al - opx.cr + opx.ti + opx.na) / 2;
  return Ng85PressureWithMgTs(gt, opx, xMgTs, T);
}

}  // namespace ormic::thermobar
