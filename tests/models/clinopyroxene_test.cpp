// SPDX-License-Identifier: GPL-3.0-or-later
// Clinopyroxene: the end-member set chosen by Na per 6 oxygens (low-sodium,
// intermediate, sodic), its ideal activities and activity coefficients.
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

namespace ormic {
namespace {

using testing_support::MatchesPrinted;
using testing_support::SetAnalysis;
using testing_support::StateAt;

// SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O
constexpr double kLowSodium[11] = {54.5, 0.2, 3.5, 1.0, 0, 2.5, 0.1, 17.5, 19.5, 1.2, 0};
constexpr double kIntermediate[11] = {55.5, 0.3, 10.0, 0.1, 0, 4.0, 0.05, 8.0, 13.0, 6.0, 0};
constexpr double kSodic[11] = {57.0, 0.2, 16.0, 0.1, 0, 3.0, 0.05, 4.0, 7.0, 11.0, 0};

class ClinopyroxeneTest : public ::testing::Test {
 protected:
  void Run(const double (&wt)[11]) {
    st_ = StateAt(&kVantorAssemblage, 40, 1200);
    // What an earlier model left in the slots this model does not write.
    for (int k = 1; k <= kMaxSlots; ++k) st_->line.mineral.lnIdeal[k] = 99;
    SetAnalysis(st_->line.mineral, wt);
    RunPhaseModel(*st_, st_->line.mineral, kCpxCode);
  }
  const MineralState& m() const { return st_->line.mineral; }
  std::unique_ptr<CalcState> st_;
};

TEST_F(ClinopyroxeneTest, LowSodiumSetAt1473K) {
  Run(kLowSodium);
  const MineralState& x = m();
  // Cation total not above 4: no estimate.
  EXPECT_EQ(x.analysis[kFe2O3], 0);
  EXPECT_EQ(x.cations[kFe3], 0);
  EXPECT_TRUE(MatchesPrinted(x.cations[kNa], "0.0836"));
  EXPECT_TRUE(MatchesPrinted(x.cations[kCa], "0.75074"));
  EXPECT_EQ(x.endMemberCount, 3);
  const char* names[] = {"", "di", "hed", "cats", "jd", "en"};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(x.endMemberNames[k], names[k]) << k;

  EXPECT_TRUE(MatchesPrinted(x.lnIdeal[1], "-0.48244"));
  EXPECT_TRUE(MatchesPrinted(x.lnIdeal[2], "-3.00608"));
  EXPECT_TRUE(MatchesPrinted(x.lnIdeal[3], "-2.5267"));
  EXPECT_EQ(x.lnIdeal[4], -20);
  EXPECT_EQ(x.lnIdeal[5], -20);
  // The slots hold the activity coefficients themselves.
  EXPECT_TRUE(MatchesPrinted(x.lnGamma[1], "1.14879"));
  EXPECT_TRUE(MatchesPrinted(x.lnGamma[2], "1.14755"));
  EXPECT_TRUE(MatchesPrinted(x.lnGamma[3], "1.48394"));

  // Proportions from the cations and the M1 fractions behind the ideal
  // activities (a(di) = Ca xMgM1, a(cats) = Ca xAlM1).
  const double na = x.cations[kNa];
  const double ca = x.cations[kCa];
  const double xAlM1 = std::exp(x.lnIdeal[3]) / ca;
  const double xFe = x.cations[kFe2] / (x.cations[kFe2] + x.cations[kMg]);
  const double jd = na;
  const double cats = xAlM1 - na + x.cations[kFe3];
  const double en = 1 - na - ca;
  const double hed = (2 - 2 * na - ca - cats) * xFe;
  const double di = 1 - jd - cats - en - hed;
  EXPECT_TRUE(MatchesPrinted(di, "0.64927"));
  EXPECT_TRUE(MatchesPrinted(hed, "0.07861"));
  EXPECT_TRUE(MatchesPrinted(cats, "0.02285"));
  EXPECT_TRUE(MatchesPrinted(jd, "0.0836"));
  EXPECT_TRUE(MatchesPrinted(en, "0.16566"));
}

TEST_F(ClinopyroxeneTest, IntermediateSetHasIdealActivitiesOnly) {
  Run(kIntermediate);
  const MineralState& x = m();
  EXPECT_TRUE(MatchesPrinted(x.cations[kNa], "0.42483"));
  EXPECT_EQ(x.endMemberCount, 2);
  const char* names[] = {"", "di", "hed", "jd", "cats", "acm"};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(x.endMemberNames[k], names[k]) << k;
  EXPECT_TRUE(MatchesPrinted(x.lnIdeal[1], "-0.83156"));
  EXPECT_TRUE(MatchesPrinted(x.lnIdeal[2], "-2.10244"));
  EXPECT_TRUE(MatchesPrinted(x.lnIdeal[3], "-0.85606"));
  EXPECT_EQ(x.lnIdeal[4], -20);
  // No Fe3+: acm takes the floor.
  EXPECT_EQ(x.lnIdeal[5], -30);
  EXPECT_EQ(x.lnGamma[1], 1);
  EXPECT_EQ(x.lnGamma[2], 1);
}

TEST_F(ClinopyroxeneTest, SodicSetAfterTheFerricIronEstimate) {
  Run(kSodic);
  const MineralState& x = m();
  EXPECT_TRUE(MatchesPrinted(x.cations[kNa], "0.75212"));
  EXPECT_TRUE(MatchesPrinted(x.cations[kFe3], "0.05364"));
  EXPECT_GT(x.analysis[kFe2O3], 0) << "the estimate writes Fe2O3 back";
  EXPECT_EQ(x.endMemberCount, 4);
  const char* names[] = {"", "jd", "acm", "di", "hed"};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(x.endMemberNames[k], names[k]) << k;
  EXPECT_TRUE(MatchesPrinted(x.lnIdeal[1], "-0.69260"));
  EXPECT_TRUE(MatchesPrinted(x.lnIdeal[2], "-3.21040"));
  EXPECT_TRUE(MatchesPrinted(x.lnGamma[1], "1.13285"));
  EXPECT_TRUE(MatchesPrinted(x.lnGamma[2], "1.13285"));
  EXPECT_NEAR(x.lnGamma[1], x.lnGamma[2], 1e-12);
  // Proportions of jd (xAlM1, from a(jd) = Na xAlM1) and acm (Fe3+).
  EXPECT_TRUE(MatchesPrinted(std::exp(x.lnIdeal[1]) / x.cations[kNa], "0.66515"));
  EXPECT_TRUE(MatchesPrinted(x.cations[kFe3], "0.05364"));
  // di and hed are not computed: their slots keep what was there.
  EXPECT_EQ(x.lnIdeal[3], 99);
  EXPECT_EQ(x.lnIdeal[4], 99);
}

// Both bounds are compared in extended precision: the double nearest 0.3
// lies below 0.3, the double nearest 0.7 is not above 0.7. The Na2O values
// give exactly those doubles on 6 oxygens (Fe2O3 given: no estimate).
struct SodiumBoundCase {
  const char* name;
  double na2o;
  double sodium;
  int countAt;     // endMemberCount at the bound
  int countAbove;  // just above it
};

class ClinopyroxeneSodiumBound : public ::testing::TestWithParam<SodiumBoundCase> {};

TEST_P(ClinopyroxeneSodiumBound, ChoosesTheSet) {
  const SodiumBoundCase& c = GetParam();
  double wt[11] = {57.0, 0.2, 16.0, 0.1, 0.5, 2.5, 0.05, 4.0, 7.0, c.na2o, 0};
  auto st = StateAt(&kVantorAssemblage, 40, 1200);
  SetAnalysis(st->line.mineral, wt);
  RunPhaseModel(*st, st->line.mineral, kCpxCode);
  ASSERT_EQ(st->line.mineral.cations[kNa], c.sodium) << "set-up: Na must be that double";
  EXPECT_EQ(st->line.mineral.endMemberCount, c.countAt);

  wt[kNa2O - 1] = c.na2o * (1 + 1e-12);
  SetAnalysis(st->line.mineral, wt);
  RunPhaseModel(*st, st->line.mineral, kCpxCode);
  ASSERT_GT(st->line.mineral.cations[kNa], c.sodium);
  EXPECT_EQ(st->line.mineral.endMemberCount, c.countAbove);
}

INSTANTIATE_TEST_SUITE_P(
    ClinopyroxeneModel, ClinopyroxeneSodiumBound,
    ::testing::Values(SodiumBoundCase{"LowToIntermediate", 4.2017979691021621, 0.3, 3, 2},
                      SodiumBoundCase{"IntermediateToSodic", 10.15124642092823, 0.7, 2, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClinopyroxeneModel, MethodDoesNotMatter) {
  for (const auto* wt : {&kLowSodium, &kIntermediate, &kSodic}) {
    auto current = StateAt(&kVantorAssemblage, 40, 1200, false);
    auto old = StateAt(&kVantorAssemblage, 40, 1200, true);
    SetAnalysis(current->line.mineral, *wt);
    SetAnalysis(old->line.mineral, *wt);
    RunPhaseModel(*current, current->line.mineral, kCpxCode);
    RunPhaseModel(*old, old->line.mineral, kCpxCode);
    for (int k = 1; k <= current->line.mineral.endMemberCount; ++k) {
      EXPECT_EQ(current->line.mineral.lnIdeal[k], old->line.mineral.lnIdeal[k]);
      EXPECT_EQ(current->line.mineral.lnGamma[k], old->line.mineral.lnGamma[k]);
    }
  }
}

TEST(ClinopyroxeneModel, WritesNoShares) {
  auto st = StateAt(&kVantorAssemblage, 40, 1200);
  for (int k = 1; k <= 4; ++k) {
    st->line.mineral.share[kGarnetCode][k] = 1.0 * k;
    st->line.mineral.share[kOpxCode][k] = 2.0 * k;
    st->line.mineral.share[kOlivineCode][k] = 3.0 * k;
  }
  SetAnalysis(st->line.mineral, kLowSodium);
  RunPhaseModel(*st, st->line.mineral, kCpxCode);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(st->line.mineral.share[kGarnetCode][k], 1.0 * k);
    EXPECT_EQ(st->line.mineral.share[kOpxCode][k], 2.0 * k);
    EXPECT_EQ(st->line.mineral.share[kOlivineCode][k], 3.0 * k);
  }
}

}  // namespace
}  // namespace ormic
