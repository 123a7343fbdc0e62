// SPDX-License-Identifier: GPL-3.0-or-later
// Cations per formula unit from oxide wt%, and the blank-oxide rules.
#include "thermobar/cations.h"

#include <algorithm>

namespace ormic::thermobar {

namespace {

// ORs the bit of each listed oxide: {kSiO2, kFeO} gives 1 | 16 = 17.
constexpr OxideMask Bits(std::initializer_list<Oxide> oxides) {
  OxideMask mask = 0;
  for (Oxide oxide : oxides) mask |= OxideBit(oxide);
  return mask;
}

// Spinel's 4 O is only the first step; SpinelOnThreeCations rescales from it.
double OxygenBasis(Mineral mineral) {
  switch (mineral) {
    case Mineral::kGarnet: return 12;
    case Mineral::kOrthopyroxene: return 6;
    case Mineral::kOlivine: return 4;
    case Mineral::kSpinel: return 4;
  }
  return 0;
}

// Droop (1987): the analysis on 4 O with all iron as Fe2+ has S cations; the
// excess over 3 is the oxygen deficit that Fe3+ makes up.
Cations SpinelOnThreeCations(const OxideValues& wt) {
  Cations c = CationsOnOxygens(wt, 4);
  // c.sum, the S of the rescaling, is not rescaled and keeps the total on 4 O.
  const double toThree = 3.0 / c.sum;
  for (double* v : {&c.si, &c.ti, &c.al, &c.cr, &c.fe, &c.mn, &c.ni, &c.mg, &c.ca, &c.na, &c.k}) {
    *v *= toThree;
  }
  const double feTotal = c.fe;
  // This is 8(1 − 3/S). S = 3.06 gives toThree ≈ 0.9804 and Fe3+ ≈ 0.157. S below 3 would give a
  // negative value, which is clamped to 0; the result is also capped at the total iron.
  const double fe3 = 2 * 4 * (1 - toThree);
  c.fe3 = std::min(std::max(fe3, 0.0), feTotal);
  c.fe = feTotal - c.fe3;
  return c;
}

}  // namespace

std::string_view MineralName(Mineral mineral) {
  switch (mineral) {
    case Mineral::kGarnet: return "garnet";
    case Mineral::kOrthopyroxene: return "opx";
    case Mineral::kOlivine: return "olivine";
    case Mineral::kSpinel: return "spinel";
  }
  return "";
}

// Moles of each oxide come from wt/mass. The cations and oxygens per oxide then give cation moles
// and total oxygen, and every cation is scaled so that the oxygens sum to `oxygens`. With all wt
// zero, oxygenMoles is 0 and the cations come out NaN.
Cations CationsOnOxygens(const OxideValues& wt, double oxygens) {
  OxideValues cationMoles{};
  double oxygenMoles = 0;
  for (int i = 0; i < kOxideCount; ++i) {
    const double moles = wt[i] / kOxideTable[i].mass;
    cationMoles[i] = moles * kOxideTable[i].cations;
    oxygenMoles += moles * kOxideTable[i].oxygens;
  }
  const double scale = oxygens / oxygenMoles;
  Cations c;
  c.si = cationMoles[kSiO2] * scale;
  c.ti = cationMoles[kTiO2] * scale;
  c.al = cationMoles[kAl2O3] * scale;
  c.cr = cationMoles[kCr2O3] * scale;
  c.fe = cationMoles[kFeO] * scale;
  c.mn = cationMoles[kMnO] * scale;
  c.ni = cationMoles[kNiO] * scale;
  c.mg = cationMoles[kMgO] * scale;
  c.ca = cationMoles[kCaO] * scale;
  c.na = cationMoles[kNa2O] * scale;
  c.k = cationMoles[kK2O] * scale;
  c.sum = c.si + c.ti + c.al + c.cr + c.fe + c.mn + c.ni + c.mg + c.ca + c.na + c.k;
  return c;
}

Cations Recalculate(Mineral mineral, const Analysis& analysis) {
  // Blank oxides are set to 0 in a copy before any arithmetic, because their wt values may hold
  // anything.
  OxideValues wt = analysis.wt;
  for (int i = 0; i < kOxideCount; ++i) {
    if (analysis.blank & OxideBit(static_cast<Oxide>(i))) wt[i] = 0;
  }
  if (mineral == Mineral::kSpinel) return SpinelOnThreeCations(wt);
  return CationsOnOxygens(wt, OxygenBasis(mineral));
}

// Olivine has no minor oxides, so each of its blanks is either required or silently taken as 0.
BlankRules BlankRulesFor(Mineral mineral) {
  switch (mineral) {
    case Mineral::kGarnet:
      return {Bits({kSiO2, kAl2O3, kFeO, kMgO, kCaO}), Bits({kCr2O3, kMnO})};
    case Mineral::kOrthopyroxene:
      return {Bits({kSiO2, kAl2O3, kFeO, kMgO, kCaO}), Bits({kTiO2, kCr2O3, kMnO, kNa2O})};
    case Mineral::kOlivine:
      return {Bits({kSiO2, kFeO, kMgO}), 0};
    case Mineral::kSpinel:
      return {Bits({kAl2O3, kCr2O3, kFeO, kMgO}), Bits({kTiO2})};
  }
  return {0, 0};
}

}  // namespace ormic::thermobar
