// SPDX-License-Identifier: GPL-3.0-or-later
// Oxide table, recalculation to cations, ferric-iron estimates, Fe-number
// analyses and the preparation rules of a mineral line.
#include "assemblages/assemblages.h"
#include "chem/oxides.h"
#include "input/text_fields.h"
#include "support/phase_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"

namespace ormic {
namespace {

using Analysis = std::vector<std::pair<int, double>>;  // oxide position, wt %

// Every oxide is zeroed first, so only the listed 1-based positions hold values.
MineralState Mineral(const Analysis& values) {
  MineralState m;
  for (int i = 1; i <= kOxideCount; ++i) m.analysis[i] = 0;
  for (const auto& [i, v] : values) m.analysis[i] = v;
  return m;
}

// Half a unit in the last printed place.
double Places(int decimals) { return 0.5 * std::pow(10.0, -decimals); }

// ---------------------------------------------------------------------------
// Oxide table

TEST(OxideTableTest, LabelsMassesAndStoichiometry) {
  struct Row {
    int position;
    const char* label;
    const char* cationLabel;
    double mass;
    int oxygens;
    int cations;
  } rows[] = {
      {kSiO2, " SiO2", "   Si", 60.09, 2, 1},  {kTiO2, " TiO2", "   Ti", 79.9, 2, 1},
      {kAl2O3, "Al2O3", "   Al", 101.94, 3, 2}, {kCr2O3, "Cr2O3", "   Cr", 152.02, 3, 2},
      {kFe2O3, "Fe2O3", "  Fe3", 159.7, 3, 2},  {kFeO, "  FeO", "  Fe2", 71.85, 1, 1},
      {kMnO, "  MnO", "   Mn", 70.94, 1, 1},    {kMgO, "  MgO", "   Mg", 40.32, 1, 1},
      {kCaO, "  CaO", "   Ca", 56.08, 1, 1},    {kNa2O, " Na2O", "   Na", 61.98, 1, 2},
      {kK2O, "  K2O", "    K", 94.2, 1, 2},
  };
  // The counter checks that kSiO2 to kK2O are 1 to 11, in table order.
  int position = 0;
  for (const Row& r : rows) {
    EXPECT_EQ(r.position, ++position);
    const OxideInfo& o = kOxideTable[r.position];
    EXPECT_EQ(o.label, r.label);
    EXPECT_EQ(o.cationLabel, r.cationLabel);
    EXPECT_EQ(o.mass, r.mass) << r.label;
    EXPECT_EQ(o.oxygens, r.oxygens) << r.label;
    EXPECT_EQ(o.cations, r.cations) << r.label;
  }
  // Dividing an Fe2O3 weight by this factor gives its FeO equivalent; the ferric-iron tests below
  // rely on that.
  EXPECT_EQ(static_cast<double>(kFeOToFe2O3), 1.111341);
}

// For both built-in assemblages, DataSetup must set the phase names from the assemblage and blank
// every entry after them up to kMaxListSize. It must also zero the analysis and set every ideal
// log activity to -20.
TEST(DataSetupTest, FillsPhaseNamesAndResetsAnalysisAndIdealActivities) {
  for (const Assemblage* const p : {&kVantorAssemblage, &kBrenmarAssemblage}) {
    auto st = std::make_unique<CalcState>(*p);
    for (int i = 1; i <= kOxideCount; ++i) {
      st->line.mineral.analysis[i] = 5;
      st->line.mineral.lnIdeal[i] = 1;
    }
    // Entry 7 lies past both name lists, so it shows that the stale tail is cleared.
    st->run.phaseNames[7] = "stale";
    DataSetup(*st);
    const std::vector<std::string> names =
        p == &kVantorAssemblage ? std::vector<std::string>{"g", "opx", "ol", "cpx"}
                             : std::vector<std::string>{"sp", "opx", "ol"};
    for (int i = 1; i <= kMaxListSize; ++i) {
      const std::string want = i <= static_cast<int>(names.size()) ? names[i - 1] : "";
      EXPECT_EQ(st->run.phaseNames[i], want) << "entry " << i;
    }
    for (int i = 1; i <= kOxideCount; ++i) {
      EXPECT_EQ(st->line.mineral.analysis[i], 0);
      EXPECT_EQ(st->line.mineral.lnIdeal[i], -20);
    }
  }
}

// ---------------------------------------------------------------------------
// Recalculation to cations

TEST(FormulaFromAnalysisTest, ForsteriteOnFourOxygens) {
  // 42.7 / 60.09 = 0.7106 mol SiO2 and 57.3 / 40.32 = 1.4211 mol MgO are close to 1:2, so the four
  // oxygens give Si 1 and Mg 2.
  MineralState m = Mineral({{kSiO2, 42.7}, {kMgO, 57.3}});
  FormulaFromAnalysis(m, kOxideCount, 4);
  EXPECT_NEAR(m.cations[kSi], 1.0000, Places(4));
  EXPECT_NEAR(m.cations[kMg], 2.0000, Places(4));
  EXPECT_NEAR(m.analysisTotal, 100.0, Places(1));
  EXPECT_NEAR(m.cationTotal, 2.99998, Places(5));
  // The other cations come out as exact zeros rather than NaN, because the oxygen sum is nonzero.
  for (const int i : {kTi, kAl, kCr, kFe3, kFe2, kMn, kCa, kNa, kK}) {
    EXPECT_EQ(m.cations[i], 0) << "cation " << i;
  }
}

// One mole of an oxide with one mole of SiO2, on the oxygens of both: the
// cations come out as the table's cations per oxide, which checks every mass,
// oxygen count and cation count together.
TEST(FormulaFromAnalysisTest, OneMoleOfEachOxideWithOneMoleOfSilica) {
  // 60.09 g is one mole of SiO2 and o.mass is one mole of the other oxide, so on 2 + o.oxygens
  // oxygens no scaling is needed.
  for (int i = kTiO2; i <= kK2O; ++i) {
    const OxideInfo& o = kOxideTable[i];
    MineralState m = Mineral({{kSiO2, 60.09}, {i, o.mass}});
    FormulaFromAnalysis(m, kOxideCount, 2 + o.oxygens);
    EXPECT_NEAR(m.cations[kSi], 1.0, 1e-12) << o.label;
    EXPECT_NEAR(m.cations[i], o.cations, 1e-12) << o.label;
    EXPECT_NEAR(m.cationTotal, 1.0 + o.cations, 1e-12) << o.label;
    EXPECT_NEAR(m.analysisTotal, 60.09 + o.mass, 1e-12) << o.label;
  }
}

// FeO gives only Fe2 and Fe2O3 gives only Fe3; nothing is redistributed between them.
TEST(FormulaFromAnalysisTest, IronStaysWhereItWasGiven) {
  // Magnetite-like: FeO and Fe2O3 in molar ratio 1:1 on 4 oxygens.
  MineralState m = Mineral({{kFeO, 71.85}, {kFe2O3, 159.7}});
  FormulaFromAnalysis(m, kOxideCount, 4);
  EXPECT_NEAR(m.cations[kFe2], 1.0, 1e-12);
  EXPECT_NEAR(m.cations[kFe3], 2.0, 1e-12);
  EXPECT_NEAR(m.cationTotal, 3.0, 1e-12);
}

// With nothing to normalise, every cation and the total come out NaN, and the call returns without
// error.
TEST(FormulaFromAnalysisTest, AllZeroAnalysisGivesNotANumberWithoutError) {
  MineralState m = Mineral({});
  FormulaFromAnalysis(m, kOxideCount, 12);
  EXPECT_EQ(m.analysisTotal, 0);
  for (int i = 1; i <= kOxideCount; ++i) EXPECT_TRUE(std::isnan(m.cations[i])) << i;
  EXPECT_TRUE(std::isnan(m.cationTotal));
}

// ---------------------------------------------------------------------------
// Ferric-iron estimates

const Analysis kOpxAnalysis = {{kSiO2, 53.0}, {kTiO2, 0.1}, {kAl2O3, 4.0}, {kCr2O3, 0.5},
                               {kFeO, 6.0},   {kMnO, 0.1},  {kMgO, 34.0},  {kCaO, 0.8},
                               {kNa2O, 0.1}};
const Analysis kSpinelAnalysis = {{kSiO2, 0.1},  {kTiO2, 0.1}, {kAl2O3, 50.0}, {kCr2O3, 15.0},
                                  {kFeO, 14.0},  {kMnO, 0.1},  {kMgO, 20.5}};

// The ferric share of all iron cations, Fe3 / (Fe3 + Fe2).
double FerricShare(const MineralState& m) {
  return m.cations[kFe3] / (m.cations[kFe3] + m.cations[kFe2]);
}

// The opx totals 4.04625 cations on 6 oxygens, above the ideal 4. The share is held at the limit
// 0.15: FeO keeps 85 % of 6.0, which is 5.1, and Fe2O3 gets 0.9 * 1.111341 = 1.00021. Because the
// limit binds, the total stays above 4 (4.03734).
TEST(EstimateFerricIronTest, BoundedScalingRaisesTheScalingToHoldTheLimit) {
  MineralState m = Mineral(kOpxAnalysis);
  FormulaFromAnalysis(m, kOxideCount, 6);
  EXPECT_NEAR(m.cationTotal, 4.04625, Places(5));
  EstimateFerricIron({FerricRule::kBoundedScaling, 0.15}, m, m.cationTotal, 4, 6);
  EXPECT_NEAR(FerricShare(m), 0.15, 1e-12);
  EXPECT_NEAR(m.cationTotal, 4.03734, Places(5));
  EXPECT_NEAR(m.analysis[kFe2O3], 1.00021, Places(5));
  EXPECT_NEAR(m.analysis[kFeO], 5.1, 1e-12);
  // Nothing but iron is rewritten in the analysis.
  EXPECT_EQ(m.analysis[kSiO2], 53.0);
  EXPECT_EQ(m.analysis[kMgO], 34.0);
}

// With limit 0.95 the scaling r = 4 / 4.04625 = 0.98857 is not bounded. The total becomes exactly
// 4, every cation is scaled by r, and Fe3 = (1 - r) * 12 = 0.137, with 12 being twice the 6
// oxygens.
TEST(EstimateFerricIronTest, BoundedScalingBelowTheLimitScalesToTheIdealCount) {
  MineralState m = Mineral(kOpxAnalysis);
  FormulaFromAnalysis(m, kOxideCount, 6);
  const double total = m.cationTotal;
  const double mgBefore = m.cations[kMg];
  const double ironBefore = m.cations[kFe2];
  EstimateFerricIron({FerricRule::kBoundedScaling, 0.95}, m, total, 4, 6);
  const double r = 4 / total;
  EXPECT_NEAR(m.cationTotal, 4.0, 1e-12);
  EXPECT_NEAR(m.cations[kMg], mgBefore * r, 1e-12);
  EXPECT_NEAR(m.cations[kFe3], (1 - r) * 12, 1e-12);
  EXPECT_NEAR(m.cations[kFe3] + m.cations[kFe2], ironBefore * r, 1e-12);
  EXPECT_LT(FerricShare(m), 0.95);
  // The iron of the analysis is only split, not changed in amount.
  EXPECT_NEAR(m.analysis[kFeO] + m.analysis[kFe2O3] / 1.111341, 6.0, 1e-12);
  EXPECT_NEAR(m.analysis[kFe2O3] / 1.111341 / 6.0, FerricShare(m), 1e-12);
}

// At the limit 0.1 the analysis is rewritten: FeO 6.0 * 0.9 = 5.4 and Fe2O3 0.6 * 1.111341 =
// 0.66680. The cations are then recalculated from that analysis.
TEST(EstimateFerricIronTest, RecalculationAtTheLimit) {
  MineralState m = Mineral(kOpxAnalysis);
  FormulaFromAnalysis(m, kOxideCount, 6);
  EstimateFerricIron({FerricRule::kRecalculateAtLimit, 0.1}, m, m.cationTotal, 4, 6);
  EXPECT_NEAR(m.analysis[kFeO], 5.4, 1e-12);
  EXPECT_NEAR(m.analysis[kFe2O3], 0.66680, Places(5));
  EXPECT_NEAR(m.cationTotal, 4.04030, Places(5));
  EXPECT_NEAR(FerricShare(m), 0.1, Places(5));
  // The cations are those of the rewritten analysis.
  MineralState again = m;
  FormulaFromAnalysis(again, kOxideCount, 6);
  for (int i = 1; i <= kOxideCount; ++i) EXPECT_EQ(m.cations[i], again.cations[i]) << i;
  EXPECT_EQ(m.analysisTotal, again.analysisTotal);
}

// The spinel totals 3.04427 cations on 4 oxygens, with ideal 3. The limit 0.9 does not bind, so
// the total ends at exactly 3.
TEST(EstimateFerricIronTest, SpinelOnFourOxygens) {
  MineralState m = Mineral(kSpinelAnalysis);
  FormulaFromAnalysis(m, kOxideCount, 4);
  EXPECT_NEAR(m.cationTotal, 3.04427, Places(5));
  EstimateFerricIron({FerricRule::kRecalculateAtLimit, 0.9}, m, m.cationTotal, 3, 4);
  EXPECT_NEAR(m.cationTotal, 3.0, 1e-12);
  EXPECT_NEAR(m.cations[kFe3], 0.11634, Places(5));
  EXPECT_NEAR(m.cations[kFe2], 0.19361, Places(5));
  EXPECT_NEAR(m.analysis[kFe2O3], 5.83997, Places(5));
  EXPECT_NEAR(m.analysis[kFeO], 8.74512, Places(5));
}

struct EstimateCase {
  const char* label;
  FerricRule rule;
  double fe2o3;
  double feo;
  bool idealIsTotal;  // ideal cation count equal to the recalculated total
  double ideal;
  bool estimated;
};

class EstimateIfNeededTest : public ::testing::TestWithParam<EstimateCase> {};

// The estimate runs only when Fe2O3 is zero (-0.0 counts as zero), the total exceeds the ideal and
// FeO is above zero. Otherwise the analysis, the cations and the total must stay bit-identical.
TEST_P(EstimateIfNeededTest, RunsOnlyForZeroFe2O3ExcessCationsAndSomeFeO) {
  const EstimateCase& c = GetParam();
  MineralState m = Mineral(kSpinelAnalysis);
  m.analysis[kFe2O3] = c.fe2o3;
  m.analysis[kFeO] = c.feo;
  FormulaFromAnalysis(m, kOxideCount, 4);
  const MineralState before = m;
  // Passing the computed total itself makes the "equal" case exact.
  const double ideal = c.idealIsTotal ? m.cationTotal : c.ideal;
  EstimateFerricIronIfNeeded({c.rule, 0.9}, m, ideal, 4);
  if (c.estimated) {
    EXPECT_GT(m.analysis[kFe2O3], 0.5);
    EXPECT_LT(m.analysis[kFeO], c.feo);
    EXPECT_NEAR(m.cationTotal, 3.0, 1e-12);
  } else {
    for (int i = 1; i <= kOxideCount; ++i) {
      EXPECT_EQ(m.analysis[i], before.analysis[i]) << i;
      EXPECT_EQ(m.cations[i], before.cations[i]) << i;
    }
    EXPECT_EQ(m.cationTotal, before.cationTotal);
  }
}

// Each refusing case breaks one condition: Fe2O3 0.001, an ideal equal to the total, an ideal of
// 3.1 above the total of 3.04427, or no FeO.
INSTANTIATE_TEST_SUITE_P(
    Conditions, EstimateIfNeededTest,
    ::testing::Values(
        EstimateCase{"AllThreeHold", FerricRule::kRecalculateAtLimit, 0.0, 14.0, false, 3, true},
        EstimateCase{"NegativeZeroFe2O3", FerricRule::kRecalculateAtLimit, -0.0, 14.0, false, 3, true},
        EstimateCase{"BoundedScaling", FerricRule::kBoundedScaling, 0.0, 14.0, false, 3, true},
        EstimateCase{"Fe2O3Given", FerricRule::kRecalculateAtLimit, 0.001, 14.0, false, 3, false},
        EstimateCase{"TotalEqualsIdeal", FerricRule::kRecalculateAtLimit, 0.0, 14.0, true, 0, false},
        EstimateCase{"TotalBelowIdeal", FerricRule::kRecalculateAtLimit, 0.0, 14.0, false, 3.1, false},
        EstimateCase{"NoFeO", FerricRule::kRecalculateAtLimit, 0.0, 0.0, false, 2, false}),
    [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// Fe-number analyses

struct FeNumberCase {
  const char* label;
  const Assemblage* program;
  int silicon;
  double temperature;  // K
  double pressure;     // kbar
  Analysis given;      // values read from the line
  double feNumber;
  Analysis expected;
  int decimals;
};

class FeNumberTest : public ::testing::TestWithParam<FeNumberCase> {};

// The olivine or opx analysis is built from the sample's P and T and an Fe number. The Fe number
// is the molar Fe / (Fe + Mg), since 9.7731 / 71.85 against 49.3593 / 40.32 gives 0.1000.
TEST_P(FeNumberTest, BuildsTheAnalysis) {
  const FeNumberCase& c = GetParam();
  auto st = std::make_unique<CalcState>(*c.program);
  st->sample.temperature = c.temperature;
  st->sample.pressure = c.pressure;
  MineralState m = Mineral(c.given);
  // The Fe2O3, Na2O and K2O values set here must come out unchanged.
  m.analysis[kFe2O3] = 0.3;
  m.analysis[kNa2O] = 99;
  m.analysis[kK2O] = c.feNumber;
  // A silicon count of 2 marks orthopyroxene and 1 marks olivine.
  st->line.phaseCode = c.silicon == 2 ? kOpxCode : kOlivineCode;
  AnalysisFromFeNumber(*st, m, c.silicon, 2, c.feNumber);
  for (const auto& [i, v] : c.expected) {
    EXPECT_NEAR(m.analysis[i], v, Places(c.decimals)) << kOxideTable[i].label;
  }
  // Fe2O3, Na2O and K2O are not touched.
  EXPECT_EQ(m.analysis[kFe2O3], 0.3);
  EXPECT_EQ(m.analysis[kNa2O], 99);
  EXPECT_EQ(m.analysis[kK2O], c.feNumber);
}

// Each analysis sums to 100 wt %: 40.8675 + 49.3593 + 9.7731. Minor oxides given for olivine are
// kept, and SiO2, MgO and FeO fill the rest. In the garnet program's opx, Al2O3 is replaced by a
// value from P and T (1.79825 at 1473 K, 40 kbar). The spinel program sets it to 4.0 instead.
INSTANTIATE_TEST_SUITE_P(
    Minerals, FeNumberTest,
    ::testing::Values(
        FeNumberCase{"GarnetProgramOlivine", &kVantorAssemblage, 1, 1373, 30, {}, 0.1,
                     {{kSiO2, 40.8675}, {kMgO, 49.3593}, {kFeO, 9.7731}, {kTiO2, 0},
                      {kAl2O3, 0}, {kCaO, 0}},
                     4},
        FeNumberCase{"SpinelProgramOlivine", &kBrenmarAssemblage, 1, 1273, 15, {}, 0.1,
                     {{kSiO2, 40.87}, {kMgO, 49.36}, {kFeO, 9.77}},
                     2},
        FeNumberCase{"OlivineKeepsMinorOxidesRead", &kVantorAssemblage, 1, 1373, 30,
                     {{kTiO2, 0.01}, {kAl2O3, 0.03}, {kCr2O3, 0.04}, {kMnO, 0.12}, {kCaO, 0.05}},
                     0.1,
                     {{kSiO2, 40.76537}, {kMgO, 49.23594}, {kFeO, 9.74868}, {kTiO2, 0.01},
                      {kAl2O3, 0.03}, {kCr2O3, 0.04}, {kMnO, 0.12}, {kCaO, 0.05}},
                     5},
        FeNumberCase{"GarnetProgramOrthopyroxene", &kVantorAssemblage, 2, 1373, 30, {}, 0.1,
                     {{kAl2O3, 2.44492}, {kSiO2, 56.1399}, {kMgO, 33.9025}, {kFeO, 6.7127},
                      {kTiO2, 0.1}, {kCr2O3, 0.1}, {kCaO, 0.6}},
                     4},
        FeNumberCase{"GarnetProgramOrthopyroxeneAluminaFromPT", &kVantorAssemblage, 2, 1473, 40,
                     {{kAl2O3, 3.0}, {kMnO, 0.11}}, 0.08,
                     {{kAl2O3, 1.79825}, {kSiO2, 56.79709}, {kMgO, 35.06164}, {kFeO, 5.43301},
                      {kMnO, 0.11}},
                     5},
        FeNumberCase{"SpinelProgramOrthopyroxene", &kBrenmarAssemblage, 2, 1273, 15,
                     {{kAl2O3, 1.0}, {kMnO, 0.13}}, 0.1,
                     {{kTiO2, 0.1}, {kAl2O3, 4.0}, {kCr2O3, 0.1}, {kCaO, 0.6}, {kSiO2, 55.16},
                      {kMgO, 33.31}, {kFeO, 6.60}, {kMnO, 0.13}},
                     2}),
    [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// Preparation rules of a mineral line

struct Expect {
  // A 1-based oxide position, as in kOxideTable.
  int oxide;
  double value;
  double tolerance;  // 0: the value must stand exactly
};

struct PrepareCase {
  const char* label;
  const Assemblage* program;
  const char* name;
  bool oldMethod;
  double opxFeNumberBefore;
  Analysis given;
  std::vector<Expect> expected;  // oxides not listed must stay as given
  bool warning;
  double opxFeNumberAfter;
};

class PrepareMineralTest : public ::testing::TestWithParam<PrepareCase> {};

// One line runs through PrepareMineral after DataSetup, at 1373 K and 30 kbar. The method and the
// Fe number carried from earlier opx lines of the sample are set by the case.
TEST_P(PrepareMineralTest, AppliesTheRulesOfTheLine) {
  const PrepareCase& c = GetParam();
  auto st = std::make_unique<CalcState>(*c.program);
  DataSetup(*st);
  st->sample.temperature = 1373;  // K
  st->sample.pressure = 30;
  st->useOldMethod = c.oldMethod;
  st->sample.opxFeNumber = c.opxFeNumberBefore;
  st->line.name = c.name;
  // The phase code is found by the line's name among the run's names, so "G" does not match
  // garnet's "g".
  st->line.phaseCode = FindName(st->line.name, st->run.phaseNames, st->capacity);
  st->line.mineral = Mineral(c.given);
  const MineralState before = st->line.mineral;
  PrepareMineral(*st);

  // Every oxide is checked: listed oxides must match their expected value, and unlisted ones must
  // stay exactly as given.
  for (int i = 1; i <= kOxideCount; ++i) {
    const Expect* e = nullptr;
    for (const Expect& x : c.expected) {
      if (x.oxide == i) e = &x;
    }
    const double got = st->line.mineral.analysis[i];
    if (e == nullptr) {
      EXPECT_EQ(got, before.analysis[i]) << kOxideTable[i].label << " changed";
    } else if (e->tolerance == 0) {
      EXPECT_EQ(got, e->value) << kOxideTable[i].label;
    } else {
      EXPECT_NEAR(got, e->value, e->tolerance) << kOxideTable[i].label;
    }
  }
  EXPECT_EQ(st->sample.garnetWarning,
            c.warning ? "* warning: garnet Fe3 estimated from temperature" : "");
  // An opx line in Fe-number form records its Fe number here; the later opx lines of the same
  // sample read it.
  EXPECT_EQ(st->sample.opxFeNumber, c.opxFeNumberAfter);
}

// Half a unit in the fifth decimal, for values quoted to five places.
const double k5 = Places(5);
const double kFold = 1e-12;  // the shift by x / 1.111341 itself

INSTANTIATE_TEST_SUITE_P(
    Lines, PrepareMineralTest,
    ::testing::Values(
        // Garnet ferric iron from the temperature (1373 K): ratio 0.066598.
        PrepareCase{"GarnetFe2O3ZeroIsEstimated", &kVantorAssemblage, "g", false, 0,
                    {{kSiO2, 41.0}, {kFeO, 7.0}},
                    {{kFe2O3, 0.51809, k5}, {kFeO, 6.53382, k5}}, true, 0},
        PrepareCase{"GarnetNegativeZeroFe2O3IsEstimated", &kVantorAssemblage, "g", false, 0,
                    {{kSiO2, 41.0}, {kFe2O3, -0.0}, {kFeO, 7.0}},
                    {{kFe2O3, 0.51809, k5}, {kFeO, 6.53382, k5}}, true, 0},
        PrepareCase{"GarnetEstimateUnderTheOldMethodToo", &kVantorAssemblage, "g", true, 0,
                    {{kSiO2, 41.0}, {kFeO, 7.0}},
                    {{kFe2O3, 0.51809, k5}, {kFeO, 6.53382, k5}}, true, 0},
        PrepareCase{"GarnetFe2O3GivenIsKept", &kVantorAssemblage, "g", false, 0,
                    {{kSiO2, 41.0}, {kFe2O3, 0.01}, {kFeO, 7.0}}, {}, false, 0},
        PrepareCase{"GarnetWithoutIronKeepsZeros", &kVantorAssemblage, "g", false, 0,
                    {{kSiO2, 41.0}, {kMgO, 20.0}}, {}, true, 0},
        PrepareCase{"CapitalGIsNoGarnet", &kVantorAssemblage, "G", false, 0,
                    {{kSiO2, 41.0}, {kFeO, 7.0}}, {}, false, 0},
        PrepareCase{"SpinelProgramHasNoGarnetRule", &kBrenmarAssemblage, "g", false, 0,
                    {{kSiO2, 41.0}, {kFeO, 7.0}}, {}, false, 0},
        PrepareCase{"GarnetInFeNumberFormOnlyClearsNa2OAndK2O", &kVantorAssemblage, "g", false, 0,
                    {{kSiO2, 41.0}, {kFe2O3, 0.5}, {kFeO, 7.0}, {kNa2O, 95}, {kK2O, 0.3}},
                    {{kNa2O, 0, 0}, {kK2O, 0, 0}}, false, 0},
        // Olivine.
        PrepareCase{"OlivineInFeNumberForm", &kVantorAssemblage, "ol", false, 0,
                    {{kNa2O, 95}, {kK2O, 0.1}},
                    {{kSiO2, 40.8675, Places(4)}, {kMgO, 49.3593, Places(4)},
                     {kFeO, 9.7731 - 0.001 / 1.111341, Places(4)}, {kFe2O3, 0.001, 0},
                     {kNa2O, 0, 0}, {kK2O, 0, 0}},
                    false, 0},
        PrepareCase{"OlivineFe2O3IsReplaced", &kVantorAssemblage, "ol", false, 0,
                    {{kSiO2, 40.9}, {kFe2O3, 0.5}, {kFeO, 8.1}, {kMgO, 50.4}},
                    {{kFe2O3, 0.001, 0}, {kFeO, 8.1 - 0.001 / 1.111341, kFold}}, false, 0},
        PrepareCase{"SpinelProgramOlivineFe2O3IsReplaced", &kBrenmarAssemblage, "ol", true, 0,
                    {{kSiO2, 40.9}, {kFeO, 8.1}, {kMgO, 50.4}},
                    {{kFe2O3, 0.001, 0}, {kFeO, 8.1 - 0.001 / 1.111341, kFold}}, false, 0},
        PrepareCase{"Na2OOfExactly90IsAnOrdinaryValue", &kVantorAssemblage, "ol", false, 0,
                    {{kSiO2, 40.9}, {kFeO, 8.1}, {kNa2O, 90}, {kK2O, 0.1}},
                    {{kFe2O3, 0.001, 0}, {kFeO, 8.1 - 0.001 / 1.111341, kFold}}, false, 0},
        // Orthopyroxene, garnet program.
        PrepareCase{"OpxFe2O3ZeroGetsPointFour", &kVantorAssemblage, "opx", false, 0,
                    {{kSiO2, 57.3}, {kFeO, 4.6}},
                    {{kFe2O3, 0.4, 0}, {kFeO, 4.6 - 0.35993, k5}}, false, 0},
        PrepareCase{"OpxNegativeZeroFe2O3GetsPointFour", &kVantorAssemblage, "opx", false, 0,
                    {{kSiO2, 57.3}, {kFe2O3, -0.0}, {kFeO, 4.6}},
                    {{kFe2O3, 0.4, 0}, {kFeO, 4.6 - 0.35993, k5}}, false, 0},
        PrepareCase{"OpxFe2O3GivenIsKept", &kVantorAssemblage, "opx", false, 0,
                    {{kSiO2, 57.3}, {kFe2O3, 0.3}, {kFeO, 4.6}}, {}, false, 0},
        PrepareCase{"OpxOldMethodFoldsZero", &kVantorAssemblage, "opx", true, 0,
                    {{kSiO2, 57.3}, {kFeO, 4.6}},
                    {{kFe2O3, 0.001, 0}, {kFeO, 4.6, 0}}, false, 0},
        PrepareCase{"OpxOldMethodFoldsFe2O3IntoFeO", &kVantorAssemblage, "opx", true, 0,
                    {{kSiO2, 57.3}, {kFe2O3, 0.3}, {kFeO, 4.6}},
                    {{kFe2O3, 0.001, 0}, {kFeO, 4.6 + 0.26994, k5}}, false, 0},
        PrepareCase{"OpxAfterFeNumberLineIsFolded", &kVantorAssemblage, "opx", false, 0.1,
                    {{kSiO2, 57.3}, {kFe2O3, 0.3}, {kFeO, 4.6}},
                    {{kFe2O3, 0.001, 0}, {kFeO, 4.6 + 0.3 / 1.111341, kFold}}, false, 0.1},
        PrepareCase{"OpxInFeNumberForm", &kVantorAssemblage, "opx", false, 0,
                    {{kNa2O, 95}, {kK2O, 0.1}},
                    {{kAl2O3, 2.44492, k5}, {kSiO2, 56.1399, Places(4)},
                     {kMgO, 33.9025, Places(4)}, {kFeO, 6.7127, Places(4)}, {kTiO2, 0.1, 0},
                     {kCr2O3, 0.1, 0}, {kCaO, 0.6, 0}, {kFe2O3, 0.001, 0}, {kNa2O, 0, 0},
                     {kK2O, 0, 0}},
                    false, 0.1},
        PrepareCase{"OpxInFeNumberFormFoldsGivenFe2O3", &kVantorAssemblage, "opx", false, 0,
                    {{kFe2O3, 0.3}, {kNa2O, 95}, {kK2O, 0.1}},
                    {{kAl2O3, 2.44492, k5}, {kSiO2, 56.1399, Places(4)},
                     {kMgO, 33.9025, Places(4)}, {kFeO, 6.7127 + 0.26994, Places(4)},
                     {kTiO2, 0.1, 0}, {kCr2O3, 0.1, 0}, {kCaO, 0.6, 0}, {kFe2O3, 0.001, 0},
                     {kNa2O, 0, 0}, {kK2O, 0, 0}},
                    false, 0.1},
        // Orthopyroxene, spinel program.
        PrepareCase{"SpinelProgramOpxFe2O3ZeroGetsPointFour", &kBrenmarAssemblage, "opx", false, 0,
                    {{kSiO2, 55.1}, {kFeO, 5.7}},
                    {{kFe2O3, 0.4, 0}, {kFeO, 5.7 - 0.35993, k5}}, false, 0},
        PrepareCase{"SpinelProgramOpxOldMethodFoldsZero", &kBrenmarAssemblage, "opx", true, 0,
                    {{kSiO2, 55.1}, {kFeO, 5.7}},
                    {{kFe2O3, 0.001, 0}, {kFeO, 5.7, 0}}, false, 0},
        PrepareCase{"SpinelProgramOpxOldMethodFolds", &kBrenmarAssemblage, "opx", true, 0,
                    {{kSiO2, 55.1}, {kFe2O3, 0.3}, {kFeO, 5.7}},
                    {{kFe2O3, 0.001, 0}, {kFeO, 5.7 + 0.26994, k5}}, false, 0},
        PrepareCase{"SpinelProgramOpxInFeNumberFormIsNotFolded", &kBrenmarAssemblage, "opx", false,
                    0,
                    {{kFe2O3, 0.2}, {kMnO, 0.13}, {kNa2O, 99}, {kK2O, 0.1}},
                    {{kTiO2, 0.1, 0}, {kAl2O3, 4.0, 0}, {kCr2O3, 0.1, 0}, {kCaO, 0.6, 0},
                     {kSiO2, 55.16, Places(2)}, {kMgO, 33.31, Places(2)},
                     {kFeO, 6.60, Places(2)}, {kNa2O, 0, 0}, {kK2O, 0, 0}},
                    false, 0},
        PrepareCase{"SpinelLineInFeNumberFormOnlyClearsNa2OAndK2O", &kBrenmarAssemblage, "sp",
                    false, 0,
                    {{kAl2O3, 52.4}, {kFeO, 11.6}, {kMgO, 20.1}, {kNa2O, 99}, {kK2O, 0.1}},
                    {{kNa2O, 0, 0}, {kK2O, 0, 0}}, false, 0},
        PrepareCase{"SpinelNa2OOf90IsKept", &kBrenmarAssemblage, "sp", false, 0,
                    {{kAl2O3, 52.4}, {kFeO, 11.6}, {kNa2O, 90}, {kK2O, 0.1}}, {}, false, 0}),
    [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// Rule state across the lines and samples of a run

// The Fe2O3 column of the wt % rows of every "opx" table of a report.
std::vector<std::string> OpxFe2O3Columns(const std::string& report) {
  // One string per opx table, in report order.
  std::vector<std::string> columns;
  for (std::size_t p = report.find("\nopx\n"); p != std::string::npos;
       p = report.find("\nopx\n", p + 1)) {
    // The +1 skips the newline, so wt points at the start of the "wt %" row.
    const std::size_t wt = report.find("\nwt %", p) + 1;
    // Fe2O3 is the fifth oxide, so the slice skips the 8-character row label and four 7-character
    // columns.
    columns.push_back(report.substr(wt + 8 + 4 * 7, 7));
  }
  return columns;
}

// In S1 an opx line in Fe-number form comes first, and the later ordinary opx of S1 is folded,
// printed as 0.00. S2 starts without that Fe number, so its opx keeps 0.35. That makes three opx
// tables in all.
TEST(PreparationInRunTest, OrthopyroxeneFeNumberFoldsLaterOpxOfTheSameSampleOnly) {
  const std::string g = "41.6 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00 g\n";
  const std::string ol = "40.9 0.01 0.03 0.04 0.00 8.1 0.12 50.4 0.04 0.00 0.00 ol\n";
  // Na2O 95 marks the Fe-number form, and K2O 0.1 is the Fe number.
  const std::string feNumberOpx = "57 0.1 1 0.1 0.3 5 0.12 35 0.6 95 0.1 opx\n";
  // Fe2O3 0.35 is given, so only folding could change it.
  const std::string opx = "57.3 0.06 0.9 0.32 0.35 4.6 0.11 35.1 0.55 0.12 0.00 opx\n";
  const std::string text = "header\n"
                           "S1\n45 1200\n" + feNumberOpx + opx + ol +
                           "S2\n45 1200\n" + g + opx + ol + "*\n";
  auto st = std::make_unique<CalcState>(kVantorAssemblage);
  SampleReader in;
  in.OpenText(text);
  ReportWriter out;
  out.CreateInMemory();
  RunPipeline(*st, in, out);
  // S1: both opx lines folded (Fe2O3 0.001); S2: the given 0.35 stands.
  const std::vector<std::string> want = {"   0.00", "   0.00", "   0.35"};
  EXPECT_EQ(OpxFe2O3Columns(std::string(out.text())), want) << out.text();
}

}  // namespace
}  // namespace ormic
