// SPDX-License-Identifier: GPL-3.0-or-later
// Orthopyroxene: T, M1 and M2 sites on 6 oxygens; ideal activities of en, fs
// and mgts; symmetric mixing of four end-members (the fourth, Ca on M2, mixes
// only).
#include <cmath>

#include "chem/oxides.h"
#include "numeric/extended.h"
#include "models/mixing.h"
#include "models/models.h"

namespace ormic {

namespace {
enum OpxSlot : int { kFs = 1, kEn, kMgts, kCaM2 };

// Factor of the mgts activity (exactly 1.4142, not the square root of 2).
constexpr Extended kMgtsFactor = 1.4142_ext;
}  // namespace

void OpxModel(const CalcState& st, MineralState& m) {
  const bool vantor = st.program == Program::Vantor;
  // Positions of the six interaction energies in `inputs`.
  const int w0 = vantor ? 49 : 40;

  m.oxygenBasis = 6;
  m.endMemberCount = 3;
  m.safeLnSites = 2;
  m.endMemberNames[kEn] = "en";
  m.endMemberNames[kFs] = "fs";
  m.endMemberNames[kMgts] = "mgts";

  MixingInput mix;
  mix.Reset(4);
  for (int k = 1; k <= 4; ++k) m.lnGamma[k] = 1;
  const auto& w = st.inputs;
  mix.w(kFs, kEn) = w[w0];
  mix.w(kFs, kMgts) = w[w0 + 1];
  mix.w(kFs, kCaM2) = w[w0 + 2];
  mix.w(kEn, kMgts) = w[w0 + 3];
  mix.w(kEn, kCaM2) = w[w0 + 4];
  mix.w(kMgts, kCaM2) = w[w0 + 5];

  FormulaFromAnalysis(m, kOxideCount, m.oxygenBasis);
  EstimateFerricIronIfNeeded(st.program, m, 4, 6, vantor ? 0.15 : 0.1);

  // Site assignment on a working pool of the cations.
  double pool[kOxideCount + 1];
  for (int i = 1; i <= kOxideCount; ++i) pool[i] = m.cations[i];
  const double xFe = m.cations[kFe2] / (m.cations[kFe2] + m.cations[kMg]);

  const double xSiT = AllocateToSite(pool[kSi], 2, 1);
  const double xAlT = AllocateToSite(pool[kAl], 2, 1 - xSiT);
  const double xAlM1 = AllocateToSite(pool[kAl], 1, 1);
  double room = 1 - xAlM1 - m.cations[kFe3] - m.cations[kTi];
  if (room < 0) room = 0;
  double xMgM1 = 0;
  double xFeM1 = 0;
  AllocatePair(pool[kMg], pool[kFe2], xMgM1, xFeM1, 1, room);
  const double xMgM2 = AllocateToSite(pool[kMg], 1, 1);
  const double xFeM2 = AllocateToSite(pool[kFe2], 1, 1);
  const double xCaM2 = AllocateToSite(pool[kCa], 1, 1);

  auto& p = mix.p;
  p[kMgts] = xAlM1 / (xAlM1 + xFeM1 + xMgM1);
  p[kCaM2] = xCaM2 / (xCaM2 + xFeM2 + xMgM2);
  p[kFs] = (2 - p[kMgts] - p[kCaM2]) * xFe * 0.5;
  p[kEn] = 1 - p[kCaM2] - p[kFs] - p[kMgts];

  const int n = m.safeLnSites;
  const double sqrtSiT = std::sqrt(xSiT);
  m.lnIdeal[kEn] = SafeLn(n, sqrtSiT * xMgM1 * xMgM2);
  m.lnIdeal[kFs] = SafeLn(n, sqrtSiT * xFeM1 * xFeM2);
  m.lnIdeal[kMgts] = SafeLn(
      n, static_cast<double>(kMgtsFactor * xMgM2 * xAlM1 * sqrtSiT * std::sqrt(xAlT)));
  if (st.useOldMethod) {
    m.lnIdeal[kEn] = SafeLn(n, xMgM1 * xMgM2);
    m.lnIdeal[kFs] = SafeLn(n, xFeM1 * xFeM2);
    m.lnIdeal[kMgts] = SafeLn(n, xAlM1 * xMgM2);
  }

  const double rt = st.sample.rt;
  double excess[kMaxEndMembers + 1];
  AsfExcessAll(mix, 4, excess);
  m.lnGamma[kEn] = excess[kEn] / rt;
  m.lnGamma[kMgts] = excess[kMgts] / rt;
  m.lnGamma[kFs] = excess[kFs] / rt;
  // Bryndzia & Wood 1990 treat orthopyroxene as an ideal solution.
  if (!vantor && st.useOldMethod) {
    m.lnGamma[kEn] = 0;
    m.lnGamma[kMgts] = 0;
    m.lnGamma[kFs] = 0;
  }

  const double lnFs = m.lnIdeal[kFs] + m.lnGamma[kFs];
  const double lnEn = m.lnIdeal[kEn] + m.lnGamma[kEn];
  if (vantor) {
    m.opxShare[1] = rt * lnFs;
    m.opxShare[2] = rt * lnEn;
    m.opxShare[3] = 3 * rt * lnEn;
    m.opxShare[4] = 3 * rt * lnEn - 2 * rt * lnFs;
  } else {
    m.opxShare[1] = -3 * rt * lnFs;
    m.opxShare[2] = -3 * rt * lnEn;
    m.opxShare[3] = -3 * rt * lnEn;
  }
}

}  // namespace ormic
