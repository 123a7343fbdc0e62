// SPDX-License-Identifier: GPL-3.0-or-later
// P and T solved together on the garnet samples G1-G5 (every thermometer with
// every barometer), the spinel samples S1-S5 at 15 kbar, and the statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "thermobar/calibrations.h"
#include "thermobar/solver.h"
#include "thermobar/worked_samples.h"

namespace ormic::thermobar {
namespace {

using worked::kG1;
using worked::WithBlank;
using worked::WithValue;

constexpr double kZeroC = 273.15;

// The iteration stops within 0.2 K and 0.013 kbar of the exact fixed point.
constexpr double kFixedPointK = 0.5;
constexpr double kFixedPointKbar = 0.05;

Pairing Parsed(const char* text, Assemblage assemblage) {
  const PairingChoice choice = ParsePairing(text, assemblage);
  EXPECT_TRUE(choice.ok) << choice.error;
  return choice.pairing;
}

// NG09 + NG85 on G1 from 40 kbar, step by step: T_k from P_{k-1}, then P_k
// from T_k; both changes under tolerance first at k = 11.
TEST(GarnetIteration, G1StepByStep) {
  const double expectedT[] = {1231.5679, 1215.1501, 1206.3941, 1201.7244, 1199.2340, 1197.9058,
                              1197.1974, 1196.8196, 1196.6181, 1196.5107, 1196.4534};
  const double expectedP[] = {38.38350, 37.52139, 37.06160, 36.81639, 36.68562, 36.61587,
                              36.57868, 36.55884, 36.54826, 36.54262, 36.53961};
  IterationTrace trace;
  const Result r =
      SolveGarnet(worked::GarnetOf(kG1), Thermometer::kNg09, Barometer::kNg85, &trace);
  ASSERT_EQ(trace.steps, 11);
  for (int k = 0; k < 11; ++k) {
    EXPECT_NEAR(trace.temperatureK[k], expectedT[k], 1e-4) << "k = " << k + 1;
    EXPECT_NEAR(trace.pressureKbar[k], expectedP[k], 1e-5) << "k = " << k + 1;
  }
  EXPECT_EQ(r.status, Status::kConverged);
  EXPECT_EQ(r.iterations, 11);
  EXPECT_NEAR(r.temperatureC, 923.303, 1e-3);
  EXPECT_NEAR(r.pressureKbar, 36.540, 1e-3);
  EXPECT_EQ(r.temperatureK - 273.15, r.temperatureC);
}

// The point reached does not depend on where P starts.
TEST(GarnetIteration, StartingPressureDoesNotMatter) {
  for (double start : {10.0, 40.0, 80.0}) {
    const Result r = SolveGarnet(worked::GarnetOf(kG1), Thermometer::kNg09, Barometer::kNg85,
                                 nullptr, start);
    EXPECT_EQ(r.status, Status::kConverged) << start;
    EXPECT_NEAR(r.temperatureC, 923.24, kFixedPointK) << start;
    EXPECT_NEAR(r.pressureKbar, 36.536, kFixedPointKbar) << start;
  }
}

// Started from the P at which NG09 gives T_0 = 1200 K, T does not move at
// step 1 but P still does: the solve must go on until both settle.
TEST(GarnetIteration, PressureMustSettleToo) {
  const GarnetAssemblage a = worked::GarnetOf(kG1);
  const double start =
      (kStartTemperatureK * (a.lnKdGtOpx + 0.732) - 1215 - 1495 * (a.gt.xCa + a.gt.xMn)) / 17.4;
  IterationTrace trace;
  const Result r = SolveGarnet(a, Thermometer::kNg09, Barometer::kNg85, &trace, start);
  ASSERT_NEAR(trace.temperatureK[0], kStartTemperatureK, 1e-9);
  ASSERT_GT(std::abs(trace.pressureKbar[0] - start), kToleranceKbar);
  EXPECT_EQ(r.status, Status::kConverged);
  EXPECT_GT(r.iterations, 1);
  EXPECT_NEAR(r.temperatureC, 923.24, kFixedPointK);
  EXPECT_NEAR(r.pressureKbar, 36.536, kFixedPointKbar);
}

struct FixedPoint {
  double temperatureC;
  double pressureKbar;
};

struct GarnetRow {
  const char* sample;
  const SampleAnalyses* analyses;
  const char* thermometer;
  FixedPoint withNg85, withNg85T98, withBkn;
};

const GarnetRow kGarnetRows[] = {
    {"G1", &worked::kG1, "NG09", {923.24, 36.536}, {890.67, 33.330}, {866.25, 30.925}},
    {"G1", &worked::kG1, "HA84", {950.65, 37.976}, {937.50, 35.727}, {931.53, 34.706}},
    {"G1", &worked::kG1, "BKCa", {1070.30, 44.259}, {1059.65, 41.979}, {1062.71, 42.633}},
    {"G1", &worked::kG1, "BKCa+NG10", {1065.54, 44.008}, {1053.41, 41.659}, {1056.44, 42.244}},
    {"G1", &worked::kG1, "OW79", {983.16, 39.683}, {972.37, 37.511}, {969.58, 36.960}},
    {"G2", &worked::kG2, "NG09", {888.22, 26.821}, {848.18, 23.129}, {913.67, 29.168}},
    {"G2", &worked::kG2, "HA84", {974.62, 31.036}, {957.59, 28.284}, {987.75, 33.158}},
    {"G2", &worked::kG2, "BKCa", {1171.52, 40.642}, {1156.29, 37.648}, {1193.02, 44.867}},
    {"G2", &worked::kG2, "BKCa+NG10", {1174.10, 40.767}, {1158.56, 37.754}, {1195.70, 45.027}},
    {"G2", &worked::kG2, "OW79", {1012.61, 32.890}, {997.90, 30.184}, {1024.77, 35.199}},
    {"G3", &worked::kG3, "NG09", {920.66, 41.150}, {911.19, 40.176}, {857.12, 34.615}},
    {"G3", &worked::kG3, "HA84", {925.97, 41.436}, {922.19, 40.766}, {902.93, 37.344}},
    {"G3", &worked::kG3, "BKCa", {945.44, 42.488}, {942.81, 41.871}, {930.67, 39.023}},
    {"G3", &worked::kG3, "BKCa+NG10", {913.59, 40.768}, {910.25, 40.126}, {892.37, 36.710}},
    {"G3", &worked::kG3, "OW79", {999.75, 45.419}, {996.71, 44.758}, {985.73, 42.415}},
    {"G4", &worked::kG4, "NG09", {1141.40, 47.745}, {1008.95, 35.811}, {1108.78, 44.805}},
    {"G4", &worked::kG4, "HA84", {1083.90, 44.651}, {1036.89, 37.206}, {1070.07, 42.460}},
    {"G4", &worked::kG4, "BKCa", {1272.27, 54.787}, {1231.50, 46.920}, {1274.75, 55.265}},
    {"G4", &worked::kG4, "BKCa+NG10", {1269.72, 54.650}, {1232.50, 46.971}, {1271.70, 55.067}},
    {"G4", &worked::kG4, "OW79", {1202.38, 51.026}, {1171.80, 43.940}, {1200.12, 50.481}},
    {"G5", &worked::kG5, "NG09", {1127.28, 52.180}, {1113.54, 50.902}, {962.92, 36.881}},
    {"G5", &worked::kG5, "HA84", {1064.67, 48.826}, {1059.90, 48.049}, {1010.19, 39.951}},
    {"G5", &worked::kG5, "BKCa", {978.03, 44.184}, {975.26, 43.548}, {939.81, 35.401}},
    {"G5", &worked::kG5, "BKCa+NG10", {955.23, 42.963}, {951.80, 42.301}, {903.41, 33.098}},
    {"G5", &worked::kG5, "OW79", {1094.73, 50.436}, {1091.63, 49.736}, {1062.35, 43.407}},
};

void PrintTo(const GarnetRow& c, std::ostream* os) { *os << c.sample << " " << c.thermometer; }

class GarnetSolveTest : public ::testing::TestWithParam<GarnetRow> {};

TEST_P(GarnetSolveTest, EachBarometerReachesTheFixedPoint) {
  const GarnetRow& row = GetParam();
  const struct {
    const char* barometer;
    FixedPoint expected;
  } columns[] = {{"NG85", row.withNg85}, {"NG85-T98", row.withNg85T98}, {"BKN", row.withBkn}};
  for (const auto& column : columns) {
    const std::string key = std::string(row.thermometer) + ":" + column.barometer;
    const Result r = SolveSample(*row.analyses, Parsed(key.c_str(), Assemblage::kGarnet));
    ASSERT_EQ(r.status, Status::kConverged) << key;
    EXPECT_NEAR(r.temperatureC, column.expected.temperatureC, kFixedPointK) << key;
    EXPECT_NEAR(r.pressureKbar, column.expected.pressureKbar, kFixedPointKbar) << key;
    EXPECT_GT(r.iterations, 1) << key;
    EXPECT_FALSE(r.inputs.AnyAssumedZero()) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedSamples, GarnetSolveTest, ::testing::ValuesIn(kGarnetRows), [](const auto& info) {
      std::string name = std::string(info.param.sample) + "_" + info.param.thermometer;
      for (char& c : name) {
        if (c == '+') c = '_';
      }
      return name;
    });

// One evaluation at 15 kbar. The table is rounded to 0.01 C; S1's values to
// 0.001 C are checked as single evaluations.
constexpr double kSpinelTableRounding = 0.005 + 1e-9;

struct SpinelRow {
  const char* sample;
  const SampleAnalyses* analyses;
  double ba91, ow87, li95, bkca, bkcaNg10;  // degrees C
};

const SpinelRow kSpinelRows[] = {
    {"S1", &worked::kS1, 1004.03, 923.25, 1151.43, 998.58, 985.65},
    {"S2", &worked::kS2, 1050.51, 923.50, 1236.70, 968.39, 950.09},
    {"S3", &worked::kS3, 948.71, 899.99, 1077.57, 1040.57, 1033.74},
    {"S4", &worked::kS4, 1060.32, 958.62, 1223.25, 1078.37, 1075.67},
    {"S5", &worked::kS5, 879.18, 851.27, 1010.10, 915.18, 885.39},
};

void PrintTo(const SpinelRow& c, std::ostream* os) { *os << c.sample; }

class SpinelSolveTest : public ::testing::TestWithParam<SpinelRow> {};

TEST_P(SpinelSolveTest, EachThermometerAt15Kbar) {
  const SpinelRow& row = GetParam();
  const struct {
    const char* key;
    double expectedC;
  } columns[] = {{"BA91", row.ba91}, {"OW87", row.ow87}, {"LI95", row.li95},
                 {"BKCa", row.bkca}, {"BKCa+NG10", row.bkcaNg10}};
  for (const auto& column : columns) {
    const Result r = SolveSample(*row.analyses, Parsed(column.key, Assemblage::kSpinel), 15);
    ASSERT_EQ(r.status, Status::kConverged) << column.key;
    EXPECT_EQ(r.iterations, 0) << column.key;
    EXPECT_EQ(r.pressureKbar, 15) << column.key;
    EXPECT_NEAR(r.temperatureC, column.expectedC, kSpinelTableRounding) << column.key;
  }
}

INSTANTIATE_TEST_SUITE_P(WorkedSamples, SpinelSolveTest, ::testing::ValuesIn(kSpinelRows),
                         [](const auto& info) { return std::string(info.param.sample); });

// BA91 takes P in GPa: the given kbar are converted, and P moves T by
// (280 + 108 (1 - 2 X_Fe^ol)) K per GPa over the olivine-spinel denominator.
TEST(SpinelSolve, GivenPressureInKbar) {
  const Pairing ba91 = Parsed("BA91", Assemblage::kSpinel);
  const Result at15 = SolveSample(worked::kS1, ba91, 15);
  const Result at25 = SolveSample(worked::kS1, ba91, 25);
  const double xFeOl = 0.095521;
  EXPECT_NEAR(at25.temperatureK - at15.temperatureK, (280 + 108 * (1 - 2 * xFeOl)) / 12.755092,
              1e-4);
  EXPECT_EQ(SolveSample(worked::kS1, ba91).pressureKbar, kDefaultSpinelPressureKbar);
}

// Statuses and flags on the worked samples made incomplete or degenerate.
struct StatusCase {
  const char* name;
  Assemblage assemblage;
  SampleAnalyses sample;
  Status expected;
  int iterations;       // when a pairing is solved (-1: not checked)
  const char* missing;  // MissingText
  const char* assumed;  // AssumedZeroText
};

SampleAnalyses Changed(SampleAnalyses s, int slot, Analysis a) {
  Analysis* slots[] = {&s.host, &s.opx, &s.olivine};
  *slots[slot] = a;
  return s;
}

SampleAnalyses Without(SampleAnalyses s, int slot) {
  Analysis* slots[] = {&s.host, &s.opx, &s.olivine};
  slots[slot]->present = false;
  return s;
}

const StatusCase kStatusCases[] = {
    {"G1OpxCaOBlank", Assemblage::kGarnet, Changed(kG1, kOpxSlot, WithBlank(kG1.opx, kCaO)),
     Status::kMissingOxides, 0, "opx CaO", ""},
    {"G1NoOlivine", Assemblage::kGarnet, Without(kG1, kOlivineSlot), Status::kMissingOxides, 0,
     "no olivine analysis", ""},
    {"G1NoGarnet", Assemblage::kGarnet, Without(kG1, kHostSlot), Status::kMissingOxides, 0,
     "no garnet analysis", ""},
    {"S1SpinelCr2O3Blank", Assemblage::kSpinel,
     Changed(worked::kS1, kHostSlot, WithBlank(worked::kS1.host, kCr2O3)), Status::kMissingOxides,
     0, "spinel Cr2O3", ""},
    {"S1NoOpx", Assemblage::kSpinel, Without(worked::kS1, kOpxSlot), Status::kMissingOxides, 0,
     "no opx analysis", ""},
    {"G1GarnetMnOBlank", Assemblage::kGarnet, Changed(kG1, kHostSlot, WithBlank(kG1.host, kMnO)),
     Status::kConverged, -1, "", "garnet MnO"},
    {"G1OpxMinorBlanks", Assemblage::kGarnet,
     Changed(kG1, kOpxSlot, WithBlank(WithBlank(kG1.opx, kNa2O), kTiO2)), Status::kConverged, -1,
     "", "opx TiO2, Na2O"},
    {"S1SpinelTiO2Blank", Assemblage::kSpinel,
     Changed(worked::kS1, kHostSlot, WithBlank(worked::kS1.host, kTiO2)), Status::kConverged, 0,
     "", "spinel TiO2"},
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class StatusTest : public ::testing::TestWithParam<StatusCase> {};

// The same status for every pairing of the assemblage, NaN unless converged.
TEST_P(StatusTest, EveryPairing) {
  const StatusCase& c = GetParam();
  for (Thermometer t : Thermometers(c.assemblage)) {
    for (Barometer b : Barometers()) {
      const Pairing pairing{c.assemblage, t, b};
      const Result r = SolveSample(c.sample, pairing);
      const std::string key = PairingKey(pairing);
      EXPECT_EQ(r.status, c.expected) << key;
      if (c.iterations >= 0) {
        EXPECT_EQ(r.iterations, c.iterations) << key;
      }
      EXPECT_EQ(MissingText(r.inputs, c.assemblage), c.missing) << key;
      EXPECT_EQ(AssumedZeroText(r.inputs, c.assemblage), c.assumed) << key;
      const bool converged = r.status == Status::kConverged;
      EXPECT_EQ(std::isfinite(r.temperatureK), converged) << key;
      EXPECT_EQ(std::isfinite(r.temperatureC), converged) << key;
      EXPECT_EQ(std::isfinite(r.pressureKbar), converged) << key;
      if (c.assemblage == Assemblage::kSpinel) break;  // no barometer
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Blanks, StatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A blank minor oxide is taken as 0, and it matters.
TEST(Blanks, MinorOxideTakenAsZero) {
  const Result mnBlank = SolveSample(Changed(kG1, kHostSlot, WithBlank(kG1.host, kMnO)),
                                     kDefaultGarnetPairing);
  EXPECT_NEAR(mnBlank.temperatureC, 911.8, 0.1);
  EXPECT_NEAR(mnBlank.pressureKbar, 35.94, 0.005);

  const Result tiBlank =
      SolveSample(Changed(worked::kS1, kHostSlot, WithBlank(worked::kS1.host, kTiO2)),
                  kDefaultSpinelPairing);
  EXPECT_NEAR(tiBlank.temperatureC, 1013.00, 0.005);
}

// A blank that is neither required nor minor is 0 without a flag: the same
// result as a reported 0.
TEST(Blanks, OtherOxideSilentlyZero) {
  const Result blank = SolveSample(
      Changed(kG1, kOlivineSlot, WithBlank(kG1.olivine, kNiO)), kDefaultGarnetPairing);
  const Result zero = SolveSample(
      Changed(kG1, kOlivineSlot, WithValue(kG1.olivine, kNiO, 0)), kDefaultGarnetPairing);
  EXPECT_EQ(blank.status, Status::kConverged);
  EXPECT_FALSE(blank.inputs.AnyAssumedZero());
  EXPECT_EQ(blank.temperatureK, zero.temperatureK);
  EXPECT_EQ(blank.pressureKbar, zero.pressureKbar);
}

// Degenerate analyses: NaN or infinity at step k stops the solve there.
struct DegenerateCase {
  const char* name;
  Assemblage assemblage;
  SampleAnalyses sample;
  const char* pairing;
  Status expected;
  int iterations;
};

const DegenerateCase kDegenerateCases[] = {
    // No Al in opx: X_MgTs = (Na - Cr - 2Ti)/2 < 0, the log of a negative K.
    {"NG85LogOfNegative", Assemblage::kGarnet, Changed(kG1, kOpxSlot, WithValue(kG1.opx, kAl2O3, 0)),
     "NG09:NG85", Status::kNotFinite, 1},
    // Al barely above |Jd|: P runs high after step 1, then BKN's radicand is
    // negative.
    {"BKNNegativeRadicand", Assemblage::kGarnet,
     Changed(kG1, kOpxSlot, WithValue(kG1.opx, kAl2O3, 0.02)), "NG09:BKN", Status::kNotFinite, 2},
    // A reported zero CaO in opx: ln Ca = -inf.
    {"BKCaNoCalcium", Assemblage::kGarnet, Changed(kG1, kOpxSlot, WithValue(kG1.opx, kCaO, 0)),
     "BKCa:NG85", Status::kNotFinite, 1},
    // No Fe in olivine: (Mg/Fe)_ol divides by zero.
    {"BA91NoIronInOlivine", Assemblage::kSpinel,
     Changed(worked::kS1, kOlivineSlot, WithValue(worked::kS1.olivine, kFeO, 0)), "BA91",
     Status::kNotFinite, 0},
    // Opx Fe/Mg close to garnet's: ln K_D + 0.732 small, so dT/dP x dP/dT > 1
    // and the iteration runs away.
    {"NG09RunsAway", Assemblage::kGarnet, Changed(kG1, kOpxSlot, WithValue(kG1.opx, kFeO, 10)),
     "NG09:NG85", Status::kNotConverged, kMaxSteps},
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class DegenerateTest : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateTest, StopsWithNoResult) {
  const DegenerateCase& c = GetParam();
  const Result r = SolveSample(c.sample, Parsed(c.pairing, c.assemblage));
  EXPECT_EQ(r.status, c.expected);
  EXPECT_EQ(r.iterations, c.iterations);
  EXPECT_TRUE(r.inputs.Complete());
  EXPECT_TRUE(std::isnan(r.temperatureK));
  EXPECT_TRUE(std::isnan(r.temperatureC));
  EXPECT_TRUE(std::isnan(r.pressureKbar));
  EXPECT_EQ(r.rangesLeft, 0);
}

INSTANTIATE_TEST_SUITE_P(Statuses, DegenerateTest, ::testing::ValuesIn(kDegenerateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Statuses, Texts) {
  EXPECT_EQ(StatusText(Status::kConverged), "converged");
  EXPECT_EQ(StatusText(Status::kNotConverged), "not converged");
  EXPECT_EQ(StatusText(Status::kNotFinite), "not finite");
  EXPECT_EQ(StatusText(Status::kMissingOxides), "missing oxides");
}

// A converged result outside a calibration range says which (NG09 below
// 900 C and BKN's 900-1400 C on G1; HA84 above 30 kbar).
TEST(SolveSample, ReportsRangesLeft) {
  EXPECT_EQ(SolveSample(kG1, Parsed("NG09:NG85", Assemblage::kGarnet)).rangesLeft, 0);
  EXPECT_EQ(SolveSample(kG1, Parsed("NG09:BKN", Assemblage::kGarnet)).rangesLeft,
            kThermometerT | kBarometerT);
  EXPECT_EQ(SolveSample(kG1, Parsed("HA84:NG85", Assemblage::kGarnet)).rangesLeft, kThermometerP);
  EXPECT_EQ(SolveSample(worked::kS1, Parsed("BKCa", Assemblage::kSpinel), 8).rangesLeft,
            kThermometerP);
}

}  // namespace
}  // namespace ormic::thermobar
