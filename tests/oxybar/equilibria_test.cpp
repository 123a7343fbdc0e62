// SPDX-License-Identifier: GPL-3.0-or-later
// The redox equilibria of both programs and the FMQ buffer: log fO2 from the
// reaction constants and the activity terms, the old-method expressions, and
// the evaluation that re-runs the models on the stored analyses.
#include "support/phase_codes.h"
#include "assemblages/assemblages.h"
#include "oxybar/equilibria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "models/models.h"
#include "report/report.h"
#include "support/printed_value.h"
#include "support/sample_conditions.h"

namespace ormic {
namespace {

using testing_support::GarnetSample;
using testing_support::MatchesPrinted;
using testing_support::SpinelSample;
using testing_support::StateAt;

// ln 10 is held as Extended, so the expected shift below is formed in extended precision and
// rounded to double once.
constexpr Extended kLn10L = 2.302585092994045684_ext;

void Evaluate(CalcState& st, Vec1<double, 4>& out) {
  EvaluateEquilibria(st, out);
}

// Mineral lines that run no model, and every share 0: each activity term is 0.
void ZeroActivityTerms(CalcState& st) {
  // Mineral lines are 1 to 3, and share slots are 1 to 4, one per equilibrium. Index 0 is not
  // used.
  for (int k = 1; k <= 3; ++k) st.sample.mineralCodes[k] = 59;
  for (int k = 1; k <= 4; ++k) {
    st.line.mineral.share[kGarnetCode][k] = 0;
    st.line.mineral.share[kOpxCode][k] = 0;
    st.line.mineral.share[kOlivineCode][k] = 0;
    st.line.mineral.share[kSpinelCode][k] = 0;
  }
}

// ------------------------------------------- All activity terms zero

struct ZeroTermCase {
  const char* name;
  const Assemblage* program;
  double pressure;
  double celsius;
  bool oldMethod;
  // This is indexed by equilibrium from 1. Index 0 and entries past the program's equilibrium
  // count are nullptr and never read.
  const char* logFO2[5];
  const char* fmq;
  const char* fmqUncertainty;  // printed under the current method only
};

// The old-method cases change equilibrium 1 only (Vantor -5.44 to -6.59). For Brenmar they move
// the buffer too (-10.34 against -10.36), so method().fmq depends on both program and method.
const ZeroTermCase kZeroTermCases[] = {
    {"Vantor1273K10kbar",
     &kVantorAssemblage,
     10,
     1000,
     false,
     {nullptr, "-5.44", "-5.07", "-4.89", "-8.29"},
     "-10.36",
     "0.07"},
    // Equilibrium 1 by Gudmundsson & Wood 1995 with H1 = -390550; 2-4 keep
    // the expression of the current method.
    {"Vantor1273K10kbarGudmundssonWood1995",
     &kVantorAssemblage,
     10,
     1000,
     true,
     {nullptr, "-6.59", "-5.07", "-4.89", "-8.29"},
     "-10.36",
     nullptr},
    {"Vantor1073K20kbar",
     &kVantorAssemblage,
     20,
     800,
     false,
     {nullptr, "-8.59", "-8.12", "-7.76", "-11.38"},
     "-12.99",
     nullptr},
    {"Brenmar1273K10kbar",
     &kBrenmarAssemblage,
     10,
     1000,
     false,
     {nullptr, "-10.10", "-11.18", "-12.36", nullptr},
     "-10.36",
     "0.07"},
    {"Brenmar1273K10kbarBryndziaWood1990",
     &kBrenmarAssemblage,
     10,
     1000,
     true,
     {nullptr, "-10.11", "-11.18", "-12.36", nullptr},
     "-10.34",
     nullptr},
};

class ZeroActivityTermTest : public ::testing::TestWithParam<ZeroTermCase> {};

TEST_P(ZeroActivityTermTest, LogFO2AndBuffer) {
  const ZeroTermCase& c = GetParam();
  // With every activity term zero, log fO2 rests only on the reaction constants, P and T.
  auto st = StateAt(c.program, c.pressure, c.celsius, c.oldMethod);
  ZeroActivityTerms(*st);
  Vec1<double, 4> out;
  Evaluate(*st, out);
  // The loop stops at EquilibriumCount, so Brenmar's fourth entry is never passed to
  // MatchesPrinted.
  for (int k = 1; k <= st->EquilibriumCount(); ++k) {
    EXPECT_TRUE(MatchesPrinted(out[k], c.logFO2[k])) << "equilibrium " << k;
  }
  // sample.temperature is in kelvin: 1000 degrees C here gives the same -10.36 as FmqBuffer(10,
  // 1273).
  const double fmq = st->method().fmq(st->sample.pressure, st->sample.temperature);
  EXPECT_TRUE(MatchesPrinted(fmq, c.fmq)) << "FMQ";
  if (c.fmqUncertainty != nullptr) {
    EXPECT_TRUE(MatchesPrinted(static_cast<double>(FmqUncertainty(st->sample.rt)), c.fmqUncertainty));
  }
}

INSTANTIATE_TEST_SUITE_P(Equilibria, ZeroActivityTermTest, ::testing::ValuesIn(kZeroTermCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FmqBuffer, SameUnderBothMethodsOfVantor) {
  // The buffer takes only P and T; the garnet program has no method variant.
  EXPECT_TRUE(MatchesPrinted(FmqBuffer(10, 1273), "-10.36"));
  EXPECT_TRUE(MatchesPrinted(FmqBuffer(20, 1073), "-12.99"));
  auto current = StateAt(&kBrenmarAssemblage, 10, 1000, false);
  // This uses EXPECT_EQ, not a printed match: the current Brenmar method must give the same bits
  // as FmqBuffer.
  EXPECT_EQ(current->method().fmq(10, 1273), FmqBuffer(10, 1273));
}

// ------------------------------------------------ Activity terms

// Each equilibrium's activity term is the sum of the three phases' shares and
// enters as -sum / (n R T ln 10), n the O2 of the reaction (3 for vantor's R3).
struct ShareCase {
  const char* name;
  const Assemblage* program;
  bool oldMethod;
};

class ActivityTermTest : public ::testing::TestWithParam<ShareCase> {};

// The test evaluates once with all terms zero as the base, then again with shares set. Only the
// added terms then show in the difference.
TEST_P(ActivityTermTest, SharesOfAllPhasesEnterTheTerm) {
  const ShareCase& c = GetParam();
  auto st = StateAt(c.program, 15, 950, c.oldMethod);
  ZeroActivityTerms(*st);
  Vec1<double, 4> base;
  Evaluate(*st, base);

  const double opx[5] = {0, -41000, 23000, 17500, -8000};
  const double ol[5] = {0, 6000, -250000, 33000, 12500};
  const double third[5] = {0, 150000, 98000, -76000, 4100};
  for (int k = 1; k <= 4; ++k) {
    st->line.mineral.share[kOpxCode][k] = opx[k];
    st->line.mineral.share[kOlivineCode][k] = ol[k];
    // The third phase is garnet for Vantor and spinel for Brenmar. The other host's shares stay
    // zero.
    if (c.program == &kVantorAssemblage) {
      st->line.mineral.share[kGarnetCode][k] = third[k];
    } else {
      st->line.mineral.share[kSpinelCode][k] = third[k];
    }
  }
  Vec1<double, 4> out;
  Evaluate(*st, out);
  const Extended t = st->sample.temperature;
  for (int k = 1; k <= st->EquilibriumCount(); ++k) {
    const int n = (c.program == &kVantorAssemblage && k == 3) ? 3 : 1;
    // Worked for equilibrium 2: 23000 - 250000 + 98000 gives sigma -129000. So log fO2 rises by
    // 129000 / (R T ln 10), with n = 1.
    const double sigma = opx[k] + ol[k] + third[k];
    const double shift = static_cast<double>(-sigma / (n * 8.3143_ext * t * kLn10L));
    // Both runs share every other input, so the difference is the term alone, to 1e-12.
    EXPECT_NEAR(out[k] - base[k], shift, 1e-12) << "equilibrium " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Equilibria, ActivityTermTest,
                         ::testing::Values(ShareCase{"Vantor", &kVantorAssemblage, false},
                                           ShareCase{"VantorOld", &kVantorAssemblage, true},
                                           ShareCase{"Brenmar", &kBrenmarAssemblage, false},
                                           ShareCase{"BrenmarOld", &kBrenmarAssemblage, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------- Samples with worked minerals

std::unique_ptr<CalcState> Sample(const Assemblage* program, bool oldMethod) {
  // The host phase picks the worked sample: garnet for Vantor, spinel for Brenmar.
  return program == &kVantorAssemblage ? GarnetSample(oldMethod) : SpinelSample(oldMethod);
}

class SampleEquilibria : public ::testing::TestWithParam<ShareCase> {};

TEST_P(SampleEquilibria, OrderOfTheMineralLinesDoesNotMatter) {
  auto st = Sample(GetParam().program, GetParam().oldMethod);
  Vec1<double, 4> reference;
  Evaluate(*st, reference);
  int codes[3] = {1, 2, 3};
  // Starting from the sorted order, next_permutation visits the other five orders and returns
  // false after 321. Each order must give the reference bits exactly.
  while (std::next_permutation(codes, codes + 3)) {
    auto other = Sample(GetParam().program, GetParam().oldMethod);
    for (int k = 1; k <= 3; ++k) other->sample.mineralCodes[k] = codes[k - 1];
    Vec1<double, 4> out;
    Evaluate(*other, out);
    for (int k = 1; k <= st->EquilibriumCount(); ++k) {
      EXPECT_EQ(out[k], reference[k])
          << "order " << codes[0] << codes[1] << codes[2] << ", equilibrium " << k;
    }
  }
}

TEST_P(SampleEquilibria, TakesTheAnalysesFromInputsOnlyAndLeavesThemUnchanged) {
  auto st = Sample(GetParam().program, GetParam().oldMethod);
  // A copy of inputs is taken before the run, to show that Evaluate writes none of them.
  const Vec inputsBefore = st->inputs;
  Vec1<double, 4> first;
  Evaluate(*st, first);
  for (int i = 1; i <= st->capacity; ++i) EXPECT_EQ(st->inputs[i], inputsBefore[i]) << i;
  // Whatever the working analysis holds now plays no part.
  for (int i = 1; i <= 11; ++i) st->line.mineral.analysis[i] = 3.0 * i;
  // The analysis slots 1 to 11 were just set to 3, 6, ..., 33. Equal bits show the analyses are
  // read from inputs and not from the working analysis.
  Vec1<double, 4> second;
  Evaluate(*st, second);
  for (int k = 1; k <= st->EquilibriumCount(); ++k) EXPECT_EQ(second[k], first[k]) << k;
}

TEST_P(SampleEquilibria, EachReactionConstantEntersItsOwnEquilibriumAlone) {
  const ShareCase& c = GetParam();
  // firstH is the input slot of H1. count is both the number of reaction constants and the number
  // of equilibria of each program.
  const int firstH = c.program == &kVantorAssemblage ? 56 : 47;
  const int count = c.program == &kVantorAssemblage ? 4 : 3;
  auto st = Sample(c.program, c.oldMethod);
  Vec1<double, 4> base;
  Evaluate(*st, base);
  for (int h = 1; h <= count; ++h) {
    // A fresh sample is built per constant, so only one input differs from the base run.
    auto changed = Sample(c.program, c.oldMethod);
    changed->inputs[firstH + h - 1] += 5000;
    Vec1<double, 4> out;
    Evaluate(*changed, out);
    for (int k = 1; k <= count; ++k) {
      // Bryndzia & Wood 1990 write equilibrium 1 without H1.
      const bool depends = k == h && !(c.program == &kBrenmarAssemblage && c.oldMethod && k == 1);
      if (depends) {
        // Raising H by 5000 raises log fO2 by 5000 / (n R T ln 10). For n = 1 at 1473 K, that is
        // about 0.177.
        const int n = (c.program == &kVantorAssemblage && k == 3) ? 3 : 1;
        EXPECT_NEAR(out[k] - base[k], 5000 / (n * 8.3143 * st->sample.temperature * std::log(10.0)), 1e-9)
            << "H" << h << ", equilibrium " << k;
      } else {
        // Every other equilibrium must keep its bits exactly. So must Brenmar's old equilibrium 1,
        // which has no H1.
        EXPECT_EQ(out[k], base[k]) << "H" << h << ", equilibrium " << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Equilibria, SampleEquilibria,
                         ::testing::Values(ShareCase{"Vantor", &kVantorAssemblage, false},
                                           ShareCase{"VantorOld", &kVantorAssemblage, true},
                                           ShareCase{"Brenmar", &kBrenmarAssemblage, false},
                                           ShareCase{"BrenmarOld", &kBrenmarAssemblage, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GarnetEquilibria, ActivityTermsOfTheWorkedMinerals) {
  // The shares printed for the worked garnet, orthopyroxene and olivine
  // (current method, 1473 K, 40 kbar) summed per equilibrium.
  auto st = GarnetSample(false);
  Vec1<double, 4> out;
  EvaluateEquilibria(*st, out);
  // The terms are zeroed after the first run, so both runs share the same P, T and constants and
  // differ only in the terms.
  ZeroActivityTerms(*st);
  Vec1<double, 4> zero;
  EvaluateEquilibria(*st, zero);
  const double garnet[5] = {0, 336661.1, 336661.1, 893941.5, 113451.2};
  const double opx[5] = {0, -58737.6, -4002.1, -12006.2, 105468.9};
  const double ol[5] = {0, -210081.7, -260218.7, -630245.0, -210081.7};
  for (int k = 1; k <= 4; ++k) {
    const int n = k == 3 ? 3 : 1;
    // This inverts the shift: (zero - out) n R T ln 10 recovers the summed shares. The 0.15
    // tolerance allows for three values printed to one decimal.
    const double sigma = (zero[k] - out[k]) * n * 8.3143 * 1473 * std::log(10.0);
    EXPECT_NEAR(sigma, garnet[k] + opx[k] + ol[k], 0.15) << "equilibrium " << k;
  }
}

TEST(GarnetEquilibria, MissingMineralKeepsTheSharesOfItsLastRun) {
  auto st = GarnetSample(false);
  Vec1<double, 4> full;
  EvaluateEquilibria(*st, full);
  // Olivine shares of the complete sample stay; a sample with two
  // orthopyroxene lines and no olivine line reuses them.
  st->sample.mineralCodes[3] = 2;
  // Shares live in st->line and are not cleared between evaluations. Equal results therefore show
  // that the olivine slots were reused.
  Vec1<double, 4> out;
  EvaluateEquilibria(*st, out);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(out[k], full[k]) << k;
  // A different olivine left from elsewhere changes the result.
  for (int k = 1; k <= 4; ++k) st->line.mineral.share[kOlivineCode][k] += 1000;
  // Changing the kept shares moves equilibrium 1, which shows they are read and not ignored.
  EvaluateEquilibria(*st, out);
  EXPECT_NE(out[1], full[1]);
}

}  // namespace
}  // namespace ormic
