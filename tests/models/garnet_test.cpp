// SPDX-License-Identifier: GPL-3.0-or-later
// Garnet: cations on 12 oxygens, six end-members on the X and Y sites,
// symmetric mixing, and the garnet's shares of the four equilibria, under the
// current method and under Gudmundsson & Wood 1995.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

// Slot numbers index lnIdeal, lnGamma and endMemberNames from 1, in the order the model names its
// end-members: py, gr, al, uv, sk, sp.
enum Slot : int { kPy = 1, kGr, kAl, kUv, kSk, kSpess };

using testing_support::kWorkedGarnet;

// One row of ExpectAllPrinted: a label for the failure message, the computed value and the printed
// text that MatchesPrinted compares it with.
struct Printed {
  std::string what;
  double got;
  const char* printed;
};

// The checks are non-fatal, so one failing row does not hide the rows after it; each failure
// carries its row's label.
void ExpectAllPrinted(const std::vector<Printed>& rows) {
  for (const Printed& r : rows) EXPECT_TRUE(MatchesPrinted(r.got, r.printed)) << r.what;
}

// End-member proportions recovered from the ideal activities: the Y-site
// ratios Cr/Al and Fe3+/Al come from uv/gr and sk/al, the X-site fractions
// from the cube roots once xAl is known.
struct Proportions {
  // py is taken as what the other five leave, so the six always sum to exactly 1.
  double py, gr, al, uv, sk, sp;
};

// Each ideal activity is 3 ln(X-site fraction) + 2 ln(Y-site fraction). Pairs that share the X
// cation differ only in their Y term, so halving the difference gives the Y ratio. The Y site is
// taken as Al + Cr + Fe3+ = 1, which fixes xAl, and removing 2 ln xAl leaves three times the X
// term. Uvarovite takes Ca from grossular and skiagite takes Fe2+ from almandine. For the worked
// garnet, gr 0.05681 plus uv 0.06931 gives an X-site Ca fraction of 0.12612.
Proportions ProportionsFromIdealActivities(const MineralState& m) {
  const auto& li = m.lnIdeal;
  const double crOverAl = std::exp((li[kUv] - li[kGr]) / 2);
  const double fe3OverAl = std::exp((li[kSk] - li[kAl]) / 2);
  const double xAl = 1 / (1 + crOverAl + fe3OverAl);
  const double lnAl2 = 2 * std::log(xAl);
  const double xCa = std::exp((li[kGr] - lnAl2) / 3);
  const double xFe = std::exp((li[kAl] - lnAl2) / 3);
  const double xMn = std::exp((li[kSpess] - lnAl2) / 3);
  Proportions p;
  p.uv = crOverAl * xAl;
  p.sk = fe3OverAl * xAl;
  p.al = xFe - p.sk;
  p.sp = xMn;
  p.gr = xCa - p.uv;
  p.py = 1 - p.gr - p.al - p.uv - p.sk - p.sp;
  return p;
}

// The bool goes to StateAt as its method flag: false is the current method and true is Gudmundsson
// & Wood 1995, as the suite names show.
class GarnetWorkedExample : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // 1200 here becomes a temperature of 1473, so StateAt adds 273 to this argument.
    st_ = StateAt(&kVantorAssemblage, 40, 1200, GetParam());
    SetAnalysis(st_->line.mineral, kWorkedGarnet);
    // This one run fills the cations, both activity arrays and the garnet's equilibrium shares
    // that every test in the fixture reads.
    RunPhaseModel(*st_, st_->line.mineral, kGarnetCode);
  }
  const MineralState& m() const { return st_->line.mineral; }
  std::unique_ptr<CalcState> st_;
};

TEST_P(GarnetWorkedExample, CationsOn12Oxygens) {
  const auto& c = m().cations;
  // 1473 is 1200 + 273; the printed values below hold only at this temperature.
  ASSERT_DOUBLE_EQ(st_->sample.temperature, 1473);
  EXPECT_EQ(m().oxygenBasis, 12);
  ExpectAllPrinted({{"Si", c[kSi], "2.95111"},
                    {"Ti", c[kTi], "0.01604"},
                    {"Al", c[kAl], "1.84437"},
                    {"Cr", c[kCr], "0.14054"},
                    {"Fe3", c[kFe3], "0.04281"},
                    {"Fe2", c[kFe2], "0.44604"},
                    {"Mn", c[kMn], "0.02108"},
                    {"Mg", c[kMg], "2.17256"},
                    {"Ca", c[kCa], "0.38098"},
                    {"Na", c[kNa], "0.00689"}});
  // The check is exact because there is no potassium to recalculate.
  EXPECT_EQ(c[kK], 0);
}

