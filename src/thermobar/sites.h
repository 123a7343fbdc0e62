// SPDX-License-Identifier: GPL-3.0-or-later
// Site fractions and Fe-Mg distribution coefficients that several
// thermobarometers share, and the two assemblages built from them.
#pragma once

#include "thermobar/cations.h"

namespace ormic::thermobar {

// Garnet on 12 O: X site Ca, Mg, Fe, Mn; Y site Cr, Al.
struct GarnetSites {
  double xCa, xMg, xFe, xMn;
  double xCr, xAl;
  double feMg;  // Fe/Mg
};

// Opx on 6 O, the Nickel & Green (1985) charge-balance model. The cations the
// fractions come from are kept: the Mg-Tschermak variants of NG85-T98 and
// BKN and the Ca of BKCa read them.
struct OpxSites {
  double xAlM1;  // Al on M1
  double xMfM1;  // Mg+Fe on M1
  double xMfM2;  // Mg+Fe on M2
  double xMgM1, xFeM1;
  double xCrM1;  // Cr pfu: NG85 leave it undefined
  double jd;     // Na not balanced by Cr and 2Ti
  double feMg;
  double al, cr, ti, na, ca;
};

// Olivine on 4 O.
struct OlivineSites {
  double xFe, xMg;  // Fe/(Fe+Mg), Mg/(Fe+Mg)
  double feMg;
};

// Spinel on 3 cations (after the Fe3+ estimate). Cr and Fe3+ per two
// octahedral sites, Ti per formula; Y_* over the trivalent cations (LI95).
struct SpinelSites {
  double xMg, xFe2;  // Mg/(Mg+Fe2+), Fe2+/(Mg+Fe2+)
  double xCr, xFe3, xTi;
  double yCr, yFe3;
  double fe2Mg;  // Fe2+/Mg
};

GarnetSites GarnetSiteFractions(const Cations& gt);
OpxSites OpxSiteFractions(const Cations& opx);
OlivineSites OlivineSiteFractions(const Cations& ol);
SpinelSites SpinelSiteFractions(const Cations& sp);

// The orientation differs: garnet over opx or olivine as (Fe/Mg)/(Fe/Mg);
// olivine over spinel as (Mg/Fe)_ol (Fe2+/Mg)_sp.
double LnKdGtOpx(const GarnetSites& gt, const OpxSites& opx);
double LnKdGtOl(const GarnetSites& gt, const OlivineSites& ol);
double LnKdOlSp(const OlivineSites& ol, const SpinelSites& sp);

// What the garnet-assemblage calibrations read (gt + opx + ol).
struct GarnetAssemblage {
  GarnetSites gt;
  OpxSites opx;
  OlivineSites ol;
  double lnKdGtOpx;
  double lnKdGtOl;
};

// What the spinel-assemblage calibrations read (sp + opx + ol).
struct SpinelAssemblage {
  SpinelSites sp;
  OpxSites opx;
  OlivineSites ol;
  double lnKdOlSp;
};

GarnetAssemblage MakeGarnetAssemblage(const Cations& gt, const Cations& opx, const Cations& ol);
SpinelAssemblage MakeSpinelAssemblage(const Cations& sp, const Cations& opx, const Cations& ol);

}  // namespace ormic::thermobar
