// SPDX-License-Identifier: GPL-3.0-or-later
// Olivine: cations on 4 oxygens, Mg and Fe2+ on M1 and M2, a symmetric
// regular solution on M1, and the shares of each program's equilibria.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "oxybar/equilibria.h"
#include "support/phase_codes.h"
#include "assemblages/assemblages.h"
#include "chem/oxides.h"
#include "models/models.h"
#include "support/printed_value.h"
#include "support/sample_conditions.h"
#include "support/worked_analyses.h"

namespace ormic {
namespace {

using testing_support::MatchesPrinted;
using testing_support::SetAnalysis;
using testing_support::StateAt;

// Slots 1 and 2 of the olivine arrays, in the order the model names them.
enum Slot : int { kFa = 1, kFo };

using testing_support::kWorkedOlivine;

// Runs the olivine model on the given mineral, for the tests that run it more than once.
void RunModel(CalcState& st, MineralState& m) {
  RunPhaseModel(st, m, kOlivineCode);
}

// Printed expectations are indexed from 1 to match the slots and equilibria, so index 0 is always
// null. A null share is not checked.
struct OlivineCase {
  const char* name;
  const Assemblage* program;
  bool oldMethod;
  const char* lnIdeal[3];  // fa, fo
  const char* lnGamma[3];
  const char* shares[5];
};

// The four cases cover both programs under both methods. The ideal activities are the same in all
// but the last, where fa comes from the bulk Fe number.
const OlivineCase kOlivineCases[] = {
    {"VantorCurrentMethod",
     &kVantorAssemblage,
     false,
     {nullptr, "-4.78700", "-0.19969"},
     {nullptr, "0.49855", "0.00508"},
     {nullptr, "-210081.7", "-260218.7", "-630245.0", "-210081.7"}},
    // W = 7400 under both methods in vantor.
    {"VantorGudmundssonWood1995",
     &kVantorAssemblage,
     true,
     {nullptr, "-4.78700", "-0.19969"},
     {nullptr, "0.49855", "0.00508"},
     {nullptr, "-210081.7", "-260218.7", "-630245.0", "-210081.7"}},
    // brenmar reads the same W (input 46) under the current method.
    {"BrenmarCurrentMethod",
     &kBrenmarAssemblage,
     false,
     {nullptr, "-4.78700", "-0.19969"},
     {nullptr, "0.49855", "0.00508"},
     {nullptr, nullptr, nullptr, nullptr, nullptr}},
    // fa from the bulk Fe number, W = 8364.
    {"BrenmarBryndziaWood1990",
     &kBrenmarAssemblage,
     true,
     {nullptr, "-4.77956", "-0.19969"},
     {nullptr, "0.56350", "0.00574"},
     {nullptr, "-309803.7", "-162027.8", "-309803.7", nullptr}},
};

class OlivineWorkedExample : public ::testing::TestWithParam<OlivineCase> {
 protected:
  void SetUp() override {
    // oldMethod is passed straight to StateAt as its method flag.
    st_ = StateAt(GetParam().program, 40, 1200, GetParam().oldMethod);
    SetAnalysis(st_->line.mineral, kWorkedOlivine);
    RunModel(*st_, st_->line.mineral);
  }
  const MineralState& m() const { return st_->line.mineral; }
  std::unique_ptr<CalcState> st_;
};

TEST_P(OlivineWorkedExample, CationsOn4Oxygens) {
  const auto& c = m().cations;
  EXPECT_EQ(m().oxygenBasis, 4);
  EXPECT_EQ(m().endMemberCount, 2);
  EXPECT_EQ(m().endMemberNames[kFa], "fa");
  EXPECT_EQ(m().endMemberNames[kFo], "fo");
  EXPECT_TRUE(MatchesPrinted(c[kSi], "1.00102"));
  EXPECT_TRUE(MatchesPrinted(c[kFe3], "0.00002"));
  EXPECT_TRUE(MatchesPrinted(c[kFe2], "0.18262"));
  EXPECT_TRUE(MatchesPrinted(c[kMn], "0.0027"));
  EXPECT_TRUE(MatchesPrinted(c[kMg], "1.80997"));
  EXPECT_TRUE(MatchesPrinted(c[kCa], "0.00263"));
}

// Besides matching the printed values, each program repeats one share exactly: equilibria 1 and 4
// in vantor, 1 and 3 in brenmar.
TEST_P(OlivineWorkedExample, ActivitiesAndShares) {
  const OlivineCase& c = GetParam();
  for (int k = kFa; k <= kFo; ++k) {
    EXPECT_TRUE(MatchesPrinted(m().lnIdeal[k], c.lnIdeal[k])) << "lnIdeal " << k;
    EXPECT_TRUE(MatchesPrinted(m().lnGamma[k], c.lnGamma[k])) << "lnGamma " << k;
  }
  // The loop is bounded by the program's own equilibrium count, which must be at most 4 for the
  // shares array.
  for (int k = 1; k <= st_->EquilibriumCount(); ++k) {
    if (c.shares[k] != nullptr) {
      EXPECT_TRUE(MatchesPrinted(m().share[kOlivineCode][k], c.shares[k])) << "share " << k;
    }
  }
  if (c.program == &kVantorAssemblage) {
    EXPECT_EQ(m().share[kOlivineCode][1], m().share[kOlivineCode][4]);
  } else {
    EXPECT_EQ(m().share[kOlivineCode][1], m().share[kOlivineCode][3]);
  }
}

INSTANTIATE_TEST_SUITE_P(OlivineModel, OlivineWorkedExample, ::testing::ValuesIn(kOlivineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The regular solution gives the M1 fractions back from
// ln gamma(fa) = xMgM1^2 W / RT and ln gamma(fo) = (1 - xMgM1)^2 W / RT (M1 is
// full here), and the ideal activities then give the M2 fractions.
TEST(OlivineModel, SiteFractionsOfTheWorkedExample) {
  auto st = StateAt(&kVantorAssemblage, 40, 1200);
  SetAnalysis(st->line.mineral, kWorkedOlivine);
  RunPhaseModel(*st, st->line.mineral, kOlivineCode);
  const MineralState& m = st->line.mineral;
  // Inverting lnGamma(fa) = xMgM1^2 W / RT with W = 7400. The two M1 fractions, 0.90835 and
  // 0.09165, sum to 1, which shows that M1 is full.
  const double xMgM1 = std::sqrt(m.lnGamma[kFa] * st->sample.rt / 7400);
  const double xFeM1 = std::sqrt(m.lnGamma[kFo] * st->sample.rt / 7400);
  EXPECT_TRUE(MatchesPrinted(xMgM1, "0.90835"));
  EXPECT_TRUE(MatchesPrinted(xFeM1, "0.09165"));
  // lnIdeal(fo) is ln xMgM1 + ln xMgM2, so dividing exp(lnIdeal) by the M1 fraction leaves the M2
  // fraction.
  EXPECT_TRUE(MatchesPrinted(std::exp(m.lnIdeal[kFo]) / xMgM1, "0.90162"));
  EXPECT_TRUE(MatchesPrinted(std::exp(m.lnIdeal[kFa]) / xFeM1, "0.09097"));
}

// Under the old method brenmar uses its own W of 8364. Writing 20000 into input 46 and rerunning
// must change neither the coefficients nor shares 1 to 3.
TEST(OlivineModel, OldMethodOfBrenmarDoesNotReadTheStoredInteraction) {
  auto st = StateAt(&kBrenmarAssemblage, 40, 1200, true);
  SetAnalysis(st->line.mineral, kWorkedOlivine);
  RunPhaseModel(*st, st->line.mineral, kOlivineCode);
  const MineralState before = st->line.mineral;
  st->inputs[46] = 20000;
  RunPhaseModel(*st, st->line.mineral, kOlivineCode);
  for (int k = 1; k <= 2; ++k) EXPECT_EQ(st->line.mineral.lnGamma[k], before.lnGamma[k]);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(st->line.mineral.share[kOlivineCode][k], before.share[kOlivineCode][k]);
}

TEST(OlivineModel, FullSitesGiveEqualM1AndM2Fractions) {
  // Mg 1.8, Fe 0.2, Si 1 per 4 oxygens: Mg + Fe2+ = 2.
  constexpr double kStoichiometric[11] = {60.09, 0, 0, 0, 0, 14.37, 0, 72.576, 0, 0, 0};
  auto st = StateAt(&kVantorAssemblage, 20, 1100);
  SetAnalysis(st->line.mineral, kStoichiometric);
  RunPhaseModel(*st, st->line.mineral, kOlivineCode);
  const MineralState& m = st->line.mineral;
  // Only when Mg + Fe2+ is exactly 2 are both sites full, with 0.9 Mg and 0.1 Fe on each.
  ASSERT_NEAR(m.cations[kMg] + m.cations[kFe2], 2.0, 1e-12);
  EXPECT_NEAR(m.lnIdeal[kFo], 2 * std::log(0.9), 1e-9);
  EXPECT_NEAR(m.lnIdeal[kFa], 2 * std::log(0.1), 1e-9);
  // With equal sites on a full M1, lnGamma(fa) = 0.9^2 W / RT and lnGamma(fo) = 0.1^2 W / RT.
  EXPECT_NEAR(m.lnGamma[kFa], 0.81 * 7400 / st->sample.rt, 1e-12);
  EXPECT_NEAR(m.lnGamma[kFo], 0.01 * 7400 / st->sample.rt, 1e-12);
}

TEST(OlivineModel, MissingEndMemberCationsGiveTheFloor) {
  // The fifth entry, Fe2O3, is kept nonzero, unlike the analysis of the last test, where a zero
  // Fe2O3 lets the ferric estimate run.
  constexpr double kForsterite[11] = {42.7, 0, 0, 0, 0.001, 0, 0, 57.3, 0, 0, 0};
  constexpr double kFayalite[11] = {29.5, 0, 0, 0, 0.001, 70.5, 0, 0, 0, 0, 0};
  for (const Assemblage* program : {&kVantorAssemblage, &kBrenmarAssemblage}) {
    auto st = StateAt(program, 20, 1100);
    SetAnalysis(st->line.mineral, kForsterite);
    RunModel(*st, st->line.mineral);
    EXPECT_EQ(st->line.mineral.lnIdeal[kFa], -30);
    // Within 1e-3 rather than exactly 0, because the trace Fe2O3 keeps Mg from filling both sites
    // completely.
    EXPECT_NEAR(st->line.mineral.lnIdeal[kFo], 0, 1e-3);
    SetAnalysis(st->line.mineral, kFayalite);
    RunModel(*st, st->line.mineral);
    EXPECT_EQ(st->line.mineral.lnIdeal[kFo], -30);
    // The share must stay finite even though forsterite's ideal activity is floored.
    EXPECT_TRUE(std::isfinite(st->line.mineral.share[kOlivineCode][1]));
  }
}

TEST(OlivineModel, AnalysisWithoutFerricIronIsEstimatedWithinTheLimit) {
  // Excess cations on 4 oxygens, Fe2O3 0: the estimate runs with limit 0.05.
  constexpr double kNoFe2O3[11] = {39.0, 0, 0, 0, 0, 10.0, 0.1, 50.5, 0.1, 0, 0};
  for (const Assemblage* program : {&kVantorAssemblage, &kBrenmarAssemblage}) {
    auto st = StateAt(program, 20, 1100);
    SetAnalysis(st->line.mineral, kNoFe2O3);
    RunModel(*st, st->line.mineral);
    const MineralState& m = st->line.mineral;
    EXPECT_GT(m.analysis[kFe2O3], 0);
    EXPECT_LT(m.analysis[kFeO], 10.0);
    // The ferric fraction of total iron may not exceed the 0.05 limit, apart from rounding.
    EXPECT_LE(m.cations[kFe3] / (m.cations[kFe3] + m.cations[kFe2]), 0.05 + 1e-12);
  }
}

}  // namespace
}  // namespace ormic
