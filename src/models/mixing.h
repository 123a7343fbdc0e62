// SPDX-License-Identifier: GPL-3.0-or-later
// Building blocks of every activity-composition model: a floored logarithm,
// site allocation of cations from a pool, and the excess term of the
// asymmetric formalism.
#pragma once

#include "state/calc_state.h"

namespace ormic {

// Largest number of end-members any model mixes.
inline constexpr int kMaxEndMembers = 6;

// Per-call mixing input: W (J/mol, upper triangle i < j), size parameters and
// end-member proportions, all indexed from 1.
struct MixingInput {
  Mat1<kMaxEndMembers> w;
  Vec1<double, kMaxEndMembers> alpha;
  Vec1<double, kMaxEndMembers> p;

  // Clears W for slots 1..n and sets their size parameters to 1.
  void Reset(int n) {
    for (int i = 1; i <= n; ++i) {
      alpha[i] = 1;
      for (int j = 1; j <= n; ++j) w(i, j) = 0;
    }
  }
};

// ln x, or -30 for an activity that vanishes (x < 1e-20, or ln x below
// -20 times the site count).
double SafeLn(int siteCount, double x);

// Places min(room, pool / perUnit) units, each using perUnit cations from the
// pool; an empty pool or no room places nothing (a negative pool becomes 0).
double AllocateToSite(double& pool, double perUnit, double room);

// Shares the room of one site between Mg and Fe2+ in the ratio of what is left
// of them.
void AllocatePair(double& mgPool, double& fePool, double& mgPlaced,
                  double& fePlaced, double perUnit, double room);

// R*T*ln(gamma) of end-member k, J/mol.
double AsfExcess(int k, const MixingInput& in, int n);
// The same for every end-member k = 1..n at once, into excess[k].
void AsfExcessAll(const MixingInput& in, int n, double* excess);

}  // namespace ormic
