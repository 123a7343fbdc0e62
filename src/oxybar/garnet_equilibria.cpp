// SPDX-License-Identifier: GPL-3.0-or-later
// The four equilibria of the garnet assemblage between skiagite, pyrope and
// almandine (garnet), enstatite and ferrosilite (orthopyroxene) and fayalite
// and forsterite (olivine):
//   R1  2ski = 4fa + fs + O2
//   R2  2ski + fo = 5fa + en + O2
//   R3  6ski + 2py = 2alm + 12fa + 3en + 3O2
//   R4  2py + 2andr + 2fs = 2gr + 4fa + 3en + O2
#include "oxybar/equilibrium_common.h"
#include "oxybar/equilibria.h"

namespace ormic {

namespace {

struct ReactionConstants {
  long double a, b, c, d, e;
  int n;  // O2 per reaction
};

constexpr ReactionConstants kReactions[4] = {
    {163.36L, 858, 0.0075577L, 2.3764L, 0.020898L, 1},
    {164.59L, 829, 0.0076931L, 2.038L, 0.11299L, 1},
    {462.79L, 2141, 0.0252302L, 5.1024L, 0.42632L, 3},
    {141.02L, 320, 0.0081706L, 1.2421L, 0.35412L, 1},
};

// Position of H1 in `inputs`.
constexpr int kH1 = 56;

void LogFO2FromShares(const CalcState& st, const MineralState& m, Vec1<double, 4>& out) {
  const long double t = st.temperature;
  const long double p = st.pressure;
  double sigma[5];
  for (int k = 1; k <= 4; ++k) {
    sigma[k] = m.opxShare[k] + m.olShare[k] + m.garnetShare[k];
  }
  for (int k = 1; k <= 4; ++k) {
    const ReactionConstants& r = kReactions[k - 1];
    const long double h = st.inputs[kH1 + k - 1];
    const long double numerator = r.a * t + h + r.c * (t * t) + r.d * (p * p) +
                                  r.e * p * t - r.b * p - sigma[k];
    const long double divisor = r.n * 8.3143L * t * kLn10;
    out[k] = static_cast<double>(numerator / divisor);
  }
  // Gudmundsson & Wood 1995.
  if (st.useOldMethod) {
    const long double h = st.inputs[kH1];
    const long double numerator = 187.4L * t + h - 861 * p - sigma[1];
    out[1] = static_cast<double>(numerator / (8.3143L * t * kLn10));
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
