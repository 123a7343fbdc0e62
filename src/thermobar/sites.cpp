// SPDX-License-Identifier: GPL-3.0-or-later
// Site fractions of garnet, opx, olivine and spinel; Fe-Mg K_D's.
#include "thermobar/sites.h"

#include <cmath>

namespace ormic::thermobar {

// Each X-site fraction is over Ca+Mg+Fe+Mn and each Y-site fraction over Cr+Al, so each group sums
// to 1. A zero Mg makes feMg infinite, and the ln K_D built from it is caught by IfFinite in the
// solver.
GarnetSites GarnetSiteFractions(const Cations& gt) {
  const double xSite = gt.ca + gt.mg + gt.fe + gt.mn;
  const double ySite = gt.cr + gt.al;
  return {
      .xCa = gt.ca / xSite,
      .xMg = gt.mg / xSite,
      .xFe = gt.fe / xSite,
      .xMn = gt.mn / xSite,
      .xCr = gt.cr / ySite,
      .xAl = gt.al / ySite,
      .feMg = gt.fe / gt.mg,
  };
}

OpxSites OpxSiteFractions(const Cations& opx) {
  OpxSites s{};
  // Tetrahedral Al balances Al on M1 plus Cr + 2Ti - Na.
  s.xAlM1 = (opx.al + opx.na - opx.cr - 2 * opx.ti) / 2;
  // M1 holds what Al, Cr and Ti leave. For example, al 0.2, na 0.02, cr 0.02 and ti 0 give xAlM1 =
  // (0.2 + 0.02 - 0.02) / 2 = 0.1 and xMfM1 = 1 - 0.1 - 0.02 = 0.88.
  s.xMfM1 = 1 - s.xAlM1 - opx.cr - opx.ti;
  s.xMfM2 = 1 - opx.ca - opx.na - opx.mn;
  // Mg+Fe on M1 is split in the bulk Mg:Fe ratio, so xMgM1 + xFeM1 = xMfM1.
  s.xMgM1 = s.xMfM1 * opx.mg / (opx.mg + opx.fe);
  s.xFeM1 = s.xMfM1 * opx.fe / (opx.mg + opx.fe);
  s.xCrM1 = opx.cr;
  // Not clamped: Cr + 2Ti above Na gives a negative value.
  s.jd = opx.na - opx.cr - 2 * opx.ti;
  s.feMg = opx.fe / opx.mg;
  s.al = opx.al;
  s.cr = opx.cr;
  s.ti = opx.ti;
  s.na = opx.na;
  s.ca = opx.ca;
  return s;
}

OlivineSites OlivineSiteFractions(const Cations& ol) {
  return {
      .xFe = ol.fe / (ol.fe + ol.mg),
      .xMg = ol.mg / (ol.fe + ol.mg),
      .feMg = ol.fe / ol.mg,
  };
}

SpinelSites SpinelSiteFractions(const Cations& sp) {
  // Only the denominator of yCr and yFe3; xCr and xFe3 are per two octahedral sites instead.
  const double trivalent = sp.cr + sp.al + sp.fe3;
  return {
      .xMg = sp.mg / (sp.mg + sp.fe),
      .xFe2 = sp.fe / (sp.mg + sp.fe),
      .xCr = sp.cr / 2,
      .xFe3 = sp.fe3 / 2,
      .xTi = sp.ti,
      .yCr = sp.cr / trivalent,
      .yFe3 = sp.fe3 / trivalent,
      .fe2Mg = sp.fe / sp.mg,
  };
}

double LnKdGtOpx(const GarnetSites& gt, const OpxSites& opx) { return std::log(gt.feMg / opx.feMg); }

double LnKdGtOl(const GarnetSites& gt, const OlivineSites& ol) { return std::log(gt.feMg / ol.feMg); }

// The same as (Mg/Fe)_ol (Fe2+/Mg)_sp. An olivine with no Fe makes the first factor infinite.
double LnKdOlSp(const OlivineSites& ol, const SpinelSites& sp) {
  return std::log((1 / ol.feMg) * sp.fe2Mg);
}

GarnetAssemblage MakeGarnetAssemblage(const Cations& gt, const Cations& opx, const Cations& ol) {
  // The site fractions are filled first because the K_D's are computed from them, not from the
  // cations.
  GarnetAssemblage a{};
  a.gt = GarnetSiteFractions(gt);
  a.opx = OpxSiteFractions(opx);
  a.ol = OlivineSiteFractions(ol);
  a.lnKdGtOpx = LnKdGtOpx(a.gt, a.opx);
  a.lnKdGtOl = LnKdGtOl(a.gt, a.ol);
  return a;
}

SpinelAssemblage MakeSpinelAssemblage(const Cations& sp, const Cations& opx, const Cations& ol) {
  SpinelAssemblage a{};
  a.sp = SpinelSiteFractions(sp);
  a.opx = OpxSiteFractions(opx);
  a.ol = OlivineSiteFractions(ol);
  a.lnKdOlSp = LnKdOlSp(a.ol, a.sp);
  return a;
}

}  // namespace ormic::thermobar
