// SPDX-License-Identifier: GPL-3.0-or-later
// The four equilibria of the garnet assemblage between skiagite, pyrope and
// almandine (garnet), enstatite and ferrosilite (orthopyroxene) and fayalite
// and forsterite (olivine):
//   R1  2ski = 4fa + fs + O2
//   R2  2ski + fo = 5fa + en + O2
//   R3  6ski + 2py = 2alm + 12fa + 3en + 3O2
//   R4  2py + 2andr + 2fs = 2gr + 4fa + 3en + O2
#include "oxybar/equilibrium_common.h"
#include "numeric/extended.h"
#include "oxybar/equilibria.h"

#include <cstdint>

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

// The terms of the equilibria that do not depend on the shares, for one
// temperature, pressure and set of H values. The derivatives evaluate the
// equilibria again for every perturbed mineral input at the same conditions,
// so the last ones are kept (per thread): the same operations on the same
// values, the same bits, about a fifth of the extended arithmetic. The
// divisors depend on the temperature alone (the H values change more often),
// and the old method's terms are made only for that method.
struct FixedTerms {
  ConditionsKey<4> conditions;
  Extended partial[4];  // numerator up to the shares
  ExtendedDivisor divisor[4];
  std::uint64_t divisorTemperature = 0;  // bits of their temperature
  bool divisorValid = false;
  Extended oldPartial;
  ExtendedDivisor oldDivisor;
  bool oldValid = false;
};

const FixedTerms& FixedTermsFor(const CalcState& st) {
  thread_local FixedTerms cache;
  if (!cache.conditions.Same(st, kH1)) {
    const Extended t = st.sample.temperature;
    const Extended p = st.sample.pressure;
    for (int k = 1; k <= 4; ++k) {
      const ReactionConstants& r = kReactions[k - 1];
      const Extended h = st.inputs[kH1 + k - 1];
      cache.partial[k - 1] = r.a * t + h + r.c * (t * t) + r.d * (p * p) + r.e * p * t - r.b * p;
    }
    const auto temperatureBits = __builtin_bit_cast(std::uint64_t, st.sample.temperature);
    if (!cache.divisorValid || cache.divisorTemperature != temperatureBits) {
      for (int k = 1; k <= 4; ++k) {
        cache.divisor[k - 1] = ExtendedDivisor(kReactions[k - 1].n * 8.3143_ext * t * kLn10);
      }
      cache.oldDivisor = ExtendedDivisor(8.3143_ext * t * kLn10);
      cache.divisorTemperature = temperatureBits;
      cache.divisorValid = true;
    }
    cache.oldValid = false;
  }
  if (st.useOldMethod && !cache.oldValid) {
    const Extended t = st.sample.temperature;
    const Extended p = st.sample.pressure;
    // Gudmundsson & Wood 1995.
    const Extended h = st.inputs[kH1];
    cache.oldPartial = 187.4_ext * t + h - 861 * p;
    cache.oldValid = true;
  }
  return cache;
}

void LogFO2FromShares(const CalcState& st, const MineralState& m, Vec1<double, 4>& out) {
  const FixedTerms& fixed = FixedTermsFor(st);
  double sigma[5];
  for (int k = 1; k <= 4; ++k) {
    sigma[k] = m.opxShare[k] + m.olShare[k] + m.garnetShare[k];
  }
  for (int k = 1; k <= 4; ++k) {
    out[k] = fixed.divisor[k - 1].DivideDifference(fixed.partial[k - 1], sigma[k]);
  }
  if (st.useOldMethod) {
    out[1] = fixed.oldDivisor.DivideDifference(fixed.oldPartial, sigma[1]);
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
