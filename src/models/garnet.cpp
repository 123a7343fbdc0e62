// SPDX-License-Identifier: GPL-3.0-or-later
// Garnet: six end-members on a two-site (X, Y) model with symmetric mixing,
// 12 oxygens. Fe2O3 comes with the analysis (given, or estimated from the
// temperature before the model runs).
#include "chem/oxides.h"
#include "models/mixing.h"
#include "models/models.h"

namespace ormic {

namespace {
enum GarnetSlot : int { kPy = 1, kGr, kAlm, kUv, kSk, kSp };
}

void GarnetModel(const CalcState& st, MineralState& m) {
  m.oxygenBasis = 12;
  m.endMemberCount = 6;
  m.safeLnSites = 3;
  m.endMemberNames[kPy] = "py";
  m.endMemberNames[kGr] = "gr";
  m.endMemberNames[kAlm] = "al";
  m.endMemberNames[kUv] = "uv";
  m.endMemberNames[kSk] = "sk";
  m.endMemberNames[kSp] = "sp";

  MixingInput mix;
  mix.Reset(6);
  for (int k = 1; k <= 6; ++k) m.lnGamma[k] = 1;

  // Interaction energies stored for this sample's P and T.
  const auto& w = st.inputs;
  mix.w(kPy, kGr) = w[34];
  mix.w(kPy, kAlm) = w[36];
  mix.w(kPy, kUv) = w[41] - w[46] + w[34];
  mix.w(kPy, kSk) = w[44] - w[43] + w[40] + w[36];
  mix.w(kPy, kSp) = w[37];
  mix.w(kGr, kAlm) = w[35];
  mix.w(kGr, kUv) = w[41];
  mix.w(kGr, kSk) = w[44] + w[40] + w[35];
  mix.w(kGr, kSp) = w[38];
  mix.w(kAlm, kUv) = w[41] - w[47] + w[35];
  mix.w(kAlm, kSk) = w[40];
  mix.w(kAlm, kSp) = w[39];
  mix.w(kUv, kSk) = w[44] - w[47] + w[42] + w[35];
  mix.w(kUv, kSp) = w[41] - w[48] + w[38];
  mix.w(kSk, kSp) = w[44] - w[45] + w[40] + w[39];

  FormulaFromAnalysis(m, kOxideCount, m.oxygenBasis);
  const auto& c = m.cations;

  // Site fractions: X = Fe2+, Ca, Mg, Mn on three positions; Y = Fe3+, Al, Cr
  // on two.
  const double sumX = c[kFe2] + c[kCa] + c[kMg] + c[kMn];
  const double xMg = c[kMg] / sumX;
  const double xFe = c[kFe2] / sumX;
  const double xCa = c[kCa] / sumX;
  const double xMn = c[kMn] / sumX;
  const double sumY = c[kFe3] + c[Cation::kAl] + c[kCr];
  const double xAl = c[Cation::kAl] / sumY;
  const double xCr = c[kCr] / sumY;
  const double xFe3 = c[kFe3] / sumY;

  // End-member proportions, pyrope as the remainder (not clamped).
  auto& p = mix.p;
  p[kAlm] = xFe - xFe3;
  p[kUv] = xCr;
  p[kSk] = xFe3;
  p[kSp] = xMn;
  p[kGr] = xCa - xCr;
  p[kPy] = 1 - p[kGr] - p[kAlm] - p[kUv] - p[kSk] - p[kSp];

  // Ideal activities.
  const int n = m.safeLnSites;
  m.lnIdeal[kPy] = SafeLn(n, xAl * xAl * xMg * xMg * xMg);
  m.lnIdeal[kGr] = SafeLn(n, xAl * xAl * xCa * xCa * xCa);
  m.lnIdeal[kAlm] = SafeLn(n, xAl * xAl * xFe * xFe * xFe);
  m.lnIdeal[kUv] = SafeLn(n, xCr * xCr * xCa * xCa * xCa);
  m.lnIdeal[kSk] = SafeLn(n, xFe3 * xFe3 * xFe * xFe * xFe);
  m.lnIdeal[kSp] = SafeLn(n, xAl * xAl * xMn * xMn * xMn);

  // Activity coefficients by symmetric mixing.
  const double rt = st.sample.rt;
  double excess[kMaxEndMembers + 1];
  AsfExcessAll(mix, 6, excess);
  for (int k = 1; k <= 6; ++k) m.lnGamma[k] = excess[k] / rt;

  // Shares of the four equilibria.
  const double lnSk = m.lnIdeal[kSk] + m.lnGamma[kSk];
  const double lnPy = m.lnIdeal[kPy] + m.lnGamma[kPy];
  const double lnAl = m.lnIdeal[kAlm] + m.lnGamma[kAlm];
  m.garnetShare[1] = -2 * rt * lnSk;
  m.garnetShare[2] = -2 * rt * lnSk;
  m.garnetShare[3] = -6 * rt * lnSk - 2 * rt * lnPy + 2 * rt * lnAl;
  m.garnetShare[4] =
      2 * st.sample.wGarnetR4 - 2 * rt * lnSk + 2 * rt * lnAl - 2 * rt * lnPy;
}

}  // namespace ormic
