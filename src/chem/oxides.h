// SPDX-License-Identifier: GPL-3.0-or-later
// The oxide table shared by both programs, the recalculation of an analysis
// to cations per formula unit, the ferric-iron estimates and the rules that
// prepare a mineral line's analysis before its model runs.
#pragma once

#include "numeric/extended.h"

#include <string_view>

#include "state/calc_state.h"

namespace ormic {

// Positions in every analysis, cation array and per-oxide table.
enum Oxide : int {
  kSiO2 = 1, kTiO2, kAl2O3, kCr2O3, kFe2O3, kFeO, kMnO, kMgO, kCaO, kNa2O, kK2O
};
enum Cation : int {
  kSi = 1, kTi, kAl, kCr, kFe3, kFe2, kMn, kMg, kCa, kNa, kK
};

struct OxideInfo {
  std::string_view label;        // five characters, printed as they stand
  std::string_view cationLabel;
  double mass;                   // g/mol
  int oxygens;                   // per oxide
  int cations;                   // per oxide
};

// Indexed 1..11 (entry 0 unused).
extern const OxideInfo kOxideTable[kOxideCount + 1];

// wt % of Fe2O3 per wt % of FeO (not recomputed from the masses).
inline constexpr Extended kFeOToFe2O3 = 1.111341_ext;

// Fills the phase names of the assemblage and resets the working analysis
// and the ideal log activities, as every run starts.
void DataSetup(CalcState& st);

// Cations on `oxygens` oxygens from `count` wt % values; sets the totals.
void FormulaFromAnalysis(MineralState& m, int count, int oxygens);

// Charge-balance estimate of Fe3+ for an analysis given without Fe2O3 by
// the rule and limit given; rewrites the cations, the cation total and
// FeO/Fe2O3 of the analysis.
void EstimateFerricIron(const FerricIron& ferric, MineralState& m, double total,
                        double idealCations, int oxygens);

// Runs EstimateFerricIron when the analysis has Fe2O3 exactly 0, more than
// the ideal number of cations and some FeO (and the phase has a rule).
void EstimateFerricIronIfNeeded(const FerricIron& ferric, MineralState& m,
                                double idealCations, int oxygens);

// Olivine (s = 1) or orthopyroxene (s = 2) analysis from Fe/(Fe+Mg); an
// orthopyroxene gets the Al2O3 of its phase's rule (the line's phase, or
// `phaseCode` when given).
void AnalysisFromFeNumber(const CalcState& st, MineralState& m, int siliconCount,
                          int octahedralCount, double feNumber, int phaseCode = -1);

// A line in the Fe-number form (Na2O above 90: K2O holds Fe/(Fe+Mg)) as the
// analysis of its phase (olivine and orthopyroxene; the others only lose
// Na2O and K2O). Returns the Fe number, or -1 for a line not in that form.
double ExpandFeNumber(const CalcState& st, MineralState& m, int phaseCode);

// The preparation rules of one mineral line (its phase's Preparation),
// applied after its values and name are read and before its model runs.
void PrepareMineral(CalcState& st);

// Whether the preparation of a line as read (`m`, of the phase) depends on
// the sample's T and P: a garnet without Fe2O3 (ferric iron from T) and a
// line in the Fe-number form (its opx Al2O3 from T and P).
bool PreparedAtConditions(const CalcState& st, const MineralState& m, int phaseCode);

inline constexpr std::string_view kGarnetWarning =
    "* warning: garnet Fe3 estimated from temperature";

}  // namespace ormic
