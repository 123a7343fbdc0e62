// SPDX-License-Identifier: GPL-3.0-or-later
#include "oxybar/equilibria.h"

#include <cstdint>
#include <limits>

#include "stats/propagation.h"

namespace ormic {

namespace {

void LoadStoredAnalysis(const CalcState& st, MineralState& m, int phaseCode) {
  const int start = StoredAnalysisStart(st, phaseCode);
  if (start == 0) return;
  for (int i = 1; i <= kOxideCount; ++i) m.analysis[i] = st.inputs[start + i - 1];
}

// Each phase's share of every equilibrium: its terms coefficient * R*T * ln a
// in the reaction's order, after its constant term. A phase that takes part
// in no equilibrium keeps its shares.
void ComputeShares(const CalcState& st, MineralState& m, int phaseCode) {
  if (st.assemblage->shares != nullptr) {
    st.assemblage->shares(st.sample.rt, st.sample.reactionConstants.data(), m, phaseCode);
    return;
  }
  const PhaseShareTerms& p = st.shareTerms[phaseCode];
  if (!p.takesPart) return;
  auto& share = m.share[phaseCode];
  const int reactions = st.assemblage->ReactionCount();
  for (int k = 1; k <= reactions; ++k) {
    if (!p.hasTerm[static_cast<std::size_t>(k)]) share[k] = 0;
  }
  const double rt = st.sample.rt;
  for (int i = 0; i < p.count; ++i) {
    const ShareTerm& t = p.terms[static_cast<std::size_t>(i)];
    double x;
    if (t.slot == 0) {
      x = t.coefficient * st.sample.reactionConstants[t.reaction];
    } else {
      const double lnA = m.lnIdeal[t.slot] + m.lnGamma[t.slot];
      x = t.coefficient * rt * lnA;
    }
    share[t.reaction] = t.first ? x : share[t.reaction] + x;
  }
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
  std::uint64_t temperature = 0;
  std::uint64_t pressure = 0;
  int hCount = 0;
  int hInput[kMaxReactions] = {};  // positions of the method's H values
  std::uint64_t h[kMaxReactions] = {};
  // By reaction: 0 none, else the form's value + 1.
  int form[kMaxReactions] = {};
  Extended partial[kMaxReactions];  // numerator up to the shares
  ExtendedDivisor divisor[kMaxReactions];
  const Method* divisorMethod = nullptr;
  std::uint64_t divisorTemperature = 0;  // bits of their temperature
};

std::uint64_t Bits(double x) { return __builtin_bit_cast(std::uint64_t, x); }

const FixedTerms& FixedTermsFor(const CalcState& st) {
  thread_local FixedTerms cache;
  const Method& method = st.method();
  const std::uint64_t tBits = Bits(st.sample.temperature);
  const std::uint64_t pBits = Bits(st.sample.pressure);
  if (cache.method == &method && cache.temperature == tBits && cache.pressure == pBits) {
    bool same = true;
    for (int i = 0; i < cache.hCount; ++i) same = same && Bits(st.inputs[cache.hInput[i]]) == cache.h[i];
    if (same) return cache;
  }

  const int n = st.assemblage->ReactionCount();
  const Extended t = st.sample.temperature;
  const Extended p = st.sample.pressure;
  cache.hCount = 0;
  for (int k = 1; k <= n; ++k) {
    const Equilibrium* e = method.equilibria[static_cast<std::size_t>(k - 1)];
    cache.form[k - 1] = e == nullptr ? 0 : static_cast<int>(e->form) + 1;
    if (e == nullptr) continue;
    const double h = e->hInput > 0 ? st.inputs[e->hInput] : 0;
    if (e->hInput > 0) {
      cache.hInput[cache.hCount] = e->hInput;
      cache.h[cache.hCount++] = Bits(h);
    }
    cache.partial[k - 1] = e->numerator(e->constants, t, p, Extended(h));
  }
  if (cache.divisorMethod != &method || cache.divisorTemperature != tBits) {
    for (int k = 1; k <= n; ++k) {
      const Equilibrium* e = method.equilibria[static_cast<std::size_t>(k - 1)];
      if (e != nullptr) cache.divisor[k - 1] = ExtendedDivisor(e->o2 * 8.3143_ext * t * kLn10);
    }
    cache.divisorMethod = &method;
    cache.divisorTemperature = tBits;
  }
  cache.method = &method;
  cache.temperature = tBits;
  cache.pressure = pBits;
  return cache;
}

void LogFO2FromShares(const CalcState& st, const MineralState& m,
                      Vec1<double, kMaxReactions>& out) {
  const FixedTerms& fixed = FixedTermsFor(st);
  const Assemblage& a = *st.assemblage;
  // The activity terms: the phases' shares added in the assemblage's order,
  // for every reaction slot at once (those beyond its reactions are unused).
  const auto& order = a.shareOrder;
  double sigma[kMaxReactions];
  for (int k = 0; k < kMaxReactions; ++k) sigma[k] = m.share[order[0]][k + 1];
  for (std::size_t i = 1; i < order.size() && order[i] != 0; ++i) {
    const auto& share = m.share[order[i]];
    for (int k = 0; k < kMaxReactions; ++k) sigma[k] = sigma[k] + share[k + 1];
  }
  const int reactions = a.ReactionCount();
  for (int k = 1; k <= reactions; ++k) {
    switch (fixed.form[k - 1]) {
      case 0:
        out[k] = std::numeric_limits<double>::quiet_NaN();
        break;
      case static_cast<int>(EquilibriumForm::kQuotient) + 1:
        out[k] = fixed.divisor[k - 1].DivideDifference(fixed.partial[k - 1], sigma[k - 1]);
        break;
      default:
        out[k] = static_cast<double>(fixed.partial[k - 1] - fixed.divisor[k - 1].Divide(sigma[k - 1]));
        break;
    }
  }
}

}  // namespace

namespace {

inline ModelInput InputOf(const CalcState& st, const Phase& phase, int phaseCode) {
  ModelInput in;
  in.temperature = st.sample.temperature;
  in.pressure = st.sample.pressure;
  in.rt = st.sample.rt;
  const int first = st.firstParameter[phaseCode];
  in.w = first > 0 ? st.inputs.data() + (first - 1) : nullptr;
  in.variant = st.method().variants[static_cast<std::size_t>(phaseCode)];
  in.ferric = phase.ferric;
  return in;
}

}  // namespace

ModelInput ModelInputFor(const CalcState& st, int phaseCode) {
  return InputOf(st, *st.assemblage->PhaseOf(phaseCode), phaseCode);
}

void RunLineModel(const CalcState& st, MineralState& m, int phaseCode) {
  const Phase* phase = st.assemblage->PhaseOf(phaseCode);
  if (phase == nullptr || phase->model == nullptr) return;  // every output keeps its value
  phase->model(InputOf(st, *phase, phaseCode), m);
}

void RunPhaseModel(const CalcState& st, MineralState& m, int phaseCode) {
  const Phase* phase = st.assemblage->PhaseOf(phaseCode);
  if (phase == nullptr || phase->model == nullptr) return;
  phase->model(InputOf(st, *phase, phaseCode), m);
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
                       const int code = st.inputPhase[j];
                       if (code != 0 && present[code]) {
                         LoadStoredAnalysis(st, work, code);
                         RunPhaseModel(st, work, code);
                       }
                       LogFO2FromShares(st, work, y4);
                       for (int k = 1; k <= m; ++k) y[k] = y4[k];
                     });
}

}  // namespace ormic
