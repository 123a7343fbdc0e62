// SPDX-License-Identifier: GPL-3.0-or-later
// One mineral line as a model sees it: what the model reads (the analysis,
// the conditions and its own parameters) and what it writes (cations, the
// end-members' activities).
#pragma once

#include <string_view>

#include "numeric/fixed_array.h"

namespace ormic {

inline constexpr int kOxideCount = 11;

// Largest number of phases of an assemblage (phase codes 1..4) and of
// redox equilibria (R1..R4).
inline constexpr int kMaxPhases = 4;
inline constexpr int kMaxReactions = 4;

// No model uses more than six end-member slots, and the report prints at most
// 11, so the per-end-member arrays hold 11.
inline constexpr int kMaxSlots = 11;

// How an analysis given without Fe2O3 gets its Fe3+ by charge balance, when
// its cations exceed the ideal number.
enum class FerricRule {
  kNone,
  // The scaling is raised so that Fe3+/(Fe3+ + Fe2+) never exceeds the limit,
  // and that scaling is kept.
  kBoundedScaling,
  // Stoichiometric scaling; past the limit the whole formula is recalculated
  // from an analysis with Fe3+/total Fe set to the limit.
  kRecalculateAtLimit,
};

struct FerricIron {
  FerricRule rule = FerricRule::kNone;
  double limit = 0;  // largest Fe3+/total Fe
};

// What a model reads besides the analysis: the conditions, its own
// interaction parameters (from `inputs`, so that the propagation can vary
// them) and the form of the model the method asks for.
struct ModelInput {
  double temperature = 0;  // K
  double pressure = 0;     // kbar
  double rt = 0;           // R*T, J/mol
  const double* w = nullptr;  // the phase's parameters, w[0] the first
  int variant = 0;            // 0: the current method's form of the model
  FerricIron ferric;
};

struct MineralState {
  Vec1<double, kOxideCount> analysis;  // wt %, oxide order
  Vec1<double, kOxideCount> cations;   // per formula unit, oxide order
  double analysisTotal = 0;
  double cationTotal = 0;
  int oxygenBasis = 0;
  int safeLnSites = 0;
  int endMemberCount = 0;
  Vec1<std::string_view, kMaxSlots> endMemberNames;
  Vec1<double, kMaxSlots> lnIdeal;  // ln of the ideal-mixing activity
  Vec1<double, kMaxSlots> lnGamma;  // ln of the activity coefficient
  // Each phase's share of the activity term of every equilibrium, J/mol, by
  // phase code: share[code][k] for equilibrium k.
  Vec1<Vec1<double, kMaxReactions>, kMaxPhases> share;
};

using MineralModel = void (*)(const ModelInput& in, MineralState& m);

}  // namespace ormic
