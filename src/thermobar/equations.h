// SPDX-License-Identifier: GPL-3.0-or-later
// The thermometers and barometers, one file each, as pure functions of site
// fractions and P or T. T in K and P in kbar unless a name says otherwise
// (BA91 is written in GPa). Non-physical input gives NaN or infinity, which
// the solver reports as `not finite`.
#pragma once

#include "thermobar/sites.h"

namespace ormic::thermobar {

constexpr double Square(double x) { return x * x; }
constexpr double Cube(double x) { return x * x * x; }

// Garnet-assemblage thermometers, T in K at P in kbar.
double Ng09Temperature(const GarnetSites& gt, double lnKdGtOpx, double P);
double Ha84Temperature(const GarnetSites& gt, double lnKdGtOpx, double P);
double BkcaTemperature(double caOpx, double P);  // caOpx: Ca pfu on 6 O
double Ow79Temperature(const GarnetSites& gt, const OlivineSites& ol, double lnKdGtOl, double P);
// The volume term of OW79 (O'Neill 1980), exposed for tests.
double Ow79VolumeTerm(double P, double T);

// The Nimis & Grütter (2010) correction of a BKCa temperature, K to K.
double Ng10Corrected(double T);

// Garnet-assemblage barometers, P in kbar at T in K.
double Ng85Pressure(const GarnetSites& gt, const OpxSites& opx, double T);
// NG85 with a given Mg-Tschermak fraction in K and in the denominator (the
// M1 Mg+Fe stays on the NG85 X_Al^M1); NG85-T98 passes Taylor's.
double Ng85PressureWithMgTs(const GarnetSites& gt, const OpxSites& opx, double xMgTs, double T);
double Ng85T98Pressure(const GarnetSites& gt, const OpxSites& opx, double T);
double BknPressure(const GarnetSites& gt, const OpxSites& opx, double T);

// Spinel-assemblage thermometers, T in K.
double Ba91Temperature(const SpinelSites& sp, const OlivineSites& ol, double lnKdOlSp, double pGpa);
double Ow87Temperature(const SpinelSites& sp, const OlivineSites& ol, double lnKdOlSp, double P);
double Li95Temperature(const SpinelSites& sp, double lnKdOlSp);

}  // namespace ormic::thermobar
