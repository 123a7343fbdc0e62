// SPDX-License-Identifier: GPL-3.0-or-later
// Clinopyroxene: three end-member sets chosen by Na per 6 oxygens. Takes no
// part in the equilibria; its formula is reported. The lnGamma slots of the
// mixing sets hold activity coefficients, not their logarithms.
#include <algorithm>
#include <cmath>

#include "chem/oxides.h"
#include "numeric/extended.h"
#include "models/mixing.h"
#include "models/models.h"

namespace ormic {

namespace {

// Sodium bounds of the three sets, compared in extended precision.
constexpr Extended kLowSodium = 0.3_ext;
// Both bounds belong to the intermediate set: na equal to 0.3 or to 0.7 takes IntermediateSet.
constexpr Extended kHighSodium = 0.7_ext;

void LowSodiumSet(const ModelInput& in, MineralState& m, double na, double ca,
                  double fe3, double xFe, double xAlM1, double xMgM1,
                  double xFeM1) {
  enum : int { kDi = 1, kHed, kCats, kJd, kEn };
  m.endMemberNames[kDi] = "di";
  m.endMemberNames[kHed] = "hed";
  m.endMemberNames[kCats] = "cats";
  m.endMemberNames[kJd] = "jd";
  m.endMemberNames[kEn] = "en";
  // All five names are set, but only di, hed and cats are counted as end-members; jd and en only
  // take part in the mixing.
  m.endMemberCount = 3;

  MixingInput mix;
  // The jd and en slots keep -20 as their ideal log activity; only di, hed and cats are computed
  // below.
  for (int k = 1; k <= 5; ++k) m.lnIdeal[k] = -20;
  mix.Reset(5);
  for (int k = 1; k <= 5; ++k) m.lnGamma[k] = 1;
  mix.w(kDi, kHed) = 3000;
  mix.w(kDi, kCats) = 7000;
  mix.w(kDi, kJd) = 24000;
  mix.w(kDi, kEn) = 30000;
  mix.w(kHed, kCats) = 4000;
  mix.w(kHed, kJd) = 24000;
  mix.w(kHed, kEn) = 20000;
  mix.w(kCats, kJd) = 20000;
  mix.w(kCats, kEn) = 24000;
  mix.w(kJd, kEn) = 24000;

  auto& p = mix.p;
  p[kJd] = na;
  p[kCats] = xAlM1 - na + fe3;
  p[kEn] = 1 - na - ca;
  // This needs p[kCats] from the line above, and p[kDi] below needs all four others. The
  // proportions therefore have to be filled in this order.
  p[kHed] = (2 - 2 * na - ca - p[kCats]) * xFe;
  p[kDi] = 1 - p[kJd] - p[kCats] - p[kEn] - p[kHed];

  const int n = m.safeLnSites;
  m.lnIdeal[kDi] = SafeLn(n, ca * xMgM1);
  m.lnIdeal[kHed] = SafeLn(n, ca * xFeM1);
  m.lnIdeal[kCats] = SafeLn(n, ca * xAlM1);

  for (int k : {kDi, kHed, kCats}) {
    m.lnGamma[k] = std::exp(AsfExcess(k, mix, 5) / in.rt);
  }
}

// Its slot order (jd 3, cats 4, acm 5) matches the names ClinopyroxeneModel set. It leaves the
// count at 2 and the activity coefficients at 1.
void IntermediateSet(MineralState& m, double na, double ca, double fe3,
                     double xAlM1, double xMgM1, double xFeM1) {
  enum : int { kDi = 1, kHed, kJd, kCats, kAcm };
  m.lnIdeal[kDi] = SafeLn(1, std::min(ca, xMgM1));
  m.lnIdeal[kHed] = SafeLn(1, std::min(ca, xFeM1));
  m.lnIdeal[kAcm] = SafeLn(1, fe3);
  m.lnIdeal[kJd] = SafeLn(1, std::min(na, xAlM1));
  m.lnIdeal[kCats] = -20;
}

void SodicSet(const ModelInput& in, MineralState& m, double na, double fe3,
              double xAlM1, double xMgM1, double xFeM1) {
  enum : int { kJd = 1, kAcm, kDi, kHed };
  m.endMemberCount = 4;
  m.endMemberNames[kJd] = "jd";
  m.endMemberNames[kAcm] = "acm";
  m.endMemberNames[kDi] = "di";
  m.endMemberNames[kHed] = "hed";

  MixingInput mix;
  mix.Reset(4);
  for (int k = 1; k <= 4; ++k) m.lnGamma[k] = 1;
  mix.w(kJd, kAcm) = 0;
  mix.w(kJd, kDi) = 24000;
  mix.w(kJd, kHed) = 24000;
  mix.w(kAcm, kDi) = 24000;
  mix.w(kAcm, kHed) = 24000;
  mix.w(kDi, kHed) = 3000;

  // Proportions are taken straight from the M1 site fractions and Fe3+, without a remainder term.
  auto& p = mix.p;
  p[kJd] = xAlM1;
  p[kAcm] = fe3;
  p[kDi] = xMgM1;
  p[kHed] = xFeM1;

  const int n = m.safeLnSites;
  m.lnIdeal[kJd] = SafeLn(n, na * xAlM1);
  m.lnIdeal[kAcm] = SafeLn(n, na * fe3);
  // di and hed keep what an earlier model left in their slots.

  for (int k : {kJd, kAcm}) {
    m.lnGamma[k] = std::exp(AsfExcess(k, mix, 4) / in.rt);
  }
}

}  // namespace

void ClinopyroxeneModel(const ModelInput& in, MineralState& m) {
  m.oxygenBasis = 6;
  m.endMemberCount = 2;
  m.safeLnSites = 2;
  m.endMemberNames[1] = "di";
  m.endMemberNames[2] = "hed";
  m.endMemberNames[3] = "jd";
  m.endMemberNames[4] = "cats";
  m.endMemberNames[5] = "acm";

  FormulaFromAnalysis(m, kOxideCount, m.oxygenBasis);
  m.lnGamma[1] = 1;
  m.lnGamma[2] = 1;
  // Must run before the Fe3+ cation count is read for the M1 room below.
  EstimateFerricIronIfNeeded(in.ferric, m, 4, 6);

  double pool[kOxideCount + 1];
  // The allocation works on this copy; m.cations stays as the formula gave it.
  for (int i = 1; i <= kOxideCount; ++i) pool[i] = m.cations[i];
  // Si fills T at 2 per unit, Al tops up T, and the Al left over goes to M1. For example, with Si
  // 1.9 and Al 0.3: xSiT is 0.95, T takes 0.1 Al, and xAlM1 is 0.2.
  const double xSiT = AllocateToSite(pool[kSi], 2, 1);
  AllocateToSite(pool[kAl], 2, 1 - xSiT);  // Al on T
  const double xAlM1 = AllocateToSite(pool[kAl], 1, 1);
  double room = 1 - xAlM1 - m.cations[kFe3] - m.cations[kTi];
  if (room < 0) room = 0;
  double xMgM1 = 0;
  double xFeM1 = 0;
  AllocatePair(pool[kMg], pool[kFe2], xMgM1, xFeM1, 1, room);
  AllocateToSite(pool[kMg], 1, 1);   // Mg on M2
  AllocateToSite(pool[kFe2], 1, 1);  // Fe2+ on M2

  const double na = m.cations[kNa];
  const double ca = m.cations[kCa];
  const double fe3 = m.cations[kFe3];
  // If both Fe2+ and Mg are zero this is 0/0 and gives NaN.
  const double xFe = m.cations[kFe2] / (m.cations[kFe2] + m.cations[kMg]);

  // A sodium value that is not a number falls in no set.
  if (na < kLowSodium) {
    LowSodiumSet(in, m, na, ca, fe3, xFe, xAlM1, xMgM1, xFeM1);
  } else if (na >= kLowSodium && na <= kHighSodium) {
    IntermediateSet(m, na, ca, fe3, xAlM1, xMgM1, xFeM1);
  } else if (na > kHighSodium) {
    SodicSet(in, m, na, fe3, xAlM1, xMgM1, xFeM1);
  }
}

}  // namespace ormic
