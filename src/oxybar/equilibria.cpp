// SPDX-License-Identifier: GPL-3.0-or-later
#include "oxybar/equilibria.h"

#include <cstdint>
#include <limits>

#include "stats/propagation.h"

namespace ormic {

namespace {

// The phase code whose model reads input j (0: no model reads it).
int PhaseOfInput(const CalcState& st, int j) {
  const Assemblage& a = *st.assemblage;
  const int stored = a.storedPhases * kOxideCount;
  if (j <= stored) return (j - 1) / kOxideCount + 1;
  return a.parameters[static_cast<std::size_t>(j - stored - 1)].phase;
}

void LoadStoredAnalysis(const CalcState& st, MineralState& m, int phaseCode) {
  const int start = StoredAnalysisStart(st, phaseCode);
  if (start == 0) return;
  for (int i = 1; i <= kOxideCount; ++i) m.analysis[i] = st.inputs[start + i - 1];
}

// Each phase's share of every equilibrium: its terms coefficient * R*T * ln a
// in the reaction's order, after its constant term. A phase that takes part
// in no equilibrium keeps its shares.
void ComputeShares(const CalcState& st, MineralState& m, int phaseCode) {
  const Assemblage& a = *st.assemblage;
  const double rt = st.sample.rt;
  bool takesPart = false;
  double shares[kMaxReactions + 1] = {};
  for (int k = 1; k <= a.ReactionCount(); ++k) {
    const Reaction& r = a.reactions[static_cast<std::size_t>(k - 1)];
    bool any = false;
    double s = 0;
    if (r.constant.phase == phaseCode && r.constant.value != nullptr) {
      s = r.constant.coefficient * st.sample.reactionConstants[k];
      any = true;
    }
    for (int t = 0; t < r.termCount; ++t) {
      const ActivityTerm& term = r.terms[static_cast<std::size_t>(t)];
      if (term.phase != phaseCode) continue;
      const double lnA = m.lnIdeal[term.slot] + m.lnGamma[term.slot];
      const double x = term.coefficient * rt * lnA;
      s = any ? s + x : x;
      any = true;
    }
    shares[k] = s;
    takesPart = takesPart || any;
  }
  if (!takesPart) return;
  for (int k = 1; k <= a.ReactionCount(); ++k) m.share[phaseCode][k] = shares[k];
}

// The terms of the equilibria that do not depend on the shares, for one
// method, temperature, pressure and set of H values. The derivatives evaluate
// the equilibria again for every perturbed mineral input at the same
// conditions, so the last ones are kept (per thread): the same operations on
// the same values, the same bits, about a fifth of the extended arithmetic.
// The divisors depend on the temperature alone (the H values change more
// often). Conditions are compared bit for bit (a NaN is the same NaN).
struct FixedTerms {
  const Method* method = nullptr;
  std::uint64_t bits[2 + kMaxReactions] = {};
  Extended partial[kMaxReactions];  // numerator up to the shares
  ExtendedDivisor divisor[kMaxReactions];
  const Method* divisorMethod = nullptr;
  std::uint64_t divisorTemperature = 0;  // bits of their temperature
};

std::uint64_t Bits(double x) { return __builtin_bit_cast(std::uint64_t, x); }

double HOf(const CalcState& st, const Equilibrium& e) {
  return e.hInput > 0 ? st.inputs[e.hInput] : 0;
}

const FixedTerms& FixedTermsFor(const CalcState& st) {
  thread_local FixedTerms cache;
  const Method& method = st.method();
  const int n = st.assemblage->ReactionCount();
  std::uint64_t now[2 + kMaxReactions] = {Bits(st.sample.temperature), Bits(st.sample.pressure)};
  for (int k = 1; k <= n; ++k) {
    const Equilibrium* e = method.equilibria[static_cast<std::size_t>(k - 1)];
    if (e != nullptr) now[1 + k] = Bits(HOf(st, *e));
  }
  bool same = cache.method == &method;
  for (int i = 0; i < 2 + n; ++i) same = same && now[i] == cache.bits[i];
  if (same) return cache;

  const Extended t = st.sample.temperature;
  const Extended p = st.sample.pressure;
  for (int k = 1; k <= n; ++k) {
    const Equilibrium* e = method.equilibria[static_cast<std::size_t>(k - 1)];
    if (e == nullptr) continue;
    const Extended h = HOf(st, *e);
    cache.partial[k - 1] = e->numerator(e->constants, t, p, h);
  }
  if (cache.divisorMethod != &method || cache.divisorTemperature != now[0]) {
    for (int k = 1; k <= n; ++k) {
      const Equilibrium* e = method.equilibria[static_cast<std::size_t>(k - 1)];
      if (e != nullptr) cache.divisor[k - 1] = ExtendedDivisor(e->o2 * 8.3143_ext * t * kLn10);
    }
    cache.divisorMethod = &method;
    cache.divisorTemperature = now[0];
  }
  cache.method = &method;
  for (int i = 0; i < 2 + n; ++i) cache.bits[i] = now[i];
  return cache;
}

void LogFO2FromShares(const CalcState& st, const MineralState& m,
                      Vec1<double, kMaxReactions>& out) {
  const FixedTerms& fixed = FixedTermsFor(st);
  const Assemblage& a = *st.assemblage;
  const Method& method = st.method();
  for (int k = 1; k <= a.ReactionCount(); ++k) {
    const Equilibrium* e = method.equilibria[static_cast<std::size_t>(k - 1)];
    if (e == nullptr) {
      out[k] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    double sigma = m.share[a.shareOrder[0]][k];
    for (std::size_t i = 1; i < a.shareOrder.size() && a.shareOrder[i] != 0; ++i) {
      sigma = sigma + m.share[a.shareOrder[i]][k];
    }
    if (e->form == EquilibriumForm::kQuotient) {
      out[k] = fixed.divisor[k - 1].DivideDifference(fixed.partial[k - 1], sigma);
    } else {
      out[k] = static_cast<double>(fixed.partial[k - 1] - fixed.divisor[k - 1].Divide(sigma));
    }
  }
}

}  // namespace

ModelInput ModelInputFor(const CalcState& st, int phaseCode) {
  ModelInput in;
  in.temperature = st.sample.temperature;
  in.pressure = st.sample.pressure;
  in.rt = st.sample.rt;
  const int first = st.firstParameter[phaseCode];
  in.w = first > 0 ? st.inputs.data() + (first - 1) : nullptr;
  in.variant = st.method().variants[static_cast<std::size_t>(phaseCode)];
  in.ferric = st.assemblage->PhaseOf(phaseCode)->ferric;
  return in;
}

void RunLineModel(const CalcState& st, MineralState& m, int phaseCode) {
  const Phase* phase = st.assemblage->PhaseOf(phaseCode);
  if (phase == nullptr || phase->model == nullptr) return;  // every output keeps its value
  phase->model(ModelInputFor(st, phaseCode), m);
}

void RunPhaseModel(const CalcState& st, MineralState& m, int phaseCode) {
  const Phase* phase = st.assemblage->PhaseOf(phaseCode);
  if (phase == nullptr || phase->model == nullptr) return;
  phase->model(ModelInputFor(st, phaseCode), m);
  ComputeShares(st, m, phaseCode);
}

// Runs the model of each of the sample's mineral lines, in input order, on its
// stored analysis (a code without a stored analysis runs on whatever the
// working analysis holds), then computes log fO2 from the phases' shares.
void EvaluateEquilibria(CalcState& st, Vec1<double, kMaxReactions>& out) {
  MineralState& m = st.line.mineral;
  for (int k = 1; k <= 3; ++k) {
    st.line.phaseCode = st.sample.mineralCodes[k];
    LoadStoredAnalysis(st, m, st.line.phaseCode);
    RunPhaseModel(st, m, st.line.phaseCode);
  }
  LogFO2FromShares(st, m, out);
}

void EquilibriumDerivatives(CalcState& st) {
  const Assemblage& a = *st.assemblage;
  bool present[kMaxPhases + 1] = {};
  for (int k = 1; k <= 3; ++k) {
    const int code = st.sample.mineralCodes[k];
    if (code >= 1 && code <= a.storedPhases) present[code] = true;
  }
  const MineralState base = st.line.mineral;
  MineralState work = base;
  Vec1<double, kMaxReactions> y4;
  const int m = a.ReactionCount();
  ForwardDerivatives(st.inputs, st.results.logFO2, st.work.varyInput, st.work.varyLogFO2,
                     st.capacity, m, st.work.jacLogFO2, [&](int j, double* y) {
                       work.share = base.share;
                       const int code = PhaseOfInput(st, j);
                       if (code != 0 && present[code]) {
                         LoadStoredAnalysis(st, work, code);
                         RunPhaseModel(st, work, code);
                       }
                       LogFO2FromShares(st, work, y4);
                       for (int k = 1; k <= m; ++k) y[k] = y4[k];
                     });
}

}  // namespace ormic