TEST_P(GarnetWorkedExample, EndMembersAndIdealActivities) {
  EXPECT_EQ(m().endMemberCount, 6);
  // safeLnSites is the site count the model passes to SafeLn, which sets how small an activity can
  // get before it is floored at -30.
  EXPECT_EQ(m().safeLnSites, 3);
  // The empty name at index 0 lines the array up with the 1-based slots.
  const char* names[] = {"", "py", "gr", "al", "uv", "sk", "sp"};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(m().endMemberNames[k], names[k]) << k;
  // The method changes only the interaction energies.
  const auto& li = m().lnIdeal;
  ExpectAllPrinted({{"py", li[kPy], "-1.17826"},
                    {"gr", li[kGr], "-6.40102"},
                    {"al", li[kAl], "-5.92802"},
                    {"uv", li[kUv], "-11.54977"},
                    {"sk", li[kSk], "-13.45422"},
                    {"sp", li[kSpess], "-15.08396"}});
}

TEST_P(GarnetWorkedExample, ProportionsBehindTheIdealActivities) {
  // These proportions come only from lnIdeal, so they check that the model built the activities
  // from consistent site fractions.
  const Proportions p = ProportionsFromIdealActivities(m());
  // Recovered through logarithms: one unit more slack than printed.
  const double tol = 1e-5;
  EXPECT_NEAR(p.py, 0.71923, tol);
  EXPECT_NEAR(p.gr, 0.05681, tol);
  EXPECT_NEAR(p.al, 0.12655, tol);
  EXPECT_NEAR(p.uv, 0.06931, tol);
  EXPECT_NEAR(p.sk, 0.02111, tol);
  EXPECT_NEAR(p.sp, 0.00698, tol);
}

TEST_P(GarnetWorkedExample, ActivityCoefficientsAndShares) {
  const auto& lg = m().lnGamma;
  const auto& sh = m().share[kGarnetCode];
  // Under the current method the six coefficients all differ. In the other branch py equals al,
  // and gr equals sp.
  if (!GetParam()) {
    ExpectAllPrinted({{"py", lg[kPy], "0.11821"},
                      {"gr", lg[kGr], "1.14277"},
                      {"al", lg[kAl], "0.13041"},
                      {"uv", lg[kUv], "3.75598"},
                      {"sk", lg[kSk], "-0.29045"},
                      {"sp", lg[kSpess], "0.39263"},
                      {"R1", sh[1], "336661.1"},
                      {"R2", sh[2], "336661.1"},
                      {"R3", sh[3], "893941.5"},
                      {"R4", sh[4], "113451.2"}});
  } else {
    ExpectAllPrinted({{"py", lg[kPy], "0.04625"},
                      {"gr", lg[kGr], "-0.30120"},
                      {"al", lg[kAl], "0.04625"},
                      {"uv", lg[kUv], "3.23803"},
                      {"sk", lg[kSk], "-0.36023"},
                      {"sp", lg[kSpess], "-0.30120"},
                      {"R1", sh[1], "338370.1"},
                      {"R2", sh[2], "338370.1"},
                      {"R3", sh[3], "898770.0"},
                      {"R4", sh[4], "114861.5"}});
  }
}

// The copy starts with the results already filled in, and the exact comparison requires a rerun to
// depend only on the analysis and the conditions, not on earlier outputs.
TEST_P(GarnetWorkedExample, RerunOnTheSameAnalysisIsIdentical) {
  MineralState again = m();
  RunPhaseModel(*st_, again, kGarnetCode);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(again.lnIdeal[k], m().lnIdeal[k]);
    EXPECT_EQ(again.lnGamma[k], m().lnGamma[k]);
  }
  // Only four equilibria are compared, so only shares 1 to 4 are checked.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(again.share[kGarnetCode][k], m().share[kGarnetCode][k]);
}

INSTANTIATE_TEST_SUITE_P(GarnetModel, GarnetWorkedExample, ::testing::Bool(), [](const auto& info) {
  // Names the two instantiations after the method each one runs.
  return info.param ? std::string("GudmundssonWood1995") : std::string("CurrentMethod");
});

// Garnets other than the worked one, for the relations that hold for any.
struct GarnetCase {
  // Used only in failure output, to tell the garnets apart.
  const char* what;
  // Oxide wt% in SetAnalysis order, 0-based; the tests below index it as oxide code minus 1.
  double wt[11];
};

// The first row repeats the worked garnet's oxides. The Cr-rich row has so much uvarovite that the
// grossular taken from X-site Ca comes out negative.
const GarnetCase kGarnets[] = {
    {"worked", {41.5, 0.3, 22.0, 2.5, 0.8, 7.5, 0.35, 20.5, 5.0, 0.05, 0}},
    {"Cr-rich, negative gr proportion", {40.0, 0.1, 15.0, 10.0, 1.2, 6.5, 0.3, 21.0, 2.0, 0, 0}},
    {"Fe-rich", {39.5, 0.8, 21.5, 0.3, 1.5, 14.0, 0.5, 13.0, 8.5, 0.1, 0}},
};

