// SPDX-License-Identifier: GPL-3.0-or-later
// Spinel: cations on 4 oxygens (with the charge-balance ferric-iron estimate
// for an analysis given without Fe2O3), sp, hc and mt with symmetric mixing
// of four end-members, the Bryndzia & Wood 1990 magnetite coefficient, and
// the spinel's shares of the three equilibria.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "oxybar/equilibria.h"
#include "support/phase_codes.h"
#include "assemblages/assemblages.h"
#include "chem/oxides.h"
#include "models/mixing.h"
#include "models/models.h"
#include "support/printed_value.h"
#include "support/sample_conditions.h"
#include "support/worked_analyses.h"

namespace ormic {
namespace {

using testing_support::kSpinelNoFe2O3;
using testing_support::MatchesPrinted;
using testing_support::SetAnalysis;
using testing_support::StateAt;

// End-member slots start at 1, so index 0 of lnIdeal, lnGamma and the expected-value arrays stays
// unused; kMc is mixed but its activity is never checked.
enum Slot : int { kSp = 1, kHc, kMt, kMc };

// An analysis whose formula on 4 oxygens is Mg 0.80, Fe2+ 0.20, Al 1.60,
// Cr 0.30, Fe3+ 0.10 (moles of each oxide times its molar mass).
// SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O
constexpr double kWorkedSpinel[11] = {
    0, 0, 0.80 * 101.94, 0.15 * 152.02, 0.05 * 159.7, 0.20 * 71.85, 0, 0.80 * 40.32, 0, 0, 0};

// Expected ln activity coefficients for one method; entry 0 is nullptr to line up with the 1-based
// slots.
struct SpinelCase {
  const char* name;
  bool oldMethod;
  const char* lnGamma[4];  // sp, hc, mt
};

class SpinelWorkedValues : public ::testing::TestWithParam<SpinelCase> {
 protected:
  // Each parameter gets a fresh brenmar state at 10 and 1000 (1273 K, as the next test asserts),
  // and the model runs once here for all the checks below.
  void SetUp() override {
    st_ = StateAt(&kBrenmarAssemblage, 10, 1000, GetParam().oldMethod);
    SetAnalysis(st_->line.mineral, kWorkedSpinel);
    RunPhaseModel(*st_, st_->line.mineral, kSpinelCode);
  }
  const MineralState& m() const { return st_->line.mineral; }
  std::unique_ptr<CalcState> st_;
};

// The worked analysis sums to 3.0 cations on 4.0 oxygens (0.8 + 0.2 + 2.4 + 0.45 + 0.15), so no
// ferric estimate applies; the ASSERTs stop the test before any activity check if the formula is
// off.
TEST_P(SpinelWorkedValues, FormulaOfTheSetUp) {
  const auto& c = m().cations;
  ASSERT_DOUBLE_EQ(st_->sample.temperature, 1273);
  ASSERT_NEAR(c[kMg], 0.80, 1e-12);
  ASSERT_NEAR(c[kFe2], 0.20, 1e-12);
  ASSERT_NEAR(c[kAl], 1.60, 1e-12);
  ASSERT_NEAR(c[kCr], 0.30, 1e-12);
  ASSERT_NEAR(c[kFe3], 0.10, 1e-12);
  EXPECT_EQ(m().oxygenBasis, 4);
  EXPECT_EQ(m().safeLnSites, 3);
  EXPECT_EQ(m().endMemberCount, 4);
  const char* names[] = {"", "sp", "hc", "mt", "mc"};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(m().endMemberNames[k], names[k]) << k;
}

// Ideal activities come from the formula alone and are the same printed values under both methods;
// only the coefficients differ.
TEST_P(SpinelWorkedValues, IdealActivitiesAndCoefficients) {
  const SpinelCase& c = GetParam();
  EXPECT_TRUE(MatchesPrinted(m().lnIdeal[kSp], "-0.6694"));
  EXPECT_TRUE(MatchesPrinted(m().lnIdeal[kHc], "-2.0557"));
  EXPECT_TRUE(MatchesPrinted(m().lnIdeal[kMt], "-7.6009"));
  for (int k = kSp; k <= kMt; ++k) {
    EXPECT_TRUE(MatchesPrinted(m().lnGamma[k], c.lnGamma[k])) << "lnGamma " << k;
  }
}

// The model mixes the proportions sp 0.65, hc 0.15, mt 0.05, mc 0.15 with the
// interaction energies of the method: the excess term over exactly those
// gives its activity coefficients of sp and hc (and of mt under the current
// method, where no replacement applies).
TEST_P(SpinelWorkedValues, MixesTheWorkedProportions) {
  // Al/2 = 0.80 appears as sp 0.65 plus hc 0.15, Cr/2 = 0.15 as mc, and Fe3+/2 = 0.05 as mt; the
  // four sum to 1.
  MixingInput mix;
  mix.Reset(4);
  mix.p[kSp] = 0.65;
  mix.p[kHc] = 0.15;
  mix.p[kMt] = 0.05;
  mix.p[kMc] = 0.15;
  // Only W(sp-hc) depends on the method: 0 under the old one, as the state's inputs[34] also shows
  // below.
  mix.w(kSp, kHc) = GetParam().oldMethod ? 0 : 4000;
  mix.w(kSp, kMt) = 56100;
  mix.w(kSp, kMc) = 38800;
  mix.w(kHc, kMt) = 31100;
  mix.w(kHc, kMc) = 27000;
  mix.w(kMt, kMc) = 36100;
  // The gas constant 8.3143 times 1273 K, written out here instead of read from the sample.
  const double rt = 8.3143 * 1273;
  EXPECT_NEAR(m().lnGamma[kSp], AsfExcess(kSp, mix, 4) / rt, 1e-9);
  EXPECT_NEAR(m().lnGamma[kHc], AsfExcess(kHc, mix, 4) / rt, 1e-9);
  // Under the old method the mt coefficient is replaced by a fixed expression, tested separately
  // below.
  if (!GetParam().oldMethod) {
    EXPECT_NEAR(m().lnGamma[kMt], AsfExcess(kMt, mix, 4) / rt, 1e-9);
  }
}

// Equilibria 1 and 2 take the same spinel term, -2 RT ln a(mt); equilibrium 3 differs from them by
// 6 RT (ln a(sp) - ln a(hc)).
TEST_P(SpinelWorkedValues, SharesOfTheThreeEquilibria) {
  const double rt = st_->sample.rt;
  const double lnMt = m().lnIdeal[kMt] + m().lnGamma[kMt];
  const double lnSp = m().lnIdeal[kSp] + m().lnGamma[kSp];
  const double lnHc = m().lnIdeal[kHc] + m().lnGamma[kHc];
  EXPECT_EQ(m().share[kSpinelCode][1], m().share[kSpinelCode][2]);
  EXPECT_NEAR(m().share[kSpinelCode][1], -2 * rt * lnMt, 1e-6);
  EXPECT_NEAR(m().share[kSpinelCode][3] - m().share[kSpinelCode][1], 6 * rt * (lnSp - lnHc), 1e-6);
}

// The names become the test-name suffixes; the first lnGamma entry is the unused slot 0.
INSTANTIATE_TEST_SUITE_P(
    SpinelModel, SpinelWorkedValues,
    ::testing::Values(SpinelCase{"CurrentMethod", false, {nullptr, "0.2000", "0.1037", "3.7261"}},
                      SpinelCase{
                          "BryndziaWood1990", true, {nullptr, "0.1802", "-0.1051", "3.7635"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The old magnetite coefficient depends only on Mg, Al and Cr cations and T: a log10 polynomial
// over 1273 K, turned into ln by ln 10.
TEST(SpinelModel, OldMethodMagnetiteCoefficientIgnoresTheInteractionEnergies) {
  auto st = StateAt(&kBrenmarAssemblage, 10, 1000, true);
  ASSERT_EQ(st->inputs[34], 0) << "W(sp-hc) is 0 under the old method";
  const double mg = 0.8, al = 1.6, cr = 0.3;
  const double expected =
      std::log(10.0) *
      (653 * mg * al + 406 * al * al + 299 * cr * cr + 199 * al * cr + 346 * mg * cr) / 1273;
  for (double scale : {1.0, 0.0, 3.5}) {
    // Inputs 35 to 39 become 20000 to 60000 times the scale; a scale of 0 zeroes them, yet the
    // expected value never changes.
    for (int i = 35; i <= 39; ++i) st->inputs[i] = scale * 10000 * (i - 33);
    SetAnalysis(st->line.mineral, kWorkedSpinel);
    RunPhaseModel(*st, st->line.mineral, kSpinelCode);
    EXPECT_NEAR(st->line.mineral.lnGamma[kMt], expected, 1e-9) << "scale " << scale;
  }
}

// Without Fe2O3 the plain recalculation gives 3.04427 cations on 4 oxygens; running the model then
// moves Fe2+ to Fe3+ until the total is exactly 3 and rewrites the FeO and Fe2O3 weights.
TEST(SpinelModel, FerricIronEstimatedWhenNoFe2O3IsGiven) {
  auto st = StateAt(&kBrenmarAssemblage, 10, 1000);
  MineralState& m = st->line.mineral;
  SetAnalysis(m, kSpinelNoFe2O3);
  FormulaFromAnalysis(m, kOxideCount, 4);
  EXPECT_TRUE(MatchesPrinted(m.cationTotal, "3.04427"));

  SetAnalysis(m, kSpinelNoFe2O3);
  RunPhaseModel(*st, m, kSpinelCode);
  EXPECT_NEAR(m.cationTotal, 3, 1e-12);
  EXPECT_TRUE(MatchesPrinted(m.cations[kFe3], "0.11634"));
  EXPECT_TRUE(MatchesPrinted(m.cations[kFe2], "0.19361"));
  EXPECT_TRUE(MatchesPrinted(m.analysis[kFe2O3], "5.83997"));
  EXPECT_TRUE(MatchesPrinted(m.analysis[kFeO], "8.74512"));
  // With Fe3+ now present, mt rises above the -30 floor.
  EXPECT_GT(m.lnIdeal[kMt], -30);
}

// Any nonzero Fe2O3, even 0.01, counts as given: the model keeps the analysis and formula even
// though the total exceeds 3.
TEST(SpinelModel, GivenFe2O3IsNeverReestimated) {
  auto st = StateAt(&kBrenmarAssemblage, 10, 1000);
  double wt[11];
  for (int i = 0; i < 11; ++i) wt[i] = kSpinelNoFe2O3[i];
  // wt is 0-based while the oxide codes index analysis from 1.
  wt[kFe2O3 - 1] = 0.01;
  MineralState recalculated;
  SetAnalysis(recalculated, wt);
  FormulaFromAnalysis(recalculated, kOxideCount, 4);
  ASSERT_GT(recalculated.cationTotal, 3);

  SetAnalysis(st->line.mineral, wt);
  RunPhaseModel(*st, st->line.mineral, kSpinelCode);
  for (int i = 1; i <= kOxideCount; ++i) {
    EXPECT_EQ(st->line.mineral.cations[i], recalculated.cations[i]) << i;
    EXPECT_EQ(st->line.mineral.analysis[i], wt[i - 1]) << i;
  }
  EXPECT_EQ(st->line.mineral.cationTotal, recalculated.cationTotal);
}

// With Fe2O3 zero and at most 3 cations no estimate runs, so mt stays at the -30 floor and its
// share must still be finite.
TEST(SpinelModel, NoFerricIronGivesMagnetiteTheFloor) {
  // Fe2O3 0 but no more than 3 cations: no estimate, no Fe3+.
  constexpr double kStoichiometric[11] = {
      0, 0, 0.85 * 101.94, 0.15 * 152.02, 0, 0.2 * 71.85, 0, 0.79 * 40.32, 0, 0, 0};
  auto st = StateAt(&kBrenmarAssemblage, 10, 1000);
  SetAnalysis(st->line.mineral, kStoichiometric);
  RunPhaseModel(*st, st->line.mineral, kSpinelCode);
  ASSERT_LE(st->line.mineral.cationTotal, 3);
  EXPECT_EQ(st->line.mineral.analysis[kFe2O3], 0);
  EXPECT_EQ(st->line.mineral.lnIdeal[kMt], -30);
  EXPECT_TRUE(std::isfinite(st->line.mineral.share[kSpinelCode][1]));
}

// Two fresh minerals run on one CalcState must give bit-identical results, so nothing the first
// run leaves in st changes the second.
TEST(SpinelModel, RerunOnTheUnchangedAnalysisIsIdentical) {
  auto st = StateAt(&kBrenmarAssemblage, 10, 1000);
  MineralState first;
  MineralState second;
  SetAnalysis(first, kSpinelNoFe2O3);
  SetAnalysis(second, kSpinelNoFe2O3);
  RunPhaseModel(*st, first, kSpinelCode);
  RunPhaseModel(*st, second, kSpinelCode);
  for (int i = 1; i <= kOxideCount; ++i) {
    EXPECT_EQ(first.cations[i], second.cations[i]);
    EXPECT_EQ(first.analysis[i], second.analysis[i]);
  }
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(first.lnIdeal[k], second.lnIdeal[k]);
    EXPECT_EQ(first.lnGamma[k], second.lnGamma[k]);
    EXPECT_EQ(first.share[kSpinelCode][k], second.share[kSpinelCode][k]);
  }
}

}  // namespace
}  // namespace ormic
