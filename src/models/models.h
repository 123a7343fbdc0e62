// SPDX-License-Identifier: GPL-3.0-or-later
// The activity-composition models and the dispatcher of each program. Every
// model reads its parameters from the calculation state (rt, the stored
// interaction energies in `inputs`, the method switch) and writes its results
// into the mineral state it is given.
#pragma once

#include "state/calc_state.h"

namespace ormic {

// Phase codes of each program.
inline constexpr int kGarnetCode = 1;
inline constexpr int kSpinelCode = 1;
inline constexpr int kOpxCode = 2;
inline constexpr int kOlivineCode = 3;
inline constexpr int kCpxCode = 4;

using ModelRunner = void (*)(const CalcState& st, MineralState& m, int phaseCode);

void GarnetModel(const CalcState& st, MineralState& m);        // vantor
void ClinopyroxeneModel(const CalcState& st, MineralState& m); // vantor
void SpinelModel(const CalcState& st, MineralState& m);        // brenmar
void OpxModel(const CalcState& st, MineralState& m);           // both
void OlivineModel(const CalcState& st, MineralState& m);       // both

// Runs the model of the phase code; any other code runs nothing.
void RunMineralModelVantor(const CalcState& st, MineralState& m, int phaseCode);
void RunMineralModelBrenmar(const CalcState& st, MineralState& m, int phaseCode);

}  // namespace ormic
