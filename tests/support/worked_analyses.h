// SPDX-License-Identifier: GPL-3.0-or-later
// Mineral analyses (wt %, oxide order SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO
// CaO Na2O K2O) of the worked examples of the models, shared by the model,
// equilibrium and propagation tests.
#pragma once

namespace ormic::testing_support {

// Garnet, orthopyroxene and olivine of a garnet peridotite at 40 kbar, 1200 C.
inline constexpr double kWorkedGarnet[11] = {41.5, 0.3,  22.0, 2.5,  0.8, 7.5,
                                             0.35, 20.5, 5.0,  0.05, 0};
inline constexpr double kWorkedOpx[11] = {55.0, 0.1, 4.0, 0.5, 0.4, 5.6, 0.13, 33.0, 0.8, 0.1, 0};
inline constexpr double kWorkedOlivine[11] = {40.8, 0, 0, 0, 0.001, 8.9, 0.13, 49.5, 0.1, 0, 0};

// A spinel given without Fe2O3 and with more than 3 cations on 4 oxygens: its
// model estimates the ferric iron.
inline constexpr double kSpinelNoFe2O3[11] = {0.1, 0.1, 50.0, 15.0, 0, 14.0, 0.1, 20.5, 0, 0, 0};

// A spinel given without Fe2O3 whose cation total on 4 oxygens lies just
// below 3: not estimated as it stands, but a forward step of its FeO or MgO
// takes the total above 3 and starts the estimate.
inline constexpr double kSpinelNearThreeCations[11] = {0.1, 0.1,   50.0, 15.0, 0, 14.0,
                                                       0.1, 15.86, 0.3,  0,    0};

}  // namespace ormic::testing_support
