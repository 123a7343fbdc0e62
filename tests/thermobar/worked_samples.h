// SPDX-License-Identifier: GPL-3.0-or-later
// The worked samples of the thermobarometry methods note: five garnet and
// five spinel peridotite-like compositions (invented, plausible), oxide wt% in
// the order SiO2 TiO2 Al2O3 Cr2O3 FeO MnO NiO MgO CaO Na2O K2O.
#pragma once

#include <initializer_list>

#include "thermobar/solver.h"

namespace ormic::thermobar::worked {

// An analysis with every oxide given; omitted trailing values are 0.
inline Analysis Given(std::initializer_list<double> wt) {
  // Values fill wt by position from index 0, so each list must follow the oxide order given in the
  // header, and a shorter list leaves the later oxides untouched.
  Analysis a;
  a.present = true;
  int i = 0;
  for (double v : wt) a.wt[i++] = v;
  return a;
}

// ORs the oxide's bit into the blank mask and leaves wt as it is. Calls can be nested to blank
// several oxides, as in WithBlank(WithBlank(opx, kNa2O), kTiO2). The Analysis is taken by value,
// so the shared samples below never change.
inline Analysis WithBlank(Analysis a, Oxide oxide) {
  a.blank |= OxideBit(oxide);
  return a;
}

// Overwrites one wt entry and leaves present and the blank bits alone. For example, WithValue(opx,
// kCaO, 0) gives a reported zero, which differs from a blank made with WithBlank.
inline Analysis WithValue(Analysis a, Oxide oxide, double wt) {
  a.wt[oxide] = wt;
  return a;
}

// Each sample lists host garnet, then opx, then olivine, the same order as the host, opx and
// olivine slots. The olivine lists stop at CaO, so Na2O and K2O are 0.
inline const SampleAnalyses kG1{
    Given({41.5, 0.20, 21.0, 3.5, 7.5, 0.35, 0.01, 20.5, 5.0, 0.04}),
    Given({57.5, 0.05, 0.80, 0.30, 4.8, 0.12, 0.10, 35.0, 0.60, 0.15}),
    Given({41.0, 0, 0.02, 0.03, 8.0, 0.11, 0.38, 50.0, 0.05})};
inline const SampleAnalyses kG2{
    Given({41.8, 0.35, 22.2, 1.8, 8.2, 0.38, 0, 20.8, 4.6, 0.05}),
    Given({56.8, 0.12, 1.40, 0.35, 5.6, 0.13, 0.10, 34.0, 0.95, 0.32}),
    Given({40.7, 0, 0.03, 0.03, 9.2, 0.12, 0.37, 49.2, 0.08})};
inline const SampleAnalyses kG3{
    Given({41.6, 0.05, 20.2, 4.8, 7.2, 0.36, 0, 21.2, 5.3, 0.02}),
    Given({57.9, 0.01, 0.55, 0.25, 4.2, 0.11, 0.10, 35.6, 0.35, 0.10}),
    Given({41.2, 0, 0, 0, 7.4, 0.10, 0.39, 50.8, 0.03})};
inline const SampleAnalyses kG4{
    Given({41.9, 0.60, 20.8, 2.9, 7.2, 0.30, 0, 21.6, 4.4, 0.08}),
    Given({57.3, 0.18, 0.90, 0.32, 5.0, 0.11, 0.10, 34.6, 1.05, 0.25}),
    Given({40.9, 0, 0, 0, 8.6, 0.11, 0.36, 49.8, 0.09})};
inline const SampleAnalyses kG5{
    Given({41.2, 0.03, 18.5, 7.2, 6.5, 0.38, 0, 22.4, 3.6, 0.02}),
    Given({58.1, 0.01, 0.65, 0.35, 4.3, 0.10, 0.11, 36.0, 0.40, 0.08}),
    Given({41.3, 0, 0, 0, 7.1, 0.09, 0.40, 51.0, 0.03})};

// The spinel hosts give eight values, ending at MgO, so CaO, Na2O and K2O are 0.
inline const SampleAnalyses kS1{
    Given({0.05, 0.10, 45.0, 22.0, 12.0, 0.12, 0.30, 19.0}),
    Given({55.6, 0.10, 3.60, 0.60, 5.9, 0.13, 0.09, 33.1, 0.80, 0.10}),
    Given({40.9, 0, 0, 0, 9.3, 0.13, 0.38, 49.4, 0.07})};
inline const SampleAnalyses kS2{
    Given({0.08, 0.05, 56.5, 10.5, 10.6, 0.10, 0.38, 20.8}),
    Given({54.9, 0.12, 4.6, 0.35, 6.3, 0.14, 0.09, 32.5, 0.70, 0.12}),
    Given({40.6, 0, 0, 0, 10.1, 0.14, 0.37, 48.6, 0.06})};
inline const SampleAnalyses kS3{
    Given({0.06, 0.25, 35.0, 32.0, 14.0, 0.18, 0.22, 17.2}),
    Given({56.2, 0.05, 2.6, 0.70, 5.6, 0.13, 0.08, 33.6, 0.95, 0.05}),
    Given({41.0, 0, 0, 0, 8.7, 0.13, 0.39, 49.9, 0.08})};
inline const SampleAnalyses kS4{
    Given({0.04, 0.15, 50.0, 17.0, 11.5, 0.11, 0.33, 20.0}),
    Given({55.3, 0.14, 4.1, 0.50, 6.1, 0.14, 0.09, 32.8, 1.10, 0.14}),
    Given({40.8, 0, 0, 0, 9.7, 0.14, 0.37, 49.0, 0.10})};
inline const SampleAnalyses kS5{
    Given({0.05, 0.08, 28.0, 40.0, 15.5, 0.20, 0.18, 15.4}),
    Given({56.9, 0.02, 1.8, 0.65, 5.3, 0.12, 0.10, 34.3, 0.55, 0.03}),
    Given({41.2, 0, 0, 0, 8.3, 0.12, 0.40, 50.3, 0.05})};

// Each analysis is recalculated as its own mineral before the assemblage is built, and the host is
// read as garnet.
inline GarnetAssemblage GarnetOf(const SampleAnalyses& s) {
  return MakeGarnetAssemblage(Recalculate(Mineral::kGarnet, s.host),
                              Recalculate(Mineral::kOrthopyroxene, s.opx),
                              Recalculate(Mineral::kOlivine, s.olivine));
}

// Same as GarnetOf, but the host analysis is recalculated as spinel.
inline SpinelAssemblage SpinelOf(const SampleAnalyses& s) {
  return MakeSpinelAssemblage(Recalculate(Mineral::kSpinel, s.host),
                              Recalculate(Mineral::kOrthopyroxene, s.opx),
                              Recalculate(Mineral::kOlivine, s.olivine));
}

}  // namespace ormic::thermobar::worked
