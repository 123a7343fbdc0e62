// SPDX-License-Identifier: GPL-3.0-or-later
// Olivine: Mg and Fe2+ on M1 and M2, 4 oxygens; fa and fo with a symmetric
// regular solution on M1.
#include "chem/oxides.h"
#include "models/mixing.h"
#include "models/models.h"

namespace ormic {

using namespace olivine;

namespace {

// W(fo-fa) of Bryndzia & Wood 1990, J/mol.
constexpr double kOldMethodW = 8364;
}  // namespace

void OlivineModel(const ModelInput& in, MineralState& m) {
  const bool bryndziaWood = in.variant == kBryndziaWood;
  const double w = bryndziaWood ? kOldMethodW : in.w[0];

  m.oxygenBasis = 4;
  m.endMemberCount = 2;
  m.safeLnSites = 2;
  m.endMemberNames[fo] = "fo";
  m.endMemberNames[fa] = "fa";

  FormulaFromAnalysis(m, kOxideCount, m.oxygenBasis);
  m.lnGamma[1] = 1;
  m.lnGamma[2] = 1;
  EstimateFerricIronIfNeeded(in.ferric, m, 3, 4);

  double pool[kOxideCount + 1];
  for (int i = 1; i <= kOxideCount; ++i) pool[i] = m.cations[i];
  const double xFe = m.cations[kFe2] / (m.cations[kFe2] + m.cations[kMg]);

  double xMgM1 = 0;
  double xFeM1 = 0;
  AllocatePair(pool[kMg], pool[kFe2], xMgM1, xFeM1, 1, 1);
  const double xMgM2 = AllocateToSite(pool[kMg], 1, 1);
  const double xFeM2 = AllocateToSite(pool[kFe2], 1, 1);

  const int n = m.safeLnSites;
  m.lnIdeal[fo] = SafeLn(n, xMgM1 * xMgM2);
  m.lnIdeal[fa] = SafeLn(n, xFeM1 * xFeM2);

  const double rt = in.rt;
  m.lnGamma[fo] = (1 - xMgM1) * (1 - xMgM1) * w / rt;
  m.lnGamma[fa] = xMgM1 * xMgM1 * w / rt;

  // Bryndzia & Wood 1990 take the fayalite activity from the bulk Fe number.
  if (bryndziaWood) m.lnIdeal[fa] = SafeLn(n, xFe * xFe);
}

}  // namespace ormic
