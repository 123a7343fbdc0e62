// SPDX-License-Identifier: GPL-3.0-or-later
// Olivine: Mg and Fe2+ on M1 and M2, 4 oxygens; fa and fo with a symmetric
// regular solution on M1.
#include "chem/oxides.h"
#include "models/mixing.h"
#include "models/models.h"

namespace ormic {

namespace {
enum OlivineSlot : int { kFa = 1, kFo };

// W(fo-fa) of Bryndzia & Wood 1990, J/mol.
constexpr double kOldMethodW = 8364;
}  // namespace

void OlivineModel(const CalcState& st, MineralState& m) {
  const bool vantor = st.program == Program::Vantor;
  double w;
  if (vantor) {
    w = st.inputs[55];
  } else {
    w = st.useOldMethod ? kOldMethodW : st.inputs[46];
  }

  m.oxygenBasis = 4;
  m.endMemberCount = 2;
  m.safeLnSites = 2;
  m.endMemberNames[kFo] = "fo";
  m.endMemberNames[kFa] = "fa";

  FormulaFromAnalysis(m, kOxideCount, m.oxygenBasis);
  m.lnGamma[1] = 1;
  m.lnGamma[2] = 1;
  EstimateFerricIronIfNeeded(st.program, m, 3, 4, 0.05);

  double pool[kOxideCount + 1];
  for (int i = 1; i <= kOxideCount; ++i) pool[i] = m.cations[i];
  const double xFe = m.cations[kFe2] / (m.cations[kFe2] + m.cations[kMg]);

  double xMgM1 = 0;
  double xFeM1 = 0;
  AllocatePair(pool[kMg], pool[kFe2], xMgM1, xFeM1, 1, 1);
  const double xMgM2 = AllocateToSite(pool[kMg], 1, 1);
  const double xFeM2 = AllocateToSite(pool[kFe2], 1, 1);

  const int n = m.safeLnSites;
  m.lnIdeal[kFo] = SafeLn(n, xMgM1 * xMgM2);
  m.lnIdeal[kFa] = SafeLn(n, xFeM1 * xFeM2);

  const double rt = st.sample.rt;
  m.lnGamma[kFo] = (1 - xMgM1) * (1 - xMgM1) * w / rt;
  m.lnGamma[kFa] = xMgM1 * xMgM1 * w / rt;

  // Bryndzia & Wood 1990 take the fayalite activity from the bulk Fe number.
  if (!vantor && st.useOldMethod) m.lnIdeal[kFa] = SafeLn(n, xFe * xFe);

  const double lnFa = m.lnIdeal[kFa] + m.lnGamma[kFa];
  const double lnFo = m.lnIdeal[kFo] + m.lnGamma[kFo];
  if (vantor) {
    m.olShare[1] = 4 * rt * lnFa;
    m.olShare[2] = 5 * rt * lnFa - rt * lnFo;
    m.olShare[3] = 12 * rt * lnFa;
    m.olShare[4] = 4 * rt * lnFa;
  } else {
    m.olShare[1] = 6 * rt * lnFa;
    m.olShare[2] = 3 * rt * lnFo + 3 * rt * lnFa;
    m.olShare[3] = 6 * rt * lnFa;
  }
}

}  // namespace ormic
