// SPDX-License-Identifier: GPL-3.0-or-later
#include "chem/oxides.h"

#include <cmath>

namespace ormic {

// Rows follow the Oxide and Cation enums, so kOxideTable[kMgO] describes MgO and its cation kMg.
// Row 0 is empty so that indices 1..kOxideCount can be used directly. Each row gives the molar
// mass and the oxygens and cations per oxide formula that FormulaFromAnalysis works from.
const OxideInfo kOxideTable[kOxideCount + 1] = {
    {"", "", 0, 0, 0},
    {" SiO2", "   Si", 60.09, 2, 1},
    {" TiO2", "   Ti", 79.9, 2, 1},
    {"Al2O3", "   Al", 101.94, 3, 2},
    {"Cr2O3", "   Cr", 152.02, 3, 2},
    {"Fe2O3", "  Fe3", 159.7, 3, 2},
    {"  FeO", "  Fe2", 71.85, 1, 1},
    {"  MnO", "   Mn", 70.94, 1, 1},
    {"  MgO", "   Mg", 40.32, 1, 1},
    {"  CaO", "   Ca", 56.08, 1, 1},
    {" Na2O", "   Na", 61.98, 1, 2},
    {"  K2O", "    K", 94.2, 1, 2},
};

void DataSetup(CalcState& st) {
  // Every slot is cleared first so that codes above this assemblage's phase count keep no names
  // from an earlier assemblage; phase codes run from 1.
  st.run.phaseNames.fill(std::string_view());
  const Assemblage& a = *st.assemblage;
  for (int code = 1; code <= a.PhaseCount(); ++code) st.run.phaseNames[code] = a.PhaseOf(code)->name;
  for (int i = 1; i <= kOxideCount; ++i) {
    st.line.mineral.analysis[i] = 0;
    st.line.mineral.lnIdeal[i] = -20;
  }
}

// Moles of each oxide are weighted by its oxygens, and one factor scales all of them to `oxygens`
// oxygens; each cation count is that scaled mole count times the cations per oxide. Example,
// oxygens 4: SiO2 60.09 and MgO 80.64 give 1 and 2 mol and 4 oxygens, so the factor is 1, giving
// Si 1, Mg 2 and cationTotal 3. Only the first `count` entries are read or written.
void FormulaFromAnalysis(MineralState& m, int count, int oxygens) {
  double total = 0;
  for (int i = 1; i <= count; ++i) total += m.analysis[i];
  m.analysisTotal = total;

  double moles[kOxideCount + 1];
  double oxygenSum = 0;
  for (int i = 1; i <= count; ++i) {
    moles[i] = m.analysis[i] / kOxideTable[i].mass;
    oxygenSum += kOxideTable[i].oxygens * moles[i];
  }
  const double factor = oxygens / oxygenSum;

  double cationSum = 0;
  for (int i = 1; i <= count; ++i) {
    m.cations[i] = kOxideTable[i].cations * factor * moles[i];
    cationSum += m.cations[i];
  }
  m.cationTotal = cationSum;
}

namespace {

// The scaling is raised so that Fe3+/(Fe3+ + Fe2+) never exceeds the
// limit, and that scaling is kept.
void EstimateBoundedScaling(MineralState& m, double total, double idealCations,
                              int oxygens, double limit) {
  // All cations are multiplied by r. The positive charge lost, (1 - r) times the 2·oxygens of the
  // oxygen frame, is made up by turning that many Fe2+ into Fe3+. After the split, Fe3+ + Fe2+
  // equals r times the unscaled Fe2+, so the ratio is (1 - r)·2·oxygens / (r·Fe2+), which stays at
  // or below `limit` just when r is at least rBound.
  const double feoTotal = m.analysis[kFeO];
  // Example: with idealCations 3 and total 3.06 on 4 oxygens, r ≈ 0.980 and Fe3+ becomes (1 - r)·8
  // ≈ 0.157.
  double r = idealCations / total;
  const double rBound = 2 * oxygens / (2 * oxygens + limit * m.cations[kFe2]);
  if (rBound > r) r = rBound;
  for (int i = 1; i <= kOxideCount; ++i) m.cations[i] = m.cations[i] * r;
  m.cationTotal = m.cationTotal * r;
  m.cations[kFe3] = (1 - r) * 2 * oxygens;
  m.cations[kFe2] = m.cations[kFe2] - m.cations[kFe3];
  const double ratio = m.cations[kFe3] / (m.cations[kFe3] + m.cations[kFe2]);
  // Until here all iron is in FeO; its Fe3+ share is converted to Fe2O3 wt % by kFeOToFe2O3 and
  // the rest stays FeO.
  m.analysis[kFe2O3] = static_cast<double>(ratio * feoTotal * kFeOToFe2O3);
  m.analysis[kFeO] = (1 - ratio) * feoTotal;
}

// Stoichiometric scaling; past the limit the whole formula is
// recalculated from an analysis with Fe3+/total Fe set to the limit.
void EstimateRecalculateAtLimit(MineralState& m, double total, double idealCations,
                               int oxygens, double limit) {
  const double feoTotal = m.analysis[kFeO];
  // This uses the same charge split as the bounded rule, but r is never raised. FeO keeps the Fe2+
  // share of the scaled iron and the Fe3+ share becomes Fe2O3.
  const double r = idealCations / total;
  for (int i = 1; i <= kOxideCount; ++i) m.cations[i] = m.cations[i] * r;
  m.cationTotal = m.cationTotal * r;
  const double fe = m.cations[kFe2];
  m.cations[kFe3] = (1 - r) * 2 * oxygens;
  const double feoNew = (fe - m.cations[kFe3]) / fe * feoTotal;
  const double fe2o3New = static_cast<double>((feoTotal - feoNew) * kFeOToFe2O3);
  m.cations[kFe2] = fe - m.cations[kFe3];
  const double ratio = m.cations[kFe3] / fe;
  // When the split leaves negative Fe2+ or too much Fe3+, the scaling is dropped. The analysis is
  // set to Fe3+/total Fe = limit and the cations of all oxides are recalculated from it, so they
  // are no longer scaled to idealCations.
  if (m.cations[kFe2] < 0 || ratio > limit) {
    m.analysis[kFeO] = (1 - limit) * feoTotal;
    m.analysis[kFe2O3] = static_cast<double>(limit * feoTotal * kFeOToFe2O3);
    FormulaFromAnalysis(m, kOxideCount, oxygens);
  } else {
    m.analysis[kFeO] = feoNew;
    m.analysis[kFe2O3] = fe2o3New;
  }
}

}  // namespace

void EstimateFerricIron(const FerricIron& ferric, MineralState& m, double total,
                        double idealCations, int oxygens) {
  switch (ferric.rule) {
    case FerricRule::kBoundedScaling:
      EstimateBoundedScaling(m, total, idealCations, oxygens, ferric.limit);
      break;
    case FerricRule::kRecalculateAtLimit:
      EstimateRecalculateAtLimit(m, total, idealCations, oxygens, ferric.limit);
      break;
    // kNone leaves the analysis and the cations as they are.
    case FerricRule::kNone:
      break;
  }
}

void EstimateFerricIronIfNeeded(const FerricIron& ferric, MineralState& m,
                                double idealCations, int oxygens) {
  // Passing the current cationTotal as total makes r = idealCations / cationTotal below 1, so Fe3+
  // comes out positive. The cations must already be those of FormulaFromAnalysis on `oxygens`
  // oxygens.
  if (m.analysis[kFe2O3] == 0 && m.cationTotal > idealCations &&
      m.analysis[kFeO] > 0) {
    EstimateFerricIron(ferric, m, m.cationTotal, idealCations, oxygens);
  }
}

void AnalysisFromFeNumber(const CalcState& st, MineralState& m, int siliconCount,
                          int octahedralCount, double feNumber, int phaseCode) {
  const double x = feNumber;
  // The three parts are the masses of siliconCount SiO2 and octahedralCount (Mg,Fe)O, using
  // kOxideTable's molar masses. They are then scaled to the wt % the minor oxides leave. Example:
  // olivine at 0.1 with no minor oxides gives 60.09, 72.576 and 14.37, summing to 147.036, which
  // yields SiO2 40.87, MgO 49.36 and FeO 9.77.
  const double sio2Part = siliconCount * 60.09;
  const double mgoPart = octahedralCount * (1 - x) * 40.32;
  const double feoPart = octahedralCount * x * 71.85;
  // Only orthopyroxene gets fixed TiO2, Cr2O3 and CaO, plus an Al2O3 from its phase at the
  // sample's T and P (4.0 when the phase has no such rule). An olivine keeps the minor oxides
  // already in m.
  if (siliconCount == 2) {
    m.analysis[kTiO2] = 0.1;
    m.analysis[kCr2O3] = 0.1;
    m.analysis[kCaO] = 0.6;
    const Phase* phase = st.assemblage->PhaseOf(phaseCode >= 0 ? phaseCode : st.line.phaseCode);
    m.analysis[kAl2O3] = phase != nullptr && phase->feNumberAlumina != nullptr
                             ? phase->feNumberAlumina(st.sample.temperature, st.sample.pressure)
                             : 4.0;
  }
  const double rest = 100 - m.analysis[kTiO2] - m.analysis[kAl2O3] -
                      m.analysis[kCr2O3] - m.analysis[kMnO] - m.analysis[kCaO];
  const double partSum = sio2Part + mgoPart + feoPart;
  m.analysis[kSiO2] = sio2Part * rest / partSum;
  m.analysis[kMgO] = mgoPart * rest / partSum;
  m.analysis[kFeO] = feoPart * rest / partSum;
}

double ExpandFeNumber(const CalcState& st, MineralState& m, int phaseCode) {
  // The negated test also turns away a NaN Na2O. For a phase that is neither olivine nor
  // orthopyroxene, or a code with no phase, the analysis only loses the two marker oxides.
  if (!(m.analysis[kNa2O] > 90)) return -1;
  const double feNumber = m.analysis[kK2O];
  const Phase* phase = st.assemblage->PhaseOf(phaseCode);
  const Preparation preparation = phase != nullptr ? phase->preparation : Preparation::kNone;
  if (preparation == Preparation::kOlivine) {
    AnalysisFromFeNumber(st, m, 1, 2, feNumber, phaseCode);
  } else if (preparation == Preparation::kOrthopyroxene) {
    AnalysisFromFeNumber(st, m, 2, 2, feNumber, phaseCode);
  }
  m.analysis[kNa2O] = 0;
  m.analysis[kK2O] = 0;
  return feNumber;
}

bool PreparedAtConditions(const CalcState& st, const MineralState& m, int phaseCode) {
  const Phase* phase = st.assemblage->PhaseOf(phaseCode);
  if (phase == nullptr) return false;
  if (phase->preparation == Preparation::kGarnet && m.analysis[kFe2O3] == 0) return true;
  return m.analysis[kNa2O] > 90;  // the Fe-number form (ExpandFeNumber)
}

void PrepareMineral(CalcState& st) {
  MineralState& m = st.line.mineral;
  const Phase* phase = st.assemblage->PhaseOf(st.line.phaseCode);
  const Preparation preparation = phase != nullptr ? phase->preparation : Preparation::kNone;

  // Garnet Fe3+ from temperature.
  if (preparation == Preparation::kGarnet && m.analysis[kFe2O3] == 0) {
    // The warning is set on the sample for each garnet line whose Fe3+ is estimated. The fraction
    // exp(0.288 - 4115/T) splits the given FeO, and the Fe3+ part becomes Fe2O3 wt % through
    // kFeOToFe2O3.
    st.sample.garnetWarning = kGarnetWarning;
    const double ratio = std::exp(0.288 - 4115 / st.sample.temperature);
    const double feo = m.analysis[kFeO];
    m.analysis[kFe2O3] = static_cast<double>(ratio * feo * kFeOToFe2O3);
    m.analysis[kFeO] = (1 - ratio) * feo;
  }

  const double feNumber = ExpandFeNumber(st, m, st.line.phaseCode);
  // phase is non-null here because kOrthopyroxene is only taken from a found phase. Only a phase
  // with feNumberFoldsFerric stores the Fe number on the sample, and a stored value above 0 makes
  // the next block fold Fe2O3 into FeO.
  if (feNumber >= 0 && preparation == Preparation::kOrthopyroxene && phase->feNumberFoldsFerric) {
    st.sample.opxFeNumber = feNumber;
  }

  if (preparation == Preparation::kOrthopyroxene) {
    // Folding converts all Fe2O3 back to FeO wt % and leaves 0.001 Fe2O3 without taking it from
    // FeO. The check below then does not fire, since Fe2O3 is no longer 0.
    if (st.useOldMethod || st.sample.opxFeNumber > 0) {
      m.analysis[kFeO] =
          static_cast<double>(m.analysis[kFeO] + m.analysis[kFe2O3] / kFeOToFe2O3);
      m.analysis[kFe2O3] = 0.001;
    }
    // An unfolded line without Fe2O3 gets 0.4 wt % Fe2O3, taken from FeO as 0.4 / 1.111341 ≈ 0.36
    // wt %.
    if (m.analysis[kFe2O3] == 0) {
      m.analysis[kFe2O3] = 0.4;
      m.analysis[kFeO] = static_cast<double>(m.analysis[kFeO] - 0.4_ext / kFeOToFe2O3);
    }
  }

  if (preparation == Preparation::kOlivine) {
    // Every olivine line has its Fe2O3 set to 0.001, replacing any value given, with the FeO
    // equivalent taken from FeO.
    m.analysis[kFe2O3] = 0.001;
    m.analysis[kFeO] = static_cast<double>(m.analysis[kFeO] - 0.001_ext / kFeOToFe2O3);
  }
}

}  // namespace ormic
