// SPDX-License-Identifier: GPL-3.0-or-later
// The three equilibria of the spinel assemblage:
//   1  2 mt + 3 fs = 6 fa + O2
//   2  2 mt + 3 en = 3 fa + 3 fo + O2
//   3  2 mt + 3 en + 6 hc = 6 sp + 6 fa + O2
#include "oxybar/equilibrium_common.h"
#include "numeric/extended.h"
#include "oxybar/equilibria.h"

#include <cstdint>

namespace ormic {

namespace {

struct ReactionConstants {
  Extended a, b, c, d, e;
};

constexpr ReactionConstants kReactions[3] = {
    {172.28_ext, 763, 0.0030957_ext, 1.5013_ext, 0.30644_ext},
    {169.8_ext, 639, 0.0041382_ext, 1.649_ext, 0.083798_ext},
    {143.15_ext, 414, 0.013081_ext, 1.2801_ext, 0.10818_ext},
};

// Position of H1 in `inputs`.
constexpr int kH1 = 47;

// The terms of the equilibria that do not depend on the shares, for one
// temperature, pressure and set of H values. The derivatives evaluate the
// equilibria again for every perturbed mineral input at the same conditions,
// so the last ones are kept (per thread): the same operations on the same
// values, the same bits, about a fifth of the extended arithmetic. The
// divisor depends on the temperature alone (the H values change more often),
// and the old method's value is made only for that method.
struct FixedTerms {
  ConditionsKey<3> conditions;
  Extended partial[3];  // numerator up to the shares
  ExtendedDivisor divisor;
  std::uint64_t divisorTemperature = 0;  // bits of its temperature
  bool divisorValid = false;
  Extended oldPartial;  // the old method's value up to the shares
  bool oldValid = false;
};

const FixedTerms& FixedTermsFor(const CalcState& st) {
  thread_local FixedTerms cache;
  if (!cache.conditions.Same(st, kH1)) {
    const Extended t = st.sample.temperature;
    const Extended p = st.sample.pressure;
    for (int k = 1; k <= 3; ++k) {
      const ReactionConstants& r = kReactions[k - 1];
      const Extended h = st.inputs[kH1 + k - 1];
      cache.partial[k - 1] = r.a * t + h + r.b * p - r.c * (t * t) - r.d * (p * p) + r.e * p * t;
    }
    const auto temperatureBits = __builtin_bit_cast(std::uint64_t, st.sample.temperature);
    if (!cache.divisorValid || cache.divisorTemperature != temperatureBits) {
      cache.divisor = ExtendedDivisor(8.3143_ext * t * kLn10);
      cache.divisorTemperature = temperatureBits;
      cache.divisorValid = true;
    }
    cache.oldValid = false;
  }
  if (st.useOldMethod && !cache.oldValid) {
    const Extended t = st.sample.temperature;
    const Extended p = st.sample.pressure;
    // Bryndzia & Wood 1990.
    cache.oldPartial = -25017.0_ext / t + 8.561_ext + 95 * p / t + 220.0_ext / t + 0.35_ext -
                       36.9_ext * p / t;
    cache.oldValid = true;
  }
  return cache;
}

void LogFO2FromShares(const CalcState& st, const MineralState& m, Vec1<double, 4>& out) {
  const FixedTerms& fixed = FixedTermsFor(st);
  double sigma[4];
  for (int k = 1; k <= 3; ++k) {
    sigma[k] = m.olShare[k] + m.opxShare[k] + m.spinelShare[k];
  }
  for (int k = 1; k <= 3; ++k) {
    out[k] = fixed.divisor.DivideDifference(fixed.partial[k - 1], sigma[k]);
  }
  if (st.useOldMethod) {
    const Extended value = fixed.oldPartial - fixed.divisor.Divide(sigma[1]);
    out[1] = static_cast<double>(value);
  }
}

int SpinelPhaseOfInput(int j) {
  if (j <= 11) return 1;
  if (j <= 22) return 2;
  if (j <= 33) return 3;
  if (j <= 39) return 1;
  if (j <= 45) return 2;
  if (j == 46) return 3;
  return 0;
}

}  // namespace

double FmqBufferBrenmar(const CalcState& st) {
  if (!st.useOldMethod) return FmqBuffer(st.sample.pressure, st.sample.temperature);
  const Extended t = st.sample.temperature;
  const Extended p = st.sample.pressure;
  return static_cast<double>(-25017.0_ext / t + 8.561_ext + 95 * p / t);
}

void EvaluateEquilibriaBrenmar(CalcState& st, Vec1<double, 4>& out) {
  EvaluateStored(st, RunMineralModelBrenmar, out, LogFO2FromShares);
}

void EquilibriumDerivativesBrenmar(CalcState& st) {
  EquilibriumDerivatives(st, RunMineralModelBrenmar, kBrenmarCapacity, 3,
                         SpinelPhaseOfInput, LogFO2FromShares);
}

}  // namespace ormic