class GarnetRelations : public ::testing::TestWithParam<GarnetCase> {};

// Here true selects Gudmundsson & Wood 1995, which uses one coefficient for both pyrope and
// almandine.
TEST_P(GarnetRelations, OldMethodGivesPyropeAndAlmandineTheSameCoefficient) {
  auto st = StateAt(&kVantorAssemblage, 30, 1100, true);
  SetAnalysis(st->line.mineral, GetParam().wt);
  RunPhaseModel(*st, st->line.mineral, kGarnetCode);
  EXPECT_NEAR(st->line.mineral.lnGamma[kPy], st->line.mineral.lnGamma[kAl], 1e-12);
}

// Checked under both methods, because each share is fixed by the garnet's activities, ln a =
// lnIdeal + lnGamma, whichever method set lnGamma.
TEST_P(GarnetRelations, SharesFollowFromTheActivities) {
  for (bool old : {false, true}) {
    auto st = StateAt(&kVantorAssemblage, 30, 1100, old);
    SetAnalysis(st->line.mineral, GetParam().wt);
    RunPhaseModel(*st, st->line.mineral, kGarnetCode);
    const MineralState& m = st->line.mineral;
    const double rt = st->sample.rt;
    const double lnSk = m.lnIdeal[kSk] + m.lnGamma[kSk];
    const double lnPy = m.lnIdeal[kPy] + m.lnGamma[kPy];
    const double lnAl = m.lnIdeal[kAl] + m.lnGamma[kAl];
    // Equilibria 1 and 2 take the same garnet share, -2 RT ln a(sk).
    EXPECT_EQ(m.share[kGarnetCode][1], m.share[kGarnetCode][2]);
    EXPECT_NEAR(m.share[kGarnetCode][1], -2 * rt * lnSk, 1e-6);
    // StateAt(30, 1100) gives P = 30 and T = 1373 here, so the R4 energy is fixed before the
    // activity terms are added.
    EXPECT_NEAR(m.share[kGarnetCode][3], -6 * rt * lnSk - 2 * rt * lnPy + 2 * rt * lnAl, 1e-6);
    // wGarnetR4 is the same under both methods: -53800 - 1.7 T + 68 P.
    EXPECT_NEAR(m.share[kGarnetCode][4],
                2 * (-53800 - 1.7 * 1373 + 68 * 30) - 2 * rt * lnSk + 2 * rt * lnAl - 2 * rt * lnPy,
                1e-6);
  }
}

// Every relation test runs once for each row of kGarnets.
INSTANTIATE_TEST_SUITE_P(GarnetModel, GarnetRelations, ::testing::ValuesIn(kGarnets));

// With no MnO there are no Mn cations, and spessartine's ideal activity takes the SafeLn floor of
// -30 instead of ln 0.
TEST(GarnetModel, NoManganeseGivesSpessartineTheFloor) {
  auto st = StateAt(&kVantorAssemblage, 40, 1200);
  double wt[11];
  for (int i = 0; i < 11; ++i) wt[i] = kWorkedGarnet[i];
  // The array is 0-based and oxide codes are 1-based, hence the minus 1.
  wt[kMnO - 1] = 0;
  SetAnalysis(st->line.mineral, wt);
  RunPhaseModel(*st, st->line.mineral, kGarnetCode);
  EXPECT_EQ(st->line.mineral.cations[kMn], 0);
  EXPECT_EQ(st->line.mineral.lnIdeal[kSpess], -30);
}

// With Fe2O3 removed, skiagite is floored and the shares must still be finite.
TEST(GarnetModel, NoFerricIronGivesSkiagiteTheFloorAndGoesOn) {
  auto st = StateAt(&kVantorAssemblage, 40, 1200);
  double wt[11];
  for (int i = 0; i < 11; ++i) wt[i] = kWorkedGarnet[i];
  wt[kFe2O3 - 1] = 0;
  SetAnalysis(st->line.mineral, wt);
  RunPhaseModel(*st, st->line.mineral, kGarnetCode);
  // The model estimates no ferric iron itself.
  EXPECT_EQ(st->line.mineral.analysis[kFe2O3], 0);
  EXPECT_EQ(st->line.mineral.cations[kFe3], 0);
  EXPECT_EQ(st->line.mineral.lnIdeal[kSk], -30);
  EXPECT_TRUE(std::isfinite(st->line.mineral.share[kGarnetCode][1]));
  // Share 1 is still -2 RT ln a(sk), with the floored -30 in place of the ideal term.
  EXPECT_NEAR(st->line.mineral.share[kGarnetCode][1], -2 * st->sample.rt * (-30 + st->line.mineral.lnGamma[kSk]), 1e-6);
}

}  // namespace
}  // namespace ormic
