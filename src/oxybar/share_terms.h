// SPDX-License-Identifier: GPL-3.0-or-later
// A phase's shares of the equilibria, worked out from the reactions of an
// assemblage at compile time: for every phase code the terms
// coefficient * R*T * ln a of its end-members, in the reactions' order, as
// straight code. An assemblage names SharesOf<its reactions> in its
// descriptor; the engine otherwise goes through the terms one by one (the
// same operations, so the same bits, only slower).
#pragma once

#include <cstddef>
#include <utility>

#include "state/assemblage.h"

namespace ormic {

namespace share_terms {

template <const auto& kReactions, int kCode, std::size_t K>
constexpr bool HasTerm() {
  const Reaction& r = kReactions[K];
  if (r.constant.phase == kCode && r.constant.value != nullptr) return true;
  for (int i = 0; i < r.termCount; ++i) {
    if (r.terms[static_cast<std::size_t>(i)].phase == kCode) return true;
  }
  return false;
}

template <const auto& kReactions, int kCode, std::size_t... K>
constexpr bool TakesPart(std::index_sequence<K...>) {
  return (HasTerm<kReactions, kCode, K>() || ...);
}

template <const auto& kReactions, int kCode, std::size_t K, std::size_t... I>
void Reaction(double rt, const double* constants, MineralState& m, std::index_sequence<I...>) {
  constexpr const auto& r = kReactions[K];
  double s = 0;
  bool started = false;
  if constexpr (r.constant.phase == kCode && r.constant.value != nullptr) {
    s = r.constant.coefficient * constants[K];
    started = true;
  }
  const auto term = [&](auto i) {
    constexpr ActivityTerm t = r.terms[decltype(i)::value];
    if constexpr (t.phase == kCode && decltype(i)::value < static_cast<std::size_t>(r.termCount)) {
      const double lnA = m.lnIdeal[t.slot] + m.lnGamma[t.slot];
      const double x = t.coefficient * rt * lnA;
      s = started ? s + x : x;
      started = true;
    }
  };
  (term(std::integral_constant<std::size_t, I>{}), ...);
  m.share[kCode][static_cast<int>(K) + 1] = s;
}

template <const auto& kReactions, int kCode, std::size_t... K>
void Phase(double rt, const double* constants, MineralState& m, std::index_sequence<K...>) {
  (Reaction<kReactions, kCode, K>(rt, constants, m, std::make_index_sequence<kMaxActivityTerms>{}),
   ...);
}

}  // namespace share_terms

// The shares of phase `code` in `m` (a phase in no reaction keeps its shares),
// from R*T and the values of the reactions' constant terms (constants[k - 1]
// for reaction k).
template <const auto& kReactions>
void SharesOf(double rt, const double* constants, MineralState& m, int code) {
  constexpr auto kCount = std::size(kReactions);
  constexpr auto kAll = std::make_index_sequence<kCount>{};
  const auto phase = [&](auto c) {
    constexpr int kCode = decltype(c)::value;
    if constexpr (share_terms::TakesPart<kReactions, kCode>(kAll)) {
      share_terms::Phase<kReactions, kCode>(rt, constants, m, kAll);
    }
  };
  switch (code) {
    case 1: phase(std::integral_constant<int, 1>{}); break;
    case 2: phase(std::integral_constant<int, 2>{}); break;
    case 3: phase(std::integral_constant<int, 3>{}); break;
    case 4: phase(std::integral_constant<int, 4>{}); break;
    default: break;
  }
}

}  // namespace ormic
