// SPDX-License-Identifier: GPL-3.0-or-later
// The building blocks of every activity model: the floored logarithm, the
// two site-allocation steps, the excess term of the asymmetric formalism, and
// the dispatcher's rule that an unknown phase code runs nothing.
#include "oxybar/equilibria.h"
#include "support/phase_codes.h"
#include "assemblages/assemblages.h"
#include "models/mixing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/models.h"
#include "state/calc_state.h"

namespace ormic {
namespace {

// ---------------------------------------------------------------- SafeLn

struct SafeLnCase {
  // Label printed when the case fails.
  const char* what;
  // The site count SafeLn is given; it decides which threshold applies.
  int sites;
  double x;
  double expected;
};

class SafeLnTest : public ::testing::TestWithParam<SafeLnCase> {};

// From the cases: any x at or below 0 and any x under 1e-20 give -30. With one site, x under e^-20
// also gives -30, and with two sites x under e^-40 does. With three sites only the 1e-20 test
// applies. Otherwise the result is ln x.
TEST_P(SafeLnTest, FloorsVanishingActivitiesAtMinus30) {
  const SafeLnCase& c = GetParam();
  EXPECT_DOUBLE_EQ(SafeLn(c.sites, c.x), c.expected) << c.what;
}

// These bounds are built with exp so that the cases can sit 0.1% on either side of them.
const double kEm20 = std::exp(-20.0);
const double kEm40 = std::exp(-40.0);

INSTANTIATE_TEST_SUITE_P(
    MixingToolkit, SafeLnTest,
    ::testing::Values(
        SafeLnCase{"below 1e-20, three sites", 3, 1e-21, -30},
        SafeLnCase{"exactly 1e-20 is not below it", 3, 1e-20, std::log(1e-20)},
        SafeLnCase{"two sites keep ln 1e-10", 2, 1e-10, std::log(1e-10)},
        SafeLnCase{"one site floors ln 1e-10", 1, 1e-10, -30}, SafeLnCase{"ln 1 is 0", 2, 1, 0},
        SafeLnCase{"zero", 2, 0, -30}, SafeLnCase{"negative", 3, -0.5, -30},
        SafeLnCase{"two sites, just above e^-40", 2, kEm40 * 1.001, std::log(kEm40 * 1.001)},
        SafeLnCase{"two sites, just below e^-40", 2, kEm40 * 0.999, -30},
        SafeLnCase{"one site, just above e^-20", 1, kEm20 * 1.001, std::log(kEm20 * 1.001)},
        // Not a continuation of ln x: ln x is about -20 here.
        SafeLnCase{"one site, just below e^-20", 1, kEm20 * 0.999, -30},
        SafeLnCase{"three sites never reach the second test", 3, 2e-20, std::log(2e-20)},
        SafeLnCase{"above 1", 2, 2.5, std::log(2.5)}));

// NaN fails every comparison, so it is not floored and comes back as NaN.
TEST(SafeLn, NotANumberIsComputedAsItComes) {
  EXPECT_TRUE(std::isnan(SafeLn(2, std::numeric_limits<double>::quiet_NaN())));
}

// ---------------------------------------------------------- AllocateToSite

struct AllocateCase {
  const char* what;
  // Cations still to place; AllocateToSite changes it in place.
  double pool;
  // Cations used by each unit placed on the site.
  double perUnit;
  // Free room on the site, in units.
  double room;
  double placed;
  double poolAfter;
};

class AllocateToSiteTest : public ::testing::TestWithParam<AllocateCase> {};

// Placed = min(room, pool / perUnit), never below 0, and the pool loses placed * perUnit. For
// example, pool 2.5, perUnit 2, room 1: 1.25 would fit, the room caps it at 1, and 0.5 is left. A
// negative pool is reset to 0 even when nothing is placed.
TEST_P(AllocateToSiteTest, PlacesMinOfRoomAndPoolPerUnit) {
  const AllocateCase& c = GetParam();
  // A copy is made because AllocateToSite writes the pool back through its reference.
  double pool = c.pool;
  EXPECT_DOUBLE_EQ(AllocateToSite(pool, c.perUnit, c.room), c.placed) << c.what;
  EXPECT_DOUBLE_EQ(pool, c.poolAfter) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    MixingToolkit, AllocateToSiteTest,
    ::testing::Values(AllocateCase{"pool smaller than the room empties it", 1.5, 2, 1, 0.75, 0},
                      AllocateCase{"room smaller than the pool", 2.5, 2, 1, 1, 0.5},
                      AllocateCase{"negative pool becomes 0", -0.1, 2, 1, 0, 0},
                      AllocateCase{"negative pool and no room", -0.1, 1, 0, 0, 0},
                      AllocateCase{"no room leaves the pool", 0.5, 1, 0, 0, 0.5},
                      AllocateCase{"negative room leaves the pool", 0.5, 1, -0.2, 0, 0.5},
                      AllocateCase{"empty pool", 0, 1, 1, 0, 0},
                      AllocateCase{"pool exactly fills the room", 2, 2, 1, 1, 0},
                      AllocateCase{"single site, partial room", 0.9, 1, 0.25, 0.25, 0.65}));

// ------------------------------------------------------------ AllocatePair

struct PairCase {
  const char* what;
  double mg;
  double fe;
  double perUnit;
  double room;
  double mgPlaced;
  double fePlaced;
  double mgAfter;
  double feAfter;
};

class AllocatePairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(AllocatePairTest, SharesTheRoomInThePoolRatio) {
  const PairCase& c = GetParam();
  double mg = c.mg;
  double fe = c.fe;
  // -1 cannot be a valid result, so an output that AllocatePair never writes fails the check.
  double mgPlaced = -1;
  double fePlaced = -1;
  AllocatePair(mg, fe, mgPlaced, fePlaced, c.perUnit, c.room);
  EXPECT_NEAR(mgPlaced, c.mgPlaced, 1e-15) << c.what;
  EXPECT_NEAR(fePlaced, c.fePlaced, 1e-15) << c.what;
  EXPECT_NEAR(mg, c.mgAfter, 1e-15) << c.what;
  EXPECT_NEAR(fe, c.feAfter, 1e-15) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    MixingToolkit, AllocatePairTest,
    ::testing::Values(PairCase{"room shared 9:1", 1.8, 0.2, 1, 1, 0.9, 0.1, 0.9, 0.1},
                      PairCase{"no Mg: Fe takes what fits", 0, 0.3, 1, 1, 0, 0.3, 0, 0},
                      PairCase{"no Mg: Fe limited by the room", 0, 1.5, 1, 1, 0, 1, 0, 0.5},
                      PairCase{"negative Mg pool counts as none", -0.1, 0.5, 1, 1, 0, 0.5, -0.1, 0},
                      PairCase{"no Fe: Mg takes what fits", 0.4, 0, 1, 1, 0.4, 0, 0, 0},
                      PairCase{"negative Fe pool counts as none", 1.4, -0.2, 1, 1, 1, 0, 0.4, -0.2},
                      PairCase{"pools smaller than the room", 0.3, 0.3, 1, 1, 0.3, 0.3, 0, 0},
                      PairCase{"two cations per unit", 0.4, 0.4, 2, 1, 0.2, 0.2, 0, 0},
                      PairCase{"no room", 1.0, 0.5, 1, 0, 0, 0, 1.0, 0.5}));

// Both the cations placed and those left in the pools keep the original Fe/Mg ratio, and the two
// placed amounts fill the room exactly.
TEST(AllocatePair, KeepsThePoolRatioOnTheSite) {
  double mg = 1.63;
  double fe = 0.37;
  double mgPlaced = 0;
  double fePlaced = 0;
  AllocatePair(mg, fe, mgPlaced, fePlaced, 1, 0.83);
  EXPECT_NEAR(fePlaced / mgPlaced, 0.37 / 1.63, 1e-14);
  EXPECT_NEAR(mgPlaced + fePlaced, 0.83, 1e-14);
  EXPECT_NEAR(fe / mg, 0.37 / 1.63, 1e-14);
}

// --------------------------------------------------------------- AsfExcess

MixingInput Binary(double p1, double p2, double w12, double alpha1 = 1, double alpha2 = 1) {
  // Reset(2) comes first so that only the two components set here are read. With alpha at its
  // default of 1 the input is a regular solution, and only w(1,2), the upper triangle, is set.
  MixingInput in;
  in.Reset(2);
  in.p[1] = p1;
  in.p[2] = p2;
  in.alpha[1] = alpha1;
  in.alpha[2] = alpha2;
  in.w(1, 2) = w12;
  return in;
}

TEST(AsfExcess, BinaryRegularSolution) {
  const MixingInput in = Binary(0.9, 0.1, 7400);
  // W x2^2 = 7400 * 0.1^2 = 74, and W x1^2 = 7400 * 0.81 = 5994.
  EXPECT_NEAR(AsfExcess(1, in, 2), 74, 1e-9);
  EXPECT_NEAR(AsfExcess(2, in, 2), 5994, 1e-9);
}

TEST(AsfExcess, TernaryMatchesTheRegularSolutionFormula) {
  // RT ln g1 = W12 x2^2 + W13 x3^2 + (W12 + W13 - W23) x2 x3, and cyclically.
  MixingInput in;
  in.Reset(3);
  const double x[4] = {0, 0.6, 0.3, 0.1};
  for (int i = 1; i <= 3; ++i) in.p[i] = x[i];
  const double w12 = 5000, w13 = -12000, w23 = 31000;
  in.w(1, 2) = w12;
  in.w(1, 3) = w13;
  in.w(2, 3) = w23;
  EXPECT_NEAR(AsfExcess(1, in, 3),
              w12 * x[2] * x[2] + w13 * x[3] * x[3] + (w12 + w13 - w23) * x[2] * x[3], 1e-9);
  EXPECT_NEAR(AsfExcess(2, in, 3),
              w12 * x[1] * x[1] + w23 * x[3] * x[3] + (w12 + w23 - w13) * x[1] * x[3], 1e-9);
  EXPECT_NEAR(AsfExcess(3, in, 3),
              w13 * x[1] * x[1] + w23 * x[2] * x[2] + (w13 + w23 - w12) * x[1] * x[2], 1e-9);
}

// The size parameters 1 and 2 turn the fractions into phi = alpha x / sum(alpha x), which here are
// 0.9/1.1 and 0.2/1.1.
TEST(AsfExcess, SizeParametersGiveTheVanLaarForm) {
  // Binary van Laar: RT ln g_k = W phi_other^2 * 2 alpha_k / (alpha_1 + alpha_2).
  const MixingInput in = Binary(0.9, 0.1, 7400, 1, 2);
  const double phi1 = 0.9 / 1.1;
  const double phi2 = 0.2 / 1.1;
  EXPECT_NEAR(AsfExcess(1, in, 2), 7400 * phi2 * phi2 * 2 * 1 / 3, 1e-9);
  EXPECT_NEAR(AsfExcess(2, in, 2), 7400 * phi1 * phi1 * 2 * 2 / 3, 1e-9);
}

// The results are taken first, then junk is written where it must not be read, and the second
// results must match exactly.
TEST(AsfExcess, ReadsOnlyTheUpperTriangleAndTheFirstNSlots) {
  MixingInput in;
  in.Reset(4);
  in.p[1] = 0.5;
  in.p[2] = 0.3;
  in.p[3] = 0.2;
  in.w(1, 2) = 3000;
  in.w(1, 3) = 7000;
  in.w(2, 3) = 4000;
  const double e1 = AsfExcess(1, in, 3);
  const double e3 = AsfExcess(3, in, 3);
  // Lower triangle and an unused fourth slot.
  in.w(2, 1) = 1e9;
  in.w(3, 1) = -1e9;
  in.w(3, 2) = 5e8;
  // Slot 4 lies beyond n = 3, so neither its proportion nor its interaction may enter.
  in.p[4] = 0.7;
  in.w(1, 4) = 1e9;
  EXPECT_EQ(AsfExcess(1, in, 3), e1);
  EXPECT_EQ(AsfExcess(3, in, 3), e3);
}

TEST(AsfExcess, NegativeProportionEntersUnchanged) {
  // A negative proportion is not clamped: x2 = -0.1 gives W x2^2 for k = 1.
  const MixingInput in = Binary(1.1, -0.1, 7400);
  // (-0.1)^2 * 7400 = 74, the same as for x2 = +0.1.
  EXPECT_NEAR(AsfExcess(1, in, 2), 74, 1e-9);
}

// ------------------------------------------------------------- Dispatcher

MineralState FilledMineral() {
  // Every field gets a distinct nonzero value, so any write by the dispatcher shows up in
  // ExpectSameMineral.
  MineralState m;
  for (int i = 1; i <= kOxideCount; ++i) {
    m.analysis[i] = 10 + i;
    m.cations[i] = 0.1 * i;
  }
  m.analysisTotal = 123;
  m.cationTotal = 4.5;
  m.oxygenBasis = 7;
  m.safeLnSites = 9;
  m.endMemberCount = 5;
  for (int k = 1; k <= kMaxSlots; ++k) {
    m.endMemberNames[k] = "xx";
    m.lnIdeal[k] = -1.0 * k;
    m.lnGamma[k] = 0.5 * k;
  }
  for (int k = 1; k <= 4; ++k) {
    m.share[kGarnetCode][k] = 100.0 * k;
    m.share[kOpxCode][k] = 200.0 * k;
    m.share[kOlivineCode][k] = 300.0 * k;
    m.share[kSpinelCode][k] = 400.0 * k;
  }
  return m;
}

// Every field is compared exactly, because a model that did not run must leave every bit as it
// was.
void ExpectSameMineral(const MineralState& a, const MineralState& b) {
  for (int i = 1; i <= kOxideCount; ++i) {
    EXPECT_EQ(a.analysis[i], b.analysis[i]) << "analysis " << i;
    EXPECT_EQ(a.cations[i], b.cations[i]) << "cation " << i;
  }
  EXPECT_EQ(a.analysisTotal, b.analysisTotal);
  EXPECT_EQ(a.cationTotal, b.cationTotal);
  EXPECT_EQ(a.oxygenBasis, b.oxygenBasis);
  EXPECT_EQ(a.safeLnSites, b.safeLnSites);
  EXPECT_EQ(a.endMemberCount, b.endMemberCount);
  for (int k = 1; k <= kMaxSlots; ++k) {
    EXPECT_EQ(a.endMemberNames[k], b.endMemberNames[k]) << "slot " << k;
    EXPECT_EQ(a.lnIdeal[k], b.lnIdeal[k]) << "slot " << k;
    EXPECT_EQ(a.lnGamma[k], b.lnGamma[k]) << "slot " << k;
  }
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(a.share[kGarnetCode][k], b.share[kGarnetCode][k]);
    EXPECT_EQ(a.share[kOpxCode][k], b.share[kOpxCode][k]);
    EXPECT_EQ(a.share[kOlivineCode][k], b.share[kOlivineCode][k]);
    EXPECT_EQ(a.share[kSpinelCode][k], b.share[kSpinelCode][k]);
  }
}

struct NoModelCase {
  // The program whose dispatch table is under test.
  const Assemblage* program;
  // A phase code for which this program has no model.
  int code;
};

class NoModelTest : public ::testing::TestWithParam<NoModelCase> {};

TEST_P(NoModelTest, CodeWithoutAModelChangesNothing) {
  const NoModelCase& c = GetParam();
  // Built from the assemblage itself instead of StateAt, with temperature and RT set by hand.
  CalcState st(*c.program);
  st.sample.temperature = 1473;
  st.sample.rt = 8.3143 * 1473;
  const MineralState before = FilledMineral();
  MineralState m = before;
  RunPhaseModel(st, m, c.code);
  ExpectSameMineral(m, before);
}

// Out-of-range codes (0, -1) and in-range codes that have no model in the given program.
INSTANTIATE_TEST_SUITE_P(
    ModelDispatcher, NoModelTest,
    ::testing::Values(NoModelCase{&kVantorAssemblage, 59}, NoModelCase{&kVantorAssemblage, 0},
                      NoModelCase{&kVantorAssemblage, -1}, NoModelCase{&kVantorAssemblage, 5},
                      NoModelCase{&kBrenmarAssemblage, 49}, NoModelCase{&kBrenmarAssemblage, 4},
                      NoModelCase{&kBrenmarAssemblage, 0}));

}  // namespace
}  // namespace ormic
