// SPDX-License-Identifier: GPL-3.0-or-later
// What the equilibria of both programs share: the stored analysis of a phase
// in `inputs`, the literal evaluation that re-runs every mineral line's model,
// and the per-input derivatives that re-run only the model an input feeds.
#pragma once

#include <cstdint>

#include "chem/oxides.h"
#include "models/models.h"
#include "state/calc_state.h"
#include "stats/propagation.h"

namespace ormic {

// First position of the stored analysis of phase code 1, 2 or 3 in `inputs`,
// or 0 for any other code.
inline int StoredAnalysisStart(int phaseCode) {
  return (phaseCode >= 1 && phaseCode <= 3) ? (phaseCode - 1) * kOxideCount + 1 : 0;
}

inline void LoadStoredAnalysis(const CalcState& st, MineralState& m, int phaseCode) {
  const int start = StoredAnalysisStart(phaseCode);
  if (start == 0) return;
  for (int i = 1; i <= kOxideCount; ++i) m.analysis[i] = st.inputs[start + i - 1];
}

// The conditions that an equilibrium's terms without the shares depend on:
// temperature, pressure and the reactions' H values, and whether they are
// the ones of the terms kept. Compared bit for bit (a NaN is the same NaN).
template <int kHCount>
class ConditionsKey {
 public:
  // True when the conditions of `st` (H values from `inputs[firstH]` on) are
  // the kept ones; otherwise they are kept from now on and false returned.
  bool Same(const CalcState& st, int firstH) {
    std::uint64_t now[2 + kHCount];
    now[0] = __builtin_bit_cast(std::uint64_t, st.sample.temperature);
    now[1] = __builtin_bit_cast(std::uint64_t, st.sample.pressure);
    for (int k = 0; k < kHCount; ++k) now[2 + k] = __builtin_bit_cast(std::uint64_t, st.inputs[firstH + k]);
    bool same = valid_;
    for (int i = 0; i < 2 + kHCount; ++i) same = same && now[i] == bits_[i];
    if (same) return true;
    for (int i = 0; i < 2 + kHCount; ++i) bits_[i] = now[i];
    valid_ = true;
    return false;
  }

 private:
  std::uint64_t bits_[2 + kHCount] = {};
  bool valid_ = false;
};

// Runs the model of each of the sample's mineral lines, in input order, on its
// stored analysis (a code without a stored analysis runs on whatever the
// working analysis holds), then computes log fO2 from the phases' shares.
template <class LogFO2>
void EvaluateStored(CalcState& st, ModelRunner run, Vec1<double, 4>& out, LogFO2 logFO2) {
  for (int k = 1; k <= 3; ++k) {
    st.line.phaseCode = st.sample.mineralCodes[k];
    LoadStoredAnalysis(st, st.line.mineral, st.line.phaseCode);
    run(st, st.line.mineral, st.line.phaseCode);
  }
  logFO2(st, st.line.mineral, out);
}

// Derivatives of st.results.logFO2 against the first n inputs. `phaseOfInput(j)` is the
// phase code whose model reads input j (0: no model reads it).
template <class PhaseOfInput, class LogFO2>
void EquilibriumDerivatives(CalcState& st, ModelRunner run, int n, int m,
                            PhaseOfInput phaseOfInput, LogFO2 logFO2) {
  bool present[4] = {false, false, false, false};
  for (int k = 1; k <= 3; ++k) {
    const int code = st.sample.mineralCodes[k];
    if (code >= 1 && code <= 3) present[code] = true;
  }
  const MineralState base = st.line.mineral;
  MineralState work = base;
  Vec1<double, 4> y4;
  ForwardDerivatives(st.inputs, st.results.logFO2, st.work.varyInput, st.work.varyLogFO2, n, m,
                     st.work.jacLogFO2, [&](int j, double* y) {
                       work.garnetShare = base.garnetShare;
                       work.spinelShare = base.spinelShare;
                       work.opxShare = base.opxShare;
                       work.olShare = base.olShare;
                       const int code = phaseOfInput(j);
                       if (code != 0 && present[code]) {
                         LoadStoredAnalysis(st, work, code);
                         run(st, work, code);
                       }
                       logFO2(st, work, y4);
                       for (int k = 1; k <= m; ++k) y[k] = y4[k];
                     });
}

}  // namespace ormic
