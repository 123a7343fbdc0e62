// SPDX-License-Identifier: GPL-3.0-or-later
// The engine of every assemblage: a phase's model run on a mineral state with
// the phase's parameters and the method's form of the model, the phases'
// shares of the equilibria's activity terms, log fO2 of the equilibria from
// the stored analyses, their derivatives against the inputs, and the FMQ
// buffers.
#pragma once

#include "numeric/extended.h"
#include "state/calc_state.h"

namespace ormic {

inline constexpr Extended kLn10 = kExtendedLn10;

// log fO2 of fayalite-magnetite-quartz (P in kbar, T in K).
double FmqBuffer(double pressure, double temperature);
// The buffer of Bryndzia & Wood 1990.
double FmqBufferBryndziaWood(double pressure, double temperature);

// First position of the stored analysis of a phase in `inputs`, or 0 for a
// phase that has none.
inline int StoredAnalysisStart(const CalcState& st, int phaseCode) {
  return (phaseCode >= 1 && phaseCode <= st.assemblage->storedPhases)
             ? (phaseCode - 1) * kOxideCount + 1
             : 0;
}

// What the model of a phase reads in this state.
ModelInput ModelInputFor(const CalcState& st, int phaseCode);

// Runs the model of the phase code on `m` (any other code runs nothing);
// RunPhaseModel also works out the phase's shares of the equilibria.
void RunLineModel(const CalcState& st, MineralState& m, int phaseCode);
void RunPhaseModel(const CalcState& st, MineralState& m, int phaseCode);

// Re-runs the models of the sample's mineral lines on the stored analyses and
// writes log fO2 of every equilibrium of the method into out[1..] (NaN for a
// reaction it has no expression for).
void EvaluateEquilibria(CalcState& st, Vec1<double, kMaxReactions>& out);

// jacLogFO2: derivatives of st.results.logFO2 against the varied inputs. Each
// perturbed evaluation re-runs only the model that reads the perturbed input;
// the other phases' shares are those the base evaluation left, which a re-run
// would reproduce bit for bit.
void EquilibriumDerivatives(CalcState& st);

}  // namespace ormic
