// SPDX-License-Identifier: GPL-3.0-or-later
// The four equilibria of the garnet assemblage between skiagite, pyrope and
// almandine (garnet), enstatite and ferrosilite (orthopyroxene) and fayalite
// and forsterite (olivine):
//   R1  2ski = 4fa + fs + O2
//   R2  2ski + fo = 5fa + en + O2
//   R3  6ski + 2py = 2alm + 12fa + 3en + 3O2
//   R4  2py + 2andr + 2fs = 2gr + 4fa + 3en + O2
#include "oxybar/equilibrium_common.h"
#include "state/extended.h"
#include "oxybar/equilibria.h"

namespace ormic {

namespace {

struct ReactionConstants {
  Extended a, b, c, d, e;
  int n;  // O2 per reaction
};

constexpr ReactionConstants kReactions[4] = {
    {163.36_ext, 858, 0.0075577_ext, 2.3764_ext, 0.020898_ext, 1},
    {164.59_ext, 829, 0.0076931_ext, 2.038_ext, 0.11299_ext, 1},
    {462.79_ext, 2141, 0.0252302_ext, 5.1024_ext, 0.42632_ext, 3},
    {141.02_ext, 320, 0.0081706_ext, 1.2421_ext, 0.35412_ext, 1},
};

// Position of H1 in `inputs`.
constexpr int kH1 = 56;

void LogFO2FromShares(const CalcState& st, const MineralState& m, Vec1<double, 4>& out) {
  const Extended t = st.temperature;
  const Extended p = st.pressure;
  double sigma[5];
  for (int k = 1; k <= 4; ++k) {
    sigma[k] = m.opxShare[k] + m.olShare[k] + m.garnetShare[k];
  }
  for (int k = 1; k <= 4; ++k) {
    const ReactionConstants& r = kReactions[k - 1];
    const Extended h = st.inputs[kH1 + k - 1];
    const Extended numerator = r.a * t + h + r.c * (t * t) + r.d * (p * p) +
                                  r.e * p * t - r.b * p - sigma[k];
    const Extended divisor = r.n * 8.3143_ext * t * kLn10;
    out[k] = static_cast<double>(numerator / divisor);
  }
  // Gudmundsson & Wood 1995.
  if (st.useOldMethod) {
    const Extended h = st.inputs[kH1];
    const Extended numerator = 187.4_ext * t + h - 861 * p - sigma[1];
    out[1] = static_cast<double>(numerator / (8.3143_ext * t * kLn10));
  }
}

// Phase code whose model reads input j.
int GarnetPhaseOfInput(int j) {
  if (j <= 11) return 1;
  if (j <= 22) return 2;
  if (j <= 33) return 3;
  if (j <= 48) return 1;
  if (j <= 54) return 2;
  if (j == 55) return 3;
  return 0;
}

}  // namespace

void EvaluateEquilibriaVantor(CalcState& st, Vec1<double, 4>& out) {
  EvaluateStored(st, RunMineralModelVantor, out, LogFO2FromShares);
}

void EquilibriumDerivativesVantor(CalcState& st) {
  EquilibriumDerivatives(st, RunMineralModelVantor, kVantorCapacity, 4,
                         GarnetPhaseOfInput, LogFO2FromShares);
}

}  // namespace ormic
