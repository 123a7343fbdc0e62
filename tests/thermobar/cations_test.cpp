// SPDX-License-Identifier: GPL-3.0-or-later
// Thermobarometry inputs: cations per formula unit (spinel with Fe3+ by
// stoichiometry), site fractions and K_D's of the worked samples G1, G2 and
// S1, and what a blank oxide does to a sample.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "thermobar/cations.h"
#include "thermobar/sites.h"
#include "thermobar/solver.h"
#include "thermobar/worked_samples.h"

namespace ormic::thermobar {
namespace {

using worked::Given;
using worked::kG1;
using worked::kG2;
using worked::kS1;
using worked::WithBlank;

// The note rounds intermediates to 6 decimals.
constexpr double kSixDecimals = 1.5e-6;

// Cations of one recalculated analysis, checked against the worked table.
struct CationCase {
  const char* name;
  Cations cations;
  // Si Ti Al Cr Fe Mn Ni Mg Ca Na, then the total.
  double expected[11];
};

// Spinel oxides on 4 oxygens with all iron as Fe2+, before Recalculate's Fe3+ step. Its sum S =
// 3.022392 is where the Fe3+ test starts.
Cations OnFourOxygensAllFe2(const Analysis& a) { return CationsOnOxygens(a.wt, 4); }

// The sums are 8.023917 for garnet on 12 O, about 4 for opx on 6 O and about 3 for olivine on 4 O.
const CationCase kCationCases[] = {
    {"G1Garnet12O",
     Recalculate(Mineral::kGarnet, kG1.host),
     {2.980074, 0.010805, 1.777268, 0.198710, 0.450398, 0.021288, 0.000578, 2.194540, 0.384687,
      0.005569, 8.023917}},
    {"G1Opx6O",
     Recalculate(Mineral::kOrthopyroxene, kG1.opx),
     {1.982681, 0.001297, 0.032511, 0.008179, 0.138415, 0.003505, 0.002774, 1.799135, 0.022166,
      0.010028, 4.000691}},
    {"G1Olivine4O",
     Recalculate(Mineral::kOlivine, kG1.olivine),
     {1.001513, 0, 0.000576, 0.000579, 0.163425, 0.002276, 0.007467, 1.820764, 0.001309, 0,
      2.997909}},
    {"S1Spinel4OAllFe2",
     OnFourOxygensAllFe2(kS1.host),
     {0.001383, 0.002081, 1.467121, 0.481166, 0.277611, 0.002812, 0.006676, 0.783543, 0, 0,
      3.022392}},
    {"S1Opx6O",
     Recalculate(Mineral::kOrthopyroxene, kS1.opx),
     {1.918990, 0.002597, 0.146438, 0.016373, 0.170297, 0.003800, 0.002499, 1.703086, 0.029583,
      0.006692, 4.000354}},
    {"S1Olivine4O",
     Recalculate(Mineral::kOlivine, kS1.olivine),
     {0.999314, 0, 0, 0, 0.190028, 0.002690, 0.007469, 1.799352, 0.001832, 0, 3.000686}},
};

void PrintTo(const CationCase& c, std::ostream* os) { *os << c.name; }

class CationsTest : public ::testing::TestWithParam<CationCase> {};

TEST_P(CationsTest, MatchTheWorkedTable) {
  const CationCase& c = GetParam();
  const Cations& k = c.cations;
  // Read in the order of expected. The labels name an element that fails.
  const double got[11] = {k.si, k.ti, k.al, k.cr, k.fe, k.mn, k.ni, k.mg, k.ca, k.na, k.sum};
  static const char* const kLabels[11] = {"Si", "Ti", "Al", "Cr", "Fe", "Mn",
                                          "Ni", "Mg", "Ca", "Na", "sum"};
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(got[i], c.expected[i], kSixDecimals) << kLabels[i];
  // Potassium is not among the eleven values and must be exactly 0 in all six cases.
  EXPECT_EQ(k.k, 0);
}

INSTANTIATE_TEST_SUITE_P(WorkedSamples, CationsTest, ::testing::ValuesIn(kCationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rescaled to 3 cations; Fe3+ = 8 (1 - 3/S) out of the rescaled iron.
TEST(SpinelCations, ThreeCationsWithFerricIronFromTheOxygenDeficit) {
  // S = 3.022392 gives 3/S = 0.992591. The iron rescales to 0.277611 × 0.992591 = 0.275554; Fe3+ =
  // 8 × 0.007409 = 0.059271; Fe2+ = 0.275554 - 0.059271 = 0.216283. Mg goes from 0.783543 to
  // 0.777738 the same way.
  const Cations sp = Recalculate(Mineral::kSpinel, kS1.host);
  EXPECT_NEAR(sp.sum, 3.022392, kSixDecimals);  // S, before the rescaling
  EXPECT_NEAR(sp.fe + sp.fe3, 0.275554, kSixDecimals);
  EXPECT_NEAR(sp.fe3, 0.059271, kSixDecimals);
  EXPECT_NEAR(sp.fe, 0.216283, kSixDecimals);
  EXPECT_NEAR(sp.mg, 0.777738, kSixDecimals);
  EXPECT_NEAR(sp.al, 1.456251, kSixDecimals);
  EXPECT_NEAR(sp.cr, 0.477601, kSixDecimals);
  EXPECT_NEAR(sp.ti, 0.002066, kSixDecimals);
  const double total = sp.si + sp.ti + sp.al + sp.cr + sp.fe + sp.fe3 + sp.mn + sp.ni + sp.mg +
                       sp.ca + sp.na + sp.k;
  // After rescaling, the cations, Fe3+ included, add to 3 to within rounding.
  EXPECT_NEAR(total, 3, 1e-12);
}

// Fewer than 3 cations per 4 O leaves no room for Fe3+; more Fe3+ than iron
// is capped at the iron there is.
TEST(SpinelCations, FerricIronKeptWithinTheIron) {
  // With S at or below 3, 8 (1 - 3/S) would be zero or negative. Fe3+ must come out exactly 0 with
  // the iron left ferrous.
  const Cations excessOxygen =
      Recalculate(Mineral::kSpinel, Given({2.0, 0, 45.0, 22.0, 12.0, 0, 0, 19.0}));
  EXPECT_EQ(excessOxygen.fe3, 0);
  EXPECT_GT(excessOxygen.fe, 0);
  const Cations littleIron =
      Recalculate(Mineral::kSpinel, Given({0, 0, 40.0, 20.0, 0.5, 0, 0, 30.0}));
  // At S = 3.05 the formula already asks for 8 (1 - 3/3.05) ≈ 0.131 Fe3+, more than this little
  // iron. All iron becomes ferric, and Fe2+ is exactly 0.
  EXPECT_GT(littleIron.sum, 3.05);
  EXPECT_EQ(littleIron.fe, 0);
  EXPECT_GT(littleIron.fe3, 0);
}

// A blank counts as 0 in the sums whatever number sits in its cell.
TEST(Recalculation, BlankOxideCountsAsZero) {
  // WithBlank marks Na2O blank. The 99 then written into its cell must be ignored.
  Analysis withJunk = WithBlank(kG1.opx, kNa2O);
  withJunk.wt[kNa2O] = 99;
  Analysis zero = kG1.opx;
  zero.wt[kNa2O] = 0;
  const Cations a = Recalculate(Mineral::kOrthopyroxene, withJunk);
  const Cations b = Recalculate(Mineral::kOrthopyroxene, zero);
  EXPECT_EQ(a.na, 0);
  // Exact equality with the zero-filled analysis: a blank must enter every sum as 0.
  EXPECT_EQ(a.si, b.si);
  EXPECT_EQ(a.sum, b.sum);
}

TEST(SiteFractions, GarnetOpxOlivineOfG1) {
  const GarnetAssemblage a = worked::GarnetOf(kG1);
  // xCa = Ca / (Ca + Mg + Fe + Mn) = 0.384687 / 3.050913 = 0.126089, and the four fractions add to
  // 1. xCr = Cr / (Cr + Al) = 0.198710 / 1.975978 and xAl make the other pair.
  EXPECT_NEAR(a.gt.xCa, 0.126089, kSixDecimals);
  EXPECT_NEAR(a.gt.xMg, 0.719306, kSixDecimals);
  EXPECT_NEAR(a.gt.xFe, 0.147627, kSixDecimals);
  EXPECT_NEAR(a.gt.xMn, 0.006978, kSixDecimals);
  EXPECT_NEAR(a.gt.xCr, 0.100563, kSixDecimals);
  EXPECT_NEAR(a.gt.xAl, 0.899437, kSixDecimals);
  EXPECT_NEAR(a.opx.xAlM1, 0.015883, kSixDecimals);
  EXPECT_NEAR(a.opx.xMfM1, 0.974641, kSixDecimals);
  EXPECT_NEAR(a.opx.xMfM2, 0.964301, kSixDecimals);
  EXPECT_NEAR(a.opx.xMgM1, 0.905015, kSixDecimals);
  EXPECT_NEAR(a.opx.xFeM1, 0.069626, kSixDecimals);
  EXPECT_NEAR(a.opx.xCrM1, 0.008179, kSixDecimals);
  // Negative, since G1's opx has less Na than Cr + 2Ti, unlike G2's below.
  EXPECT_NEAR(a.opx.jd, -0.000745, kSixDecimals);
  EXPECT_NEAR(a.gt.feMg, 0.205236, kSixDecimals);
  EXPECT_NEAR(a.opx.feMg, 0.076934, kSixDecimals);
  EXPECT_NEAR(a.ol.feMg, 0.089756, kSixDecimals);
  EXPECT_NEAR(a.ol.xMg - a.ol.xFe, 0.835273, kSixDecimals);
  EXPECT_NEAR(a.lnKdGtOpx, 0.981210, kSixDecimals);
  EXPECT_NEAR(a.lnKdGtOl, 0.827060, kSixDecimals);
}

// G2's opx has Na beyond Cr + 2Ti (positive jadeite).
TEST(SiteFractions, OpxWithJadeiteOfG2) {
  // Taken straight from the recalculated opx, without building the whole assemblage.
  const OpxSites opx = OpxSiteFractions(Recalculate(Mineral::kOrthopyroxene, kG2.opx));
  EXPECT_NEAR(opx.jd, 0.005640, kSixDecimals);
  EXPECT_NEAR(opx.xAlM1, 0.031341, kSixDecimals);
  EXPECT_NEAR((opx.al - std::abs(opx.jd)) / 2, 0.025700, kSixDecimals);
}

TEST(SiteFractions, SpinelAndOlivineOfS1) {
  const SpinelAssemblage a = worked::SpinelOf(kS1);
  // xMg = Mg / (Mg + Fe2+) = 0.777738 / 0.994021. xCr and xFe3 are the rescaled cations halved
  // (0.477601 / 2, 0.059271 / 2). yCr = Cr / (Cr + Al + Fe3+) = 0.477601 / 1.993123.
  EXPECT_NEAR(a.sp.xMg, 0.782416, kSixDecimals);
  EXPECT_NEAR(a.sp.xFe2, 0.217584, kSixDecimals);
  EXPECT_NEAR(a.sp.xCr, 0.238801, kSixDecimals);
  EXPECT_NEAR(a.sp.xFe3, 0.029635, kSixDecimals);
  EXPECT_NEAR(a.sp.xTi, 0.002066, kSixDecimals);
  EXPECT_NEAR(a.sp.yCr, 0.239625, kSixDecimals);
  EXPECT_NEAR(a.sp.yFe3, 0.029738, kSixDecimals);
  EXPECT_NEAR(a.ol.xFe, 0.095521, kSixDecimals);
  // Olivine Mg/Fe: 1.799352 / 0.190028 = 9.468876.
  EXPECT_NEAR(1 / a.ol.feMg, 9.468876, kSixDecimals);
  // Fe2+/Mg of the spinel: 0.216283 / 0.777738.
  EXPECT_NEAR(a.sp.fe2Mg, 0.278093, kSixDecimals);
  EXPECT_NEAR(a.lnKdOlSp, 0.968210, kSixDecimals);
  EXPECT_NEAR(a.opx.ca, 0.029583, kSixDecimals);
}

// Each mineral's rules: a blank required oxide stops the sample, a blank
// minor one is taken as 0 with a flag, any other blank as 0 silently.
enum class Blank { kMissing, kAssumedZero, kSilent };

// slot picks the host, opx or olivine analysis of the sample. expected is the outcome of blanking
// that one oxide.
struct BlankCase {
  Assemblage assemblage;
  int slot;
  Oxide oxide;
  Blank expected;
};

// One oxide can fall under different rules in different minerals: TiO2 is silent in garnet but
// assumed zero in opx and in spinel. Only the oxides listed are exercised.
const BlankCase kBlankCases[] = {
    {Assemblage::kGarnet, kHostSlot, kSiO2, Blank::kMissing},
    {Assemblage::kGarnet, kHostSlot, kAl2O3, Blank::kMissing},
    {Assemblage::kGarnet, kHostSlot, kFeO, Blank::kMissing},
    {Assemblage::kGarnet, kHostSlot, kMgO, Blank::kMissing},
    {Assemblage::kGarnet, kHostSlot, kCaO, Blank::kMissing},
    {Assemblage::kGarnet, kHostSlot, kCr2O3, Blank::kAssumedZero},
    {Assemblage::kGarnet, kHostSlot, kMnO, Blank::kAssumedZero},
    {Assemblage::kGarnet, kHostSlot, kTiO2, Blank::kSilent},
    {Assemblage::kGarnet, kHostSlot, kNa2O, Blank::kSilent},
    {Assemblage::kGarnet, kOpxSlot, kSiO2, Blank::kMissing},
    {Assemblage::kGarnet, kOpxSlot, kAl2O3, Blank::kMissing},
    {Assemblage::kGarnet, kOpxSlot, kFeO, Blank::kMissing},
    {Assemblage::kGarnet, kOpxSlot, kMgO, Blank::kMissing},
    {Assemblage::kGarnet, kOpxSlot, kCaO, Blank::kMissing},
    {Assemblage::kGarnet, kOpxSlot, kTiO2, Blank::kAssumedZero},
    {Assemblage::kGarnet, kOpxSlot, kCr2O3, Blank::kAssumedZero},
    {Assemblage::kGarnet, kOpxSlot, kMnO, Blank::kAssumedZero},
    {Assemblage::kGarnet, kOpxSlot, kNa2O, Blank::kAssumedZero},
    {Assemblage::kGarnet, kOpxSlot, kNiO, Blank::kSilent},
    {Assemblage::kGarnet, kOpxSlot, kK2O, Blank::kSilent},
    {Assemblage::kGarnet, kOlivineSlot, kSiO2, Blank::kMissing},
    {Assemblage::kGarnet, kOlivineSlot, kFeO, Blank::kMissing},
    {Assemblage::kGarnet, kOlivineSlot, kMgO, Blank::kMissing},
    {Assemblage::kGarnet, kOlivineSlot, kCaO, Blank::kSilent},
    {Assemblage::kGarnet, kOlivineSlot, kNiO, Blank::kSilent},
    {Assemblage::kSpinel, kHostSlot, kAl2O3, Blank::kMissing},
    {Assemblage::kSpinel, kHostSlot, kCr2O3, Blank::kMissing},
    {Assemblage::kSpinel, kHostSlot, kFeO, Blank::kMissing},
    {Assemblage::kSpinel, kHostSlot, kMgO, Blank::kMissing},
    {Assemblage::kSpinel, kHostSlot, kTiO2, Blank::kAssumedZero},
    {Assemblage::kSpinel, kHostSlot, kSiO2, Blank::kSilent},
    {Assemblage::kSpinel, kHostSlot, kNiO, Blank::kSilent},
    {Assemblage::kSpinel, kOpxSlot, kCaO, Blank::kMissing},
    {Assemblage::kSpinel, kOpxSlot, kNa2O, Blank::kAssumedZero},
};

void PrintTo(const BlankCase& c, std::ostream* os) { *os << MineralName(SlotMineral(c.assemblage, c.slot)) << " " << kOxideTable[c.oxide].label; }

class BlankRulesTest : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankRulesTest, OneBlankOxide) {
  const BlankCase& c = GetParam();
  // Starts from the complete worked sample, so the chosen blank is the only one.
  SampleAnalyses sample = c.assemblage == Assemblage::kGarnet ? kG1 : kS1;
  // Indexed by slot, so the slot constants must follow this order of host, opx, olivine.
  Analysis* slots[] = {&sample.host, &sample.opx, &sample.olivine};
  *slots[c.slot] = WithBlank(*slots[c.slot], c.oxide);
  const InputCheck check = CheckInputs(sample, c.assemblage);
  const OxideMask bit = OxideBit(c.oxide);
  // No analysis is absent. Only the chosen slot may carry the oxide's bit, in the mask its rule
  // picks.
  EXPECT_EQ(check.absent, 0);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const bool here = slot == c.slot;
    EXPECT_EQ(check.missing[slot], here && c.expected == Blank::kMissing ? bit : 0) << slot;
    EXPECT_EQ(check.assumedZero[slot], here && c.expected == Blank::kAssumedZero ? bit : 0) << slot;
  }
  // Only a required oxide makes the sample incomplete; an assumed zero just raises the flag.
  EXPECT_EQ(check.Complete(), c.expected != Blank::kMissing);
  EXPECT_EQ(check.AnyAssumedZero(), c.expected == Blank::kAssumedZero);
}

INSTANTIATE_TEST_SUITE_P(
    EachMineral, BlankRulesTest, ::testing::ValuesIn(kBlankCases), [](const auto& info) {
      // Test names join assemblage, mineral name and oxide label, so each mineral and oxide pair
      // may appear once per assemblage.
      const BlankCase& c = info.param;
      const Mineral mineral = SlotMineral(c.assemblage, c.slot);
      const char* assemblage = c.assemblage == Assemblage::kGarnet ? "Garnet_" : "Spinel_";
      return assemblage + std::string(MineralName(mineral)) + "_" +
             std::string(kOxideTable[c.oxide].label);
    });

TEST(InputCheck, NamesMineralsAndOxides) {
  SampleAnalyses sample = kG1;
  // CaO is blanked before MgO, yet the text lists MgO first, so the order is not the order of
  // blanking.
  sample.opx = WithBlank(WithBlank(sample.opx, kCaO), kMgO);
  // TiO2 in opx is assumed zero, so it shows up in the second text and not in the first.
  sample.opx = WithBlank(sample.opx, kTiO2);
  sample.host = WithBlank(sample.host, kMnO);
  // An absent olivine is reported as a whole, after the blanks.
  sample.olivine.present = false;
  const InputCheck check = CheckInputs(sample, Assemblage::kGarnet);
  EXPECT_FALSE(check.Complete());
  EXPECT_EQ(MissingText(check, Assemblage::kGarnet), "opx MgO, CaO; no olivine analysis");
  // Groups for different minerals are separated by "; ".
  EXPECT_EQ(AssumedZeroText(check, Assemblage::kGarnet), "garnet MnO; opx TiO2");

  SampleAnalyses spinel = kS1;
  spinel.host.present = false;
  EXPECT_EQ(MissingText(CheckInputs(spinel, Assemblage::kSpinel), Assemblage::kSpinel),
            "no spinel analysis");
  // A complete sample gives an empty text.
  EXPECT_EQ(MissingText(CheckInputs(kS1, Assemblage::kSpinel), Assemblage::kSpinel), "");
}

}  // namespace
}  // namespace ormic::thermobar
