// SPDX-License-Identifier: GPL-3.0-or-later
// Garnet: six end-members on a two-site (X, Y) model with symmetric mixing,
// 12 oxygens. Fe2O3 comes with the analysis (given, or estimated from the
// temperature before the model runs).
#include "chem/oxides.h"
#include "models/mixing.h"
#include "models/models.h"

namespace ormic {

using namespace garnet;

void GarnetModel(const ModelInput& in, MineralState& m) {
  m.oxygenBasis = 12;
  m.endMemberCount = 6;
  m.safeLnSites = 3;
  m.endMemberNames[py] = "py";
  m.endMemberNames[gr] = "gr";
  m.endMemberNames[alm] = "al";
  m.endMemberNames[uv] = "uv";
  m.endMemberNames[sk] = "sk";
  m.endMemberNames[sp] = "sp";

  MixingInput mix;
  mix.Reset(6);
  for (int k = 1; k <= 6; ++k) m.lnGamma[k] = 1;

  // Interaction energies stored for this sample's P and T; W(n) is the
  // garnet program's input n (34-48).
  const auto W = [&in](int n) { return in.w[n - 34]; };
  mix.w(py, gr) = W(34);
  mix.w(py, alm) = W(36);
  mix.w(py, uv) = W(41) - W(46) + W(34);
  mix.w(py, sk) = W(44) - W(43) + W(40) + W(36);
  mix.w(py, sp) = W(37);
  mix.w(gr, alm) = W(35);
  mix.w(gr, uv) = W(41);
  mix.w(gr, sk) = W(44) + W(40) + W(35);
  mix.w(gr, sp) = W(38);
  mix.w(alm, uv) = W(41) - W(47) + W(35);
  mix.w(alm, sk) = W(40);
  mix.w(alm, sp) = W(39);
  mix.w(uv, sk) = W(44) - W(47) + W(42) + W(35);
  mix.w(uv, sp) = W(41) - W(48) + W(38);
  mix.w(sk, sp) = W(44) - W(45) + W(40) + W(39);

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
  p[alm] = xFe - xFe3;
  p[uv] = xCr;
  p[sk] = xFe3;
  p[sp] = xMn;
  p[gr] = xCa - xCr;
  p[py] = 1 - p[gr] - p[alm] - p[uv] - p[sk] - p[sp];

  // Ideal activities.
  const int n = m.safeLnSites;
  m.lnIdeal[py] = SafeLn(n, xAl * xAl * xMg * xMg * xMg);
  m.lnIdeal[gr] = SafeLn(n, xAl * xAl * xCa * xCa * xCa);
  m.lnIdeal[alm] = SafeLn(n, xAl * xAl * xFe * xFe * xFe);
  m.lnIdeal[uv] = SafeLn(n, xCr * xCr * xCa * xCa * xCa);
  m.lnIdeal[sk] = SafeLn(n, xFe3 * xFe3 * xFe * xFe * xFe);
  m.lnIdeal[sp] = SafeLn(n, xAl * xAl * xMn * xMn * xMn);

  // Activity coefficients by symmetric mixing.
  const double rt = in.rt;
  double excess[kMaxEndMembers + 1];
  AsfExcessAll(mix, 6, excess);
  for (int k = 1; k <= 6; ++k) m.lnGamma[k] = excess[k] / rt;
}

}  // namespace ormic
