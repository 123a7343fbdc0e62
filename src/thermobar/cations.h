// SPDX-License-Identifier: GPL-3.0-or-later
// Oxide wt% to cations per formula unit for the thermobarometers: eleven
// oxides with total iron as FeO, a fixed oxygen basis per mineral, and spinel
// rescaled to three cations with Fe3+ from charge balance (Droop 1987). Kept
// apart from chem/, whose table and rules serve the oxybarometers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ormic::thermobar {

// Positions in an analysis, in the order the tables are written.
enum Oxide : int { kSiO2, kTiO2, kAl2O3, kCr2O3, kFeO, kMnO, kNiO, kMgO, kCaO, kNa2O, kK2O };
inline constexpr int kOxideCount = 11;

struct OxideInfo {
  std::string_view label;
  double mass;  // g/mol
  int cations;  // per oxide
  int oxygens;  // per oxide
};

// The molar masses every test value was computed with; other tables differ in
// the 4th-5th figure and move temperatures by hundredths of a kelvin.
inline constexpr std::array<OxideInfo, kOxideCount> kOxideTable{{
    {"SiO2", 60.084, 1, 2},
    {"TiO2", 79.865, 1, 2},
    {"Al2O3", 101.961, 2, 3},
    {"Cr2O3", 151.990, 2, 3},
    {"FeO", 71.846, 1, 1},
    {"MnO", 70.937, 1, 1},
    {"NiO", 74.689, 1, 1},
    {"MgO", 40.304, 1, 1},
    {"CaO", 56.079, 1, 1},
    {"Na2O", 61.979, 2, 1},
    {"K2O", 94.196, 2, 1},
}};

// One bit per oxide (bit i for Oxide i).
using OxideMask = std::uint16_t;
constexpr OxideMask OxideBit(Oxide oxide) { return static_cast<OxideMask>(1u << oxide); }

enum class Mineral : std::uint8_t { kGarnet, kOrthopyroxene, kOlivine, kSpinel };
std::string_view MineralName(Mineral mineral);

using OxideValues = std::array<double, kOxideCount>;

// An analysis as given. A set bit in `blank` marks an oxide that was not given
// (not analysed, or below detection): its wt value is not read. `present`
// false means the mineral has no analysis at all.
struct Analysis {
  OxideValues wt{};
  OxideMask blank = 0;
  bool present = false;
};

// Cations per formula unit. fe is Fe2+: all the iron except in spinel, where
// fe3 holds the Fe3+ share. sum is the cation total on the oxygen basis with
// all iron as Fe2+ (for spinel the S of the rescaling, before it).
struct Cations {
  double si = 0, ti = 0, al = 0, cr = 0, fe = 0, mn = 0, ni = 0, mg = 0, ca = 0, na = 0, k = 0;
  double fe3 = 0;
  double sum = 0;
};

// Cations on `oxygens` oxygens, all iron as Fe2+, every oxide counted.
Cations CationsOnOxygens(const OxideValues& wt, double oxygens);

// Garnet 12 O, opx 6 O, olivine 4 O; spinel 4 O rescaled to 3 cations with
// Fe3+ = 8 (1 - 3/S), kept within 0..Fe. Blank oxides count as 0.
Cations Recalculate(Mineral mineral, const Analysis& analysis);

// Which blanks stop the calculation and which are taken as 0 with a flag;
// any other blank is taken as 0 silently.
struct BlankRules {
  OxideMask required;
  OxideMask minor;
};
BlankRules BlankRulesFor(Mineral mineral);

}  // namespace ormic::thermobar
