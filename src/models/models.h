// SPDX-License-Identifier: GPL-3.0-or-later
// The activity-composition models. A model reads the analysis of the mineral
// state it is given, the conditions and its own parameters (ModelInput), and
// writes the cations and the end-members' ideal log activities and log
// activity coefficients into that state. The equilibria's activity terms
// follow from those and the reactions' coefficients (oxybar/equilibria.h).
#pragma once

#include "state/mineral_state.h"

namespace ormic {

// End-member slots of each model, as the reactions name them.
namespace garnet {
enum Slot : int { py = 1, gr, alm, uv, sk, sp };
// Parameters: the 15 interaction terms of the garnet program's inputs 34-48,
// which garnet.cpp combines into the W of the six end-members.
inline constexpr int kParameterCount = 15;
}  // namespace garnet

namespace opx {
enum Slot : int { fs = 1, en, mgts, caM2 };
// W of fs-en, fs-mgts, fs-CaM2, en-mgts, en-CaM2, mgts-CaM2.
inline constexpr int kParameterCount = 6;
// Forms of the model: ideal activities of the 2016 method (with the square
// roots of the tetrahedral sites), site products (Gudmundsson & Wood 1995),
// and site products of an ideal solution (Bryndzia & Wood 1990).
enum Variant : int { kSquareRootSites = 0, kSiteProducts = 1, kIdealSiteProducts = 2 };
}  // namespace opx

namespace olivine {
enum Slot : int { fa = 1, fo };
// W of fo-fa.
inline constexpr int kParameterCount = 1;
// Bryndzia & Wood 1990: W(fo-fa) of their own and the fayalite activity from
// the bulk Fe number.
enum Variant : int { kRegularSolution = 0, kBryndziaWood = 1 };
}  // namespace olivine

namespace spinel {
enum Slot : int { sp = 1, hc, mt, mc };
// W of sp-hc, sp-mt, sp-mc, hc-mt, hc-mc, mt-mc.
inline constexpr int kParameterCount = 6;
// Bryndzia & Wood 1990: the magnetite activity coefficient of their
// empirical expression.
enum Variant : int { kSymmetric = 0, kBryndziaWood = 1 };
}  // namespace spinel

void GarnetModel(const ModelInput& in, MineralState& m);
void OpxModel(const ModelInput& in, MineralState& m);
void OlivineModel(const ModelInput& in, MineralState& m);
void SpinelModel(const ModelInput& in, MineralState& m);
// Takes no part in the equilibria; its formula and activities are reported.
void ClinopyroxeneModel(const ModelInput& in, MineralState& m);

}  // namespace ormic
