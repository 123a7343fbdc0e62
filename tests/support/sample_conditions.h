// SPDX-License-Identifier: GPL-3.0-or-later
// A calculation state set up as the pipelines set it up at the start of a
// sample: pressure, temperature in kelvin and R*T, and the stored interaction
// energies and reaction constants of the program and method.
#pragma once

#include <memory>

#include "assemblages/assemblages.h"
#include "oxybar/pipeline.h"
#include "state/calc_state.h"
#include "support/worked_analyses.h"

namespace ormic::testing_support {

inline std::unique_ptr<CalcState> StateAt(const Assemblage* program, double pressureKbar, double celsius,
                                          bool oldMethod = false) {
  auto st = std::make_unique<CalcState>(*program);
  st->useOldMethod = oldMethod;
  st->sample.pressure = pressureKbar;
  st->sample.temperature = celsius;
  SetSampleTemperature(*st);
  StoreSampleInputs(*st);
  return st;
}

inline void SetAnalysis(MineralState& m, const double (&wt)[11]) {
  for (int i = 1; i <= 11; ++i) m.analysis[i] = wt[i - 1];
}

// Stores an analysis as the stored analysis of phase code 1, 2 or 3
// (inputs 1-11, 12-22, 23-33), as the pipelines do after a line's model run.
inline void StoreInInputs(CalcState& st, int phaseCode, const double (&wt)[11]) {
  for (int i = 1; i <= 11; ++i) st.inputs[(phaseCode - 1) * 11 + i] = wt[i - 1];
}

// A sample of the worked garnet, orthopyroxene and olivine at 40 kbar and
// 1200 C, stored as after its three mineral lines (in that order).
inline std::unique_ptr<CalcState> GarnetSample(bool oldMethod) {
  auto st = StateAt(&kVantorAssemblage, 40, 1200, oldMethod);
  StoreInInputs(*st, 1, kWorkedGarnet);
  StoreInInputs(*st, 2, kWorkedOpx);
  StoreInInputs(*st, 3, kWorkedOlivine);
  for (int k = 1; k <= 3; ++k) st->sample.mineralCodes[k] = k;
  return st;
}

// A spinel given without Fe2O3 with the worked orthopyroxene and olivine at
// 15 kbar and 1050 C.
inline std::unique_ptr<CalcState> SpinelSample(bool oldMethod) {
  auto st = StateAt(&kBrenmarAssemblage, 15, 1050, oldMethod);
  StoreInInputs(*st, 1, kSpinelNoFe2O3);
  StoreInInputs(*st, 2, kWorkedOpx);
  StoreInInputs(*st, 3, kWorkedOlivine);
  for (int k = 1; k <= 3; ++k) st->sample.mineralCodes[k] = k;
  return st;
}

}  // namespace ormic::testing_support
