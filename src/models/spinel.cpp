// SPDX-License-Identifier: GPL-3.0-or-later
// Spinel: one A and two B sites on 4 oxygens; sp, hc and mt with symmetric
// mixing of four end-members (mc mixes only). Fe3+ is estimated by charge
// balance when the analysis gives no Fe2O3.
#include "chem/oxides.h"
#include "numeric/extended.h"
#include "models/mixing.h"
#include "models/models.h"

namespace ormic {

using namespace spinel;

namespace {
constexpr Extended kLn10 = kExtendedLn10;
}  // namespace

void SpinelModel(const ModelInput& in, MineralState& m) {
  m.endMemberCount = 4;
  m.endMemberNames[sp] = "sp";
  m.endMemberNames[hc] = "hc";
  m.endMemberNames[mt] = "mt";
  m.endMemberNames[mc] = "mc";
  m.oxygenBasis = 4;
  m.safeLnSites = 3;

  FormulaFromAnalysis(m, kOxideCount, m.oxygenBasis);
  EstimateFerricIronIfNeeded(in.ferric, m, 3, 4);

  MixingInput mix;
  mix.Reset(4);
  const double* w = in.w;
  mix.w(sp, hc) = w[0];
  mix.w(sp, mt) = w[1];
  mix.w(sp, mc) = w[2];
  mix.w(hc, mt) = w[3];
  mix.w(hc, mc) = w[4];
  mix.w(mt, mc) = w[5];

  const auto& c = m.cations;
  const double mg = c[kMg];
  const double fe2 = c[kFe2];
  const double al = c[kAl];
  const double cr = c[kCr];
  const double fe3 = c[kFe3];

  auto& p = mix.p;
  p[sp] = mg - cr / 2;
  p[hc] = al / 2 - mg + cr / 2;
  p[mt] = fe3 / 2;
  p[mc] = cr / 2;

  // Ideal activities, 0.25 * A * B^2.
  const int n = m.safeLnSites;
  m.lnIdeal[mt] = SafeLn(n, 0.25 * fe2 * (fe3 * fe3));
  m.lnIdeal[sp] = SafeLn(n, 0.25 * mg * (al * al));
  m.lnIdeal[hc] = SafeLn(n, 0.25 * fe2 * (al * al));

  const double rt = in.rt;
  double excess[kMaxEndMembers + 1];
  AsfExcessAll(mix, 4, excess);
  m.lnGamma[mt] = excess[mt] / rt;
  m.lnGamma[sp] = excess[sp] / rt;
  m.lnGamma[hc] = excess[hc] / rt;

  // Bryndzia & Wood 1990: the magnetite activity coefficient of their
  // empirical expression.
  if (in.variant == kBryndziaWood) {
    const double sum = 653 * mg * al + 406 * (al * al) + 299 * (cr * cr) +
                       199 * al * cr + 346 * mg * cr;
    m.lnGamma[mt] = static_cast<double>(kLn10 * sum / in.temperature);
  }
}

}  // namespace ormic
