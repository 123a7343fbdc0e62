// SPDX-License-Identifier: GPL-3.0-or-later
// Orthopyroxene: T, M1 and M2 site assignment on 6 oxygens, ideal activities
// of fs, en and mgts under both methods, symmetric mixing of four
// end-members, and the shares of each program's equilibria.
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

enum Slot : int { kFs = 1, kEn, kMgts };

using testing_support::kWorkedOpx;

void RunModel(CalcState& st, MineralState& m) {
  RunPhaseModel(st, m, kOpxCode);
}

// One program and method with the values printed for it; a null entry is a
// value not printed for that combination.
struct OpxCase {
  const char* name;
  const Assemblage* program;
  bool oldMethod;
  const char* lnIdeal[4];  // fs, en, mgts
  const char* lnGamma[4];
  const char* shares[5];
};

const OpxCase kOpxCases[] = {
    {"VantorCurrentMethod",
     &kVantorAssemblage,
     false,
     {nullptr, "-5.04807", "-0.34512", "-4.0255"},
     {nullptr, "0.25197", "0.01834", "0.41976"},
     {nullptr, "-58737.6", "-4002.1", "-12006.2", "105468.9"}},
    // The activity coefficients are those of the current method.
    {"VantorGudmundssonWood1995",
     &kVantorAssemblage,
     true,
     {nullptr, "-5.02382", "-0.32088", "-2.82249"},
     {nullptr, "0.25197", "0.01834", "0.41976"},
     {nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"BrenmarCurrentMethod",
     &kBrenmarAssemblage,
     false,
     {nullptr, "-5.04807", "-0.34512", "-4.0255"},
     {nullptr, "0.06828", "0.01464", "0.4363"},
     {nullptr, "182961.7", "12142.0", "12142.0", nullptr}},
    // Ideal solution; the old-method ideal activities are those of vantor.
    {"BrenmarBryndziaWood1990",
     &kBrenmarAssemblage,
     true,
     {nullptr, "-5.02382", "-0.32088", "-2.82249"},
     {nullptr, "0", "0", "0"},
     {nullptr, nullptr, nullptr, nullptr, nullptr}},
};

class OpxWorkedExample : public ::testing::TestWithParam<OpxCase> {
 protected:
  void SetUp() override {
    st_ = StateAt(GetParam().program, 40, 1200, GetParam().oldMethod);
    SetAnalysis(st_->line.mineral, kWorkedOpx);
    RunModel(*st_, st_->line.mineral);
  }
  const MineralState& m() const { return st_->line.mineral; }
  std::unique_ptr<CalcState> st_;
};

TEST_P(OpxWorkedExample, ReportsThreeEndMembers) {
  EXPECT_EQ(m().oxygenBasis, 6);
  EXPECT_EQ(m().safeLnSites, 2);
  EXPECT_EQ(m().endMemberCount, 3);
  EXPECT_EQ(m().endMemberNames[kFs], "fs");
  EXPECT_EQ(m().endMemberNames[kEn], "en");
  EXPECT_EQ(m().endMemberNames[kMgts], "mgts");
  // Fe2O3 is given: the analysis is not re-estimated.
  EXPECT_EQ(m().analysis[kFe2O3], 0.4);
  EXPECT_EQ(m().analysis[kFeO], 5.6);
}

TEST_P(OpxWorkedExample, IdealActivitiesAndCoefficients) {
  const OpxCase& c = GetParam();
  for (int k = kFs; k <= kMgts; ++k) {
    EXPECT_TRUE(MatchesPrinted(m().lnIdeal[k], c.lnIdeal[k])) << "lnIdeal " << k;
    EXPECT_TRUE(MatchesPrinted(m().lnGamma[k], c.lnGamma[k])) << "lnGamma " << k;
  }
}

TEST_P(OpxWorkedExample, Shares) {
  const OpxCase& c = GetParam();
  const double rt = st_->sample.rt;
  const double lnFs = m().lnIdeal[kFs] + m().lnGamma[kFs];
  const double lnEn = m().lnIdeal[kEn] + m().lnGamma[kEn];
  const int count = st_->EquilibriumCount();
  for (int k = 1; k <= count; ++k) {
    if (c.shares[k] != nullptr) {
      EXPECT_TRUE(MatchesPrinted(m().share[kOpxCode][k], c.shares[k])) << "share " << k;
    }
  }
  if (c.program == &kBrenmarAssemblage) {
    EXPECT_EQ(m().share[kOpxCode][2], m().share[kOpxCode][3]);
    EXPECT_NEAR(m().share[kOpxCode][1], -3 * rt * lnFs, 1e-6);
    EXPECT_NEAR(m().share[kOpxCode][2], -3 * rt * lnEn, 1e-6);
  } else {
    EXPECT_NEAR(m().share[kOpxCode][1], rt * lnFs, 1e-6);
    EXPECT_NEAR(m().share[kOpxCode][2], rt * lnEn, 1e-6);
    EXPECT_NEAR(m().share[kOpxCode][3], 3 * rt * lnEn, 1e-6);
    EXPECT_NEAR(m().share[kOpxCode][4], 3 * rt * lnEn - 2 * rt * lnFs, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(OpxModel, OpxWorkedExample, ::testing::ValuesIn(kOpxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The current-method activities differ from the old ones by the T-site
// factors, which gives the tetrahedral fractions back.
TEST(OpxModel, TetrahedralSiteOfTheWorkedExample) {
  auto current = StateAt(&kVantorAssemblage, 40, 1200, false);
  auto old = StateAt(&kVantorAssemblage, 40, 1200, true);
  SetAnalysis(current->line.mineral, kWorkedOpx);
  SetAnalysis(old->line.mineral, kWorkedOpx);
  RunPhaseModel(*current, current->line.mineral, kOpxCode);
  RunPhaseModel(*old, old->line.mineral, kOpxCode);
  const auto& a = current->line.mineral.lnIdeal;
  const auto& b = old->line.mineral.lnIdeal;
  const double xSiT = std::exp(2 * (a[kEn] - b[kEn]));
  EXPECT_TRUE(MatchesPrinted(xSiT, "0.95267"));
  EXPECT_NEAR(std::exp(2 * (a[kFs] - b[kFs])), xSiT, 1e-12);
  // mgts: factor 1.4142 (not sqrt 2) times sqrt(xSiT) sqrt(xAlT).
  const double xAlT = std::pow(std::exp(a[kMgts] - b[kMgts]) / (1.4142 * std::sqrt(xSiT)), 2);
  EXPECT_TRUE(MatchesPrinted(xAlT, "0.04733"));
}

TEST(OpxModel, FullTetrahedralSiliconLeavesNoAluminiumOnT) {
  // Si above 2 per 6 oxygens: xSiT = 1, xAlT = 0.
  constexpr double kSiRich[11] = {61.0, 0, 1.0, 0, 0.4, 5.0, 0, 33.0, 0.5, 0, 0};
  for (bool old : {false, true}) {
    auto st = StateAt(&kVantorAssemblage, 20, 1100, old);
    SetAnalysis(st->line.mineral, kSiRich);
    RunPhaseModel(*st, st->line.mineral, kOpxCode);
    ASSERT_GE(st->line.mineral.cations[kSi], 2);
    if (old) {
      EXPECT_GT(st->line.mineral.lnIdeal[kMgts], -20) << "old method: xAlM1 xMgM2 only";
    } else {
      EXPECT_EQ(st->line.mineral.lnIdeal[kMgts], -30);
    }
  }
}

TEST(OpxModel, IronFreeOrthopyroxeneHasNoFerrosilite) {
  constexpr double kEnstatite[11] = {58.0, 0.1, 2.0, 0.3, 0, 0, 0.1, 38.5, 0.8, 0, 0};
  for (const Assemblage* program : {&kVantorAssemblage, &kBrenmarAssemblage}) {
    auto st = StateAt(program, 20, 1100);
    SetAnalysis(st->line.mineral, kEnstatite);
    RunModel(*st, st->line.mineral);
    EXPECT_EQ(st->line.mineral.lnIdeal[kFs], -30);
    EXPECT_TRUE(std::isfinite(st->line.mineral.lnIdeal[kEn]));
  }
}

// An analysis given without Fe2O3 (and more than 4 cations) is estimated with
// the program's own variant and limit: 0.15 in vantor, reached exactly by the
// scaling; 0.1 in brenmar, whose recalculated formula only comes close to it
// (the FeO-to-Fe2O3 factor is not the ratio of the molar masses).
struct EstimateCase {
  const char* name;
  const Assemblage* program;
  const char* fe2o3;
  const char* feo;
  const char* cationTotal;
  const char* ferricRatio;
};

class OpxFerricIron : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(OpxFerricIron, EstimatedWithTheProgramsLimit) {
  const EstimateCase& c = GetParam();
  constexpr double kNoFe2O3[11] = {53.0, 0.1, 4.0, 0.5, 0, 6.0, 0.1, 34.0, 0.8, 0.1, 0};
  auto st = StateAt(c.program, 40, 1200);
  SetAnalysis(st->line.mineral, kNoFe2O3);
  RunModel(*st, st->line.mineral);
  const MineralState& m = st->line.mineral;
  EXPECT_TRUE(MatchesPrinted(m.analysis[kFe2O3], c.fe2o3));
  EXPECT_TRUE(MatchesPrinted(m.analysis[kFeO], c.feo));
  EXPECT_TRUE(MatchesPrinted(m.cationTotal, c.cationTotal));
  EXPECT_TRUE(MatchesPrinted(m.cations[kFe3] / (m.cations[kFe3] + m.cations[kFe2]), c.ferricRatio));
}

INSTANTIATE_TEST_SUITE_P(OpxModel, OpxFerricIron,
                         ::testing::Values(EstimateCase{"Vantor", &kVantorAssemblage, "1.00021", "5.1",
                                                        "4.03734", "0.15000000"},
                                           EstimateCase{"Brenmar", &kBrenmarAssemblage, "0.66680",
                                                        "5.4", "4.04030", "0.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormic
