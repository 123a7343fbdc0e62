// SPDX-License-Identifier: GPL-3.0-or-later
// Each thermometer and barometer once at a fixed P or T on the worked
// samples G1 and S1, and the catalogue: pairings, defaults, ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "thermobar/calibrations.h"
#include "thermobar/equations.h"
#include "thermobar/solver.h"
#include "thermobar/worked_samples.h"

namespace ormic::thermobar {
namespace {

using worked::kG1;
using worked::kS1;

// Converts Celsius to kelvin. The worked values are in K except the BKCa+NG10 ones, which are
// given in °C.
constexpr double kZeroC = 273.15;

// Single evaluations: within 1e-3 K or kbar of the worked values.
constexpr double kSingleTolerance = 1e-3;

// One thermometer evaluated at a fixed pressure on G1 (garnet) or S1 (spinel), with expectedK in
// K.
struct ThermometerCase {
  const char* name;
  Assemblage assemblage;
  Thermometer thermometer;
  double pressureKbar;
  double expectedK;
};

// Garnet cases run at 40 kbar, spinel cases at 15 kbar. The names double as test names, so each
// must be unique and use only letters, digits and underscores.
const ThermometerCase kThermometerCases[] = {
    {"G1_NG09", Assemblage::kGarnet, Thermometer::kNg09, 40, 1231.5679},
    {"G1_HA84", Assemblage::kGarnet, Thermometer::kHa84, 40, 1235.6366},
    {"G1_BKCa", Assemblage::kGarnet, Thermometer::kBkca, 40, 1323.5605},
    {"G1_BKCa_NG10", Assemblage::kGarnet, Thermometer::kBkcaNg10, 40, 1044.776 + kZeroC},
    {"G1_OW79", Assemblage::kGarnet, Thermometer::kOw79, 40, 1257.8648},
    {"S1_BA91", Assemblage::kSpinel, Thermometer::kBa91, 15, 1277.1835},
    {"S1_OW87", Assemblage::kSpinel, Thermometer::kOw87, 15, 1196.4029},
    {"S1_LI95", Assemblage::kSpinel, Thermometer::kLi95, 15, 1424.5764},
    {"S1_BKCa", Assemblage::kSpinel, Thermometer::kBkca, 15, 1271.7333},
    {"S1_BKCa_NG10", Assemblage::kSpinel, Thermometer::kBkcaNg10, 15, 985.652 + kZeroC},
};

// Lets gtest show a case by its name rather than by its bytes.
void PrintTo(const ThermometerCase& c, std::ostream* os) { *os << c.name; }

class ThermometerTest : public ::testing::TestWithParam<ThermometerCase> {};

TEST_P(ThermometerTest, AtTheWorkedPressure) {
  const ThermometerCase& c = GetParam();
  // The assemblage picks both the worked sample and the temperature function.
  const double T = c.assemblage == Assemblage::kGarnet
                       ? GarnetTemperature(worked::GarnetOf(kG1), c.thermometer, c.pressureKbar)
                       : SpinelTemperature(worked::SpinelOf(kS1), c.thermometer, c.pressureKbar);
  EXPECT_NEAR(T, c.expectedK, kSingleTolerance);
}

INSTANTIATE_TEST_SUITE_P(WorkedSamples, ThermometerTest, ::testing::ValuesIn(kThermometerCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BarometerCase {
  const char* name;
  Barometer barometer;
  double expectedKbar;
};

// Each barometer on G1 at one temperature. The expected values are in kbar.
const BarometerCase kBarometerCases[] = {
    {"G1_NG85", Barometer::kNg85, 40.5670},
    // The other readings of Taylor's scope (in K only; everywhere) give
    // 38.996 and 38.960.
    {"G1_NG85_T98", Barometer::kNg85T98, 38.9257},
    {"G1_BKN", Barometer::kBkn, 38.7886},
};

void PrintTo(const BarometerCase& c, std::ostream* os) { *os << c.name; }

class BarometerTest : public ::testing::TestWithParam<BarometerCase> {};

TEST_P(BarometerTest, At1000C) {
  const BarometerCase& c = GetParam();
  // 1000 °C is passed as 1273.15 K, since the temperature argument is in K.
  EXPECT_NEAR(GarnetPressure(worked::GarnetOf(kG1), c.barometer, 1000 + kZeroC), c.expectedKbar,
              kSingleTolerance);
}

INSTANTIATE_TEST_SUITE_P(WorkedSamples, BarometerTest, ::testing::ValuesIn(kBarometerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// T is on both sides of OW79; at its root the volume term is the worked one
// and T = (A + dV) / (ln K_D + 0.357) holds with it.
TEST(Ow79, VolumeTermAtTheRoot) {
  const GarnetAssemblage a = worked::GarnetOf(kG1);
  const double T = Ow79Temperature(a.gt, a.ol, a.lnKdGtOl, 40);
  EXPECT_NEAR(Ow79VolumeTerm(40, T), 44.990970, 1e-5);
  // With the volume term 44.990970 at 40 kbar, T (ln K_D + 0.357) minus that term must give back
  // the constant 1444.395893.
  EXPECT_NEAR(T * (a.lnKdGtOl + 0.357) - Ow79VolumeTerm(40, T), 1444.395893, 1e-5);
}

// The NG10 polynomial is in degrees C: t' = -628.7 + 2.069 t - 4.53e-4 t^2.
TEST(Ng10, CorrectsBkcaInCelsius) {
  // G1's BKCa value, 1323.5605 K = 1050.4105 °C, corrects to G1's BKCa+NG10 value of 1044.776 °C.
  EXPECT_NEAR(Ng10Corrected(1050.4105 + kZeroC) - kZeroC, 1044.776, 1e-3);
  // At 700 °C: -628.7 + 1448.3 - 221.97 = 597.63 °C.
  EXPECT_NEAR(Ng10Corrected(700 + kZeroC) - kZeroC, -628.7 + 2.069 * 700 - 4.53e-4 * 490000, 1e-9);
}

// BKN's minus root needs C2^2 + 4 C3 C1 / 1000 >= 0; G1 with nearly no Al in
// opx gives a large negative C1 at high T.
TEST(Bkn, NegativeRadicandIsNotANumber) {
  SampleAnalyses sample = kG1;
  // Only 0.02 wt% Al2O3 is left in the opx.
  sample.opx.wt[kAl2O3] = 0.02;
  // Temperatures here are in K. At 1200 K a number still comes back; at 1600 K the result is NaN
  // rather than a wrong finite pressure.
  EXPECT_TRUE(std::isfinite(GarnetPressure(worked::GarnetOf(sample), Barometer::kBkn, 1200)));
  EXPECT_TRUE(std::isnan(GarnetPressure(worked::GarnetOf(sample), Barometer::kBkn, 1600)));
}

// A thermometer of the other assemblage has nothing to work on.
TEST(Dispatch, ThermometerOfTheOtherAssemblageIsNotANumber) {
  // BA91 is a spinel thermometer and NG09 a garnet one, each called on the other assemblage.
  EXPECT_TRUE(std::isnan(GarnetTemperature(worked::GarnetOf(kG1), Thermometer::kBa91, 40)));
  EXPECT_TRUE(std::isnan(SpinelTemperature(worked::SpinelOf(kS1), Thermometer::kNg09, 15)));
}

TEST(Catalogue, KeysInTheOrderOffered) {
  // Joins the catalogue keys in the order the list gives them, each followed by a space, so the
  // expected strings end in a space.
  auto keys = [](auto ids, auto info) {
    std::string text;
    for (auto id : ids) text += std::string(info(id).key) + " ";
    return text;
  };
  EXPECT_EQ(keys(Thermometers(Assemblage::kGarnet), ThermometerInfo),
            "NG09 HA84 BKCa BKCa+NG10 OW79 ");
  EXPECT_EQ(keys(Thermometers(Assemblage::kSpinel), ThermometerInfo),
            "BA91 OW87 LI95 BKCa BKCa+NG10 ");
  EXPECT_EQ(keys(Barometers(), BarometerInfo), "NG85 NG85-T98 BKN ");
}

// The flags agree with the lists the parser and the solver go by.
TEST(Catalogue, AssemblageFlagsMatchTheLists) {
  // Every offered thermometer must carry its own assemblage's flag and a non-empty reference.
  for (Assemblage assemblage : {Assemblage::kGarnet, Assemblage::kSpinel}) {
    for (Thermometer t : Thermometers(assemblage)) {
      const Calibration& c = ThermometerInfo(t);
      EXPECT_TRUE(assemblage == Assemblage::kGarnet ? c.inGarnet : c.inSpinel) << c.key;
      EXPECT_FALSE(c.reference.empty()) << c.key;
    }
  }
  // The barometer list is checked to be garnet-only.
  for (Barometer b : Barometers()) {
    EXPECT_TRUE(BarometerInfo(b).inGarnet);
    EXPECT_FALSE(BarometerInfo(b).inSpinel);
  }
}

// Only NG09 has a published 1 sigma (from NG10's 70 C acceptance window).
TEST(Catalogue, UncertaintyOnlyWherePublished) {
  for (Assemblage assemblage : {Assemblage::kGarnet, Assemblage::kSpinel}) {
    for (Thermometer t : Thermometers(assemblage)) {
      const Calibration& c = ThermometerInfo(t);
      if (t == Thermometer::kNg09) {
        // Compared exactly: 35 is half of the 70 °C window.
        EXPECT_EQ(c.sigma, 35);
      } else {
        // NaN never compares equal, so a missing sigma is checked with isnan.
        EXPECT_TRUE(std::isnan(c.sigma)) << c.key;
        EXPECT_EQ(c.sigmaNote, "none") << c.key;
      }
    }
  }
  for (Barometer b : Barometers()) EXPECT_TRUE(std::isnan(BarometerInfo(b).sigma));
}

TEST(Catalogue, Defaults) {
  // The spinel key carries no barometer. kDefaultSpinelPressureKbar matches the 15 kbar used for
  // S1 above.
  EXPECT_EQ(PairingKey(DefaultPairing(Assemblage::kGarnet)), "NG09:NG85");
  EXPECT_EQ(PairingKey(DefaultPairing(Assemblage::kSpinel)), "BA91");
  EXPECT_EQ(kDefaultSpinelPressureKbar, 15);
}

// Which ranges a point leaves: T and P of the thermometer, then of the
// barometer; open sides never flag.
struct RangeCase {
  // Parsed with ParsePairing. Temperatures are in °C and converted to K before RangesLeft;
  // expected is a mask of the four flags.
  const char* pairing;
  Assemblage assemblage;
  double temperatureC;
  double pressureKbar;
  std::uint8_t expected;
};

// For example, HA84:BKN at 1250 °C and 4 kbar leaves both thermometer ranges and the barometer's P
// range, but not its T range. BA91 at 3000 °C and 200 kbar flags nothing.
const RangeCase kRangeCases[] = {
    {"NG09:NG85", Assemblage::kGarnet, 923.3, 36.5, 0},
    {"NG09:NG85", Assemblage::kGarnet, 866.3, 30.9, kThermometerT},
    {"NG09:NG85", Assemblage::kGarnet, 1600, 61, kBarometerP},
    {"HA84:NG85", Assemblage::kGarnet, 950.7, 38.0, kThermometerP},
    {"HA84:BKN", Assemblage::kGarnet, 1250, 4, kThermometerT | kThermometerP | kBarometerP},
    {"BKCa:BKN", Assemblage::kGarnet, 1272.3, 54.8, 0},
    {"BKCa+NG10:NG85-T98", Assemblage::kGarnet, 850, 64, kThermometerT | kThermometerP | kBarometerP},
    {"OW79:BKN", Assemblage::kGarnet, 1500, 70, kBarometerT | kBarometerP},
    {"BA91", Assemblage::kSpinel, 3000, 200, 0},
    {"BKCa", Assemblage::kSpinel, 998.6, 15, 0},
    {"BKCa", Assemblage::kSpinel, 880, 8, kThermometerT | kThermometerP},
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.pairing << " at " << c.temperatureC << " C, " << c.pressureKbar << " kbar"; }

class RangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTest, Flags) {
  const RangeCase& c = GetParam();
  // A key the parser refuses fails the case before any range is checked.
  const PairingChoice choice = ParsePairing(c.pairing, c.assemblage);
  ASSERT_TRUE(choice.ok) << choice.error;
  EXPECT_EQ(RangesLeft(choice.pairing, c.temperatureC + kZeroC, c.pressureKbar), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RangeTest, ::testing::ValuesIn(kRangeCases));

TEST(Catalogue, RangeTextNamesCalibrationAndBounds) {
  const Pairing pairing = ParsePairing("HA84:NG85", Assemblage::kGarnet).pairing;
  // Two flags give two lines, thermometer first, joined by a newline with none at the end. The en
  // dashes and degree signs must match byte for byte.
  const std::string text = RangesLeftText(pairing, kThermometerT | kBarometerP);
  EXPECT_EQ(text,
            "HA84: T outside its calibration range, 900–1200 °C (experiments in FMAS and CFMAS, "
            "about 900–1200 °C and 5–30 kbar)\n"
            "NG85: P outside its calibration range, up to 60 kbar (may read low above about 60 "
            "kbar (NG10))");
  // No flags, no text.
  EXPECT_EQ(RangesLeftText(pairing, 0), "");
}

// Every valid pairing reads back from its key.
TEST(PairingParser, EveryValidPairingRoundTrips) {
  // All 5 × 3 garnet pairings.
  for (Thermometer t : Thermometers(Assemblage::kGarnet)) {
    for (Barometer b : Barometers()) {
      const Pairing pairing{Assemblage::kGarnet, t, b};
      const PairingChoice choice = ParsePairing(PairingKey(pairing), Assemblage::kGarnet);
      ASSERT_TRUE(choice.ok) << choice.error;
      EXPECT_EQ(choice.pairing.thermometer, t);
      EXPECT_EQ(choice.pairing.barometer, b);
    }
  }
  for (Thermometer t : Thermometers(Assemblage::kSpinel)) {
    // The spinel pairing carries NG85, yet its key parses for spinel. Since "BA91:NG85" is refused
    // for spinel below, PairingKey must leave the barometer out.
    const PairingChoice choice =
        ParsePairing(PairingKey({Assemblage::kSpinel, t, Barometer::kNg85}), Assemblage::kSpinel);
    ASSERT_TRUE(choice.ok) << choice.error;
    EXPECT_EQ(choice.pairing.thermometer, t);
    EXPECT_EQ(choice.pairing.assemblage, Assemblage::kSpinel);
  }
}

TEST(PairingParser, BlanksAroundNamesIgnored) {
  // Blanks before, between and after the names.
  const PairingChoice choice = ParsePairing(" BKCa+NG10 : NG85-T98 ", Assemblage::kGarnet);
  ASSERT_TRUE(choice.ok) << choice.error;
  EXPECT_EQ(choice.pairing.thermometer, Thermometer::kBkcaNg10);
  EXPECT_EQ(choice.pairing.barometer, Barometer::kNg85T98);
}

// Every error says what is wrong and lists what would do.
struct ParseErrorCase {
  const char* name;
  Assemblage assemblage;
  const char* text;
  const char* says;     // what is wrong
  const char* choices;  // the valid names it offers
};

constexpr const char* kGarnetThermometers = "NG09, HA84, BKCa, BKCa+NG10, OW79";
constexpr const char* kSpinelThermometers = "BA91, OW87, LI95, BKCa, BKCa+NG10";
constexpr const char* kBarometerChoices = "NG85, NG85-T98, BKN";

// Each message must name the problem and contain the full list of valid names in catalogue order.
// For two colons it offers the form "NG09:NG85" instead.
const ParseErrorCase kParseErrors[] = {
    {"UnknownThermometer", Assemblage::kGarnet, "TA98:NG85", "unknown thermometer \"TA98\"",
     kGarnetThermometers},
    {"UnknownBarometer", Assemblage::kGarnet, "NG09:MC74", "unknown barometer \"MC74\"",
     kBarometerChoices},
    {"WrongCase", Assemblage::kGarnet, "ng09:NG85", "case-sensitive: NG09?", kGarnetThermometers},
    {"WrongCaseBarometer", Assemblage::kGarnet, "NG09:bkn", "case-sensitive: BKN?",
     kBarometerChoices},
    {"SpinelThermometerInGarnet", Assemblage::kGarnet, "BA91:NG85",
     "BA91 is a thermometer of the spinel assemblage", kGarnetThermometers},
    {"GarnetThermometerInSpinel", Assemblage::kSpinel, "OW79",
     "OW79 is a thermometer of the garnet assemblage", kSpinelThermometers},
    {"NoBarometer", Assemblage::kGarnet, "NG09", "NG09 needs a barometer", kBarometerChoices},
    {"EmptyBarometer", Assemblage::kGarnet, "NG09:", "no barometer given", kBarometerChoices},
    {"BarometerInSpinel", Assemblage::kSpinel, "BA91:NG85", "has no barometer",
     kSpinelThermometers},
    {"BarometerAlone", Assemblage::kSpinel, "NG85", "NG85 is a barometer", kSpinelThermometers},
    {"BarometerFirst", Assemblage::kGarnet, "NG85:NG09", "NG85 is a barometer",
     kGarnetThermometers},
    {"ThermometerAsBarometer", Assemblage::kGarnet, "NG09:HA84", "HA84 is a thermometer",
     kBarometerChoices},
    {"Empty", Assemblage::kGarnet, "", "no thermometer given", kGarnetThermometers},
    {"TwoColons", Assemblage::kGarnet, "NG09:NG85:BKN", "one thermometer and one barometer",
     "NG09:NG85"},
};

void PrintTo(const ParseErrorCase& c, std::ostream* os) { *os << c.name; }

class PairingErrorTest : public ::testing::TestWithParam<ParseErrorCase> {};

TEST_P(PairingErrorTest, SaysWhatAndOffersTheChoices) {
  const ParseErrorCase& c = GetParam();
  const PairingChoice choice = ParsePairing(c.text, c.assemblage);
  EXPECT_FALSE(choice.ok);
  // Both are substring checks, so the messages may say more than this.
  EXPECT_NE(choice.error.find(c.says), std::string::npos) << choice.error;
  EXPECT_NE(choice.error.find(c.choices), std::string::npos) << choice.error;
}

// Each case name must be a unique identifier for gtest.
INSTANTIATE_TEST_SUITE_P(PairingParser, PairingErrorTest, ::testing::ValuesIn(kParseErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormic::thermobar
