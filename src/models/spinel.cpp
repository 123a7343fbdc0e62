// SPDX-License-Identifier: GPL-3.0-or-later
// Spinel: one A and two B sites on 4 oxygens; sp, hc and mt with symmetric
// mixing of four end-members (mc mixes only). Fe3+ is estimated by charge
// balance when the analysis gives no Fe2O3.
#include "chem/oxides.h"
#include "numeric/extended.h"
#include "models/mixing.h"
#include "models/models.h"

namespace ormic {

namespace {
enum SpinelSlot : int { kSp = 1, kHc, kMt, kMc };

constexpr Extended kLn10 = kExtendedLn10;
}  // namespace

void SpinelModel(const CalcState& st, MineralState& m) {
  m.endMemberCount = 4;
  m.endMemberNames[kSp] = "sp";
  m.endMemberNames[kHc] = "hc";
  m.endMemberNames[kMt] = "mt";
  m.endMemberNames[kMc] = "mc";
  m.oxygenBasis = 4;
  m.safeLnSites = 3;

  FormulaFromAnalysis(m, kOxideCount, m.oxygenBasis);
  EstimateFerricIronIfNeeded(Program::Brenmar, m, 3, 4, 0.9);

  MixingInput mix;
  mix.Reset(4);
  const auto& w = st.inputs;
  mix.w(kSp, kHc) = w[34];
  mix.w(kSp, kMt) = w[35];
  mix.w(kSp, kMc) = w[36];
  mix.w(kHc, kMt) = w[37];
  mix.w(kHc, kMc) = w[38];
  mix.w(kMt, kMc) = w[39];

  const auto& c = m.cations;
  const double mg = c[kMg];
  const double fe2 = c[kFe2];
  const double al = c[kAl];
  const double cr = c[kCr];
  const double fe3 = c[kFe3];

  auto& p = mix.p;
  p[kSp] = mg - cr / 2;
  p[kHc] = al / 2 - mg + cr / 2;
  p[kMt] = fe3 / 2;
  p[kMc] = cr / 2;

  // Ideal activities, 0.25 * A * B^2.
  const int n = m.safeLnSites;
  m.lnIdeal[kMt] = SafeLn(n, 0.25 * fe2 * (fe3 * fe3));
  m.lnIdeal[kSp] = SafeLn(n, 0.25 * mg * (al * al));
  m.lnIdeal[kHc] = SafeLn(n, 0.25 * fe2 * (al * al));

  const double rt = st.sample.rt;
  double excess[kMaxEndMembers + 1];
  AsfExcessAll(mix, 4, excess);
  m.lnGamma[kMt] = excess[kMt] / rt;
  m.lnGamma[kSp] = excess[kSp] / rt;
  m.lnGamma[kHc] = excess[kHc] / rt;

  // Bryndzia & Wood 1990: the magnetite activity coefficient of their
  // empirical expression.
  if (st.useOldMethod) {
    const double sum = 653 * mg * al + 406 * (al * al) + 299 * (cr * cr) +
                       199 * al * cr + 346 * mg * cr;
    m.lnGamma[kMt] = static_cast<double>(kLn10 * sum / st.sample.temperature);
  }

  const double lnMt = m.lnIdeal[kMt] + m.lnGamma[kMt];
  const double lnHc = m.lnIdeal[kHc] + m.lnGamma[kHc];
  const double lnSp = m.lnIdeal[kSp] + m.lnGamma[kSp];
  m.spinelShare[1] = -2 * rt * lnMt;
  m.spinelShare[2] = -2 * rt * lnMt;
  m.spinelShare[3] = -2 * rt * lnMt - 6 * rt * lnHc + 6 * rt * lnSp;
}

}  // namespace ormic
