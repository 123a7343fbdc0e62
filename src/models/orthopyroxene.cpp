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

using namespace opx;

namespace {

// Factor of the mgts activity (exactly 1.4142, not the square root of 2).
constexpr Extended kMgtsFactor = 1.4142_ext;
}  // namespace

void OpxModel(const ModelInput& in, MineralState& m) {
  m.oxygenBasis = 6;
  m.endMemberCount = 3;
  m.safeLnSites = 2;
  m.endMemberNames[en] = "en";
  m.endMemberNames[fs] = "fs";
  m.endMemberNames[mgts] = "mgts";

  MixingInput mix;
  mix.Reset(4);
  for (int k = 1; k <= 4; ++k) m.lnGamma[k] = 1;
  const double* w = in.w;
  mix.w(fs, en) = w[0];
  mix.w(fs, mgts) = w[1];
  mix.w(fs, caM2) = w[2];
  mix.w(en, mgts) = w[3];
  mix.w(en, caM2) = w[4];
  mix.w(mgts, caM2) = w[5];

  FormulaFromAnalysis(m, kOxideCount, m.oxygenBasis);
  EstimateFerricIronIfNeeded(in.ferric, m, 4, 6);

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
  p[mgts] = xAlM1 / (xAlM1 + xFeM1 + xMgM1);
  p[caM2] = xCaM2 / (xCaM2 + xFeM2 + xMgM2);
  p[fs] = (2 - p[mgts] - p[caM2]) * xFe * 0.5;
  p[en] = 1 - p[caM2] - p[fs] - p[mgts];

  const int n = m.safeLnSites;
  const double sqrtSiT = std::sqrt(xSiT);
  m.lnIdeal[en] = SafeLn(n, sqrtSiT * xMgM1 * xMgM2);
  m.lnIdeal[fs] = SafeLn(n, sqrtSiT * xFeM1 * xFeM2);
  m.lnIdeal[mgts] = SafeLn(
      n, static_cast<double>(kMgtsFactor * xMgM2 * xAlM1 * sqrtSiT * std::sqrt(xAlT)));
  if (in.variant != kSquareRootSites) {
    m.lnIdeal[en] = SafeLn(n, xMgM1 * xMgM2);
    m.lnIdeal[fs] = SafeLn(n, xFeM1 * xFeM2);
    m.lnIdeal[mgts] = SafeLn(n, xAlM1 * xMgM2);
  }

  const double rt = in.rt;
  double excess[kMaxEndMembers + 1];
  AsfExcessAll(mix, 4, excess);
  m.lnGamma[en] = excess[en] / rt;
  m.lnGamma[mgts] = excess[mgts] / rt;
  m.lnGamma[fs] = excess[fs] / rt;
  // Bryndzia & Wood 1990 treat orthopyroxene as an ideal solution.
  if (in.variant == kIdealSiteProducts) {
    m.lnGamma[en] = 0;
    m.lnGamma[mgts] = 0;
    m.lnGamma[fs] = 0;
  }
}

}  // namespace ormic
