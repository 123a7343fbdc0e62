// SPDX-License-Identifier: GPL-3.0-or-later
// The redox equilibria of each program, the FMQ buffer, and the derivatives of
// the log fO2 values against the inputs of the calculation.
#pragma once

#include "numeric/extended.h"

#include "state/calc_state.h"

namespace ormic {

inline constexpr Extended kLn10 = kExtendedLn10;

// log fO2 of fayalite-magnetite-quartz (P in kbar, T in K).
double FmqBuffer(double pressure, double temperature);
// brenmar: the buffer of Bryndzia & Wood 1990 under the old method.
double FmqBufferBrenmar(const CalcState& st);

// Re-runs the models of the sample's mineral lines on the stored analyses and
// writes log fO2 of every equilibrium into out[1..].
void EvaluateEquilibriaVantor(CalcState& st, Vec1<double, 4>& out);
void EvaluateEquilibriaBrenmar(CalcState& st, Vec1<double, 4>& out);

// jacLogFO2: derivatives of st.results.logFO2 against the varied inputs. Each
// perturbed evaluation re-runs only the model that reads the perturbed input;
// the other phases' shares are those the base evaluation left, which a re-run
// would reproduce bit for bit.
void EquilibriumDerivativesVantor(CalcState& st);
void EquilibriumDerivativesBrenmar(CalcState& st);

}  // namespace ormic
