// SPDX-License-Identifier: GPL-3.0-or-later
// First-order propagation: forward-difference derivatives (their step and
// the rule that turns tiny changes into zero), V = J S J^T, the input
// variances of the line and sample passes, and the derivatives of the log fO2
// values against the inputs of a sample.
#include "support/phase_codes.h"
#include "assemblages/assemblages.h"
#include "stats/propagation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "chem/oxides.h"
#include "models/models.h"
#include "oxybar/equilibria.h"
#include "oxybar/pipeline.h"
#include "support/printed_value.h"
#include "support/sample_conditions.h"
#include "support/worked_analyses.h"

namespace ormic {
namespace {

using testing_support::GarnetSample;
using testing_support::kSpinelNearThreeCations;
using testing_support::kWorkedOlivine;
using testing_support::kWorkedOpx;
using testing_support::MatchesPrinted;
using testing_support::SetAnalysis;
using testing_support::SpinelSample;
using testing_support::StateAt;
using testing_support::StoreInInputs;

// Quiet NaN and infinity placed in S, J or a result matrix, so that an entry left unwritten or a
// not-a-number that goes missing shows up in the comparisons.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Same bits, or both not-a-number.
::testing::AssertionResult SameDouble(double a, double b) {
  // Any two NaNs count as equal, whatever their sign or payload bits. All other values must match
  // bit for bit, so +0 and -0 differ, which the NegativeZeros case below depends on.
  if (std::isnan(a) && std::isnan(b)) return ::testing::AssertionSuccess();
  // The bits are read through memcpy into 64-bit integers, because casting the pointer would break
  // aliasing rules.
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  if (x == y) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " differs from " << b;
}

// --------------------------------------------------- ForwardDerivatives

struct StepCase {
  // The input value, and the exact increment ForwardDerivatives is expected to add to it.
  double x;
  double step;
};

class DerivativeStepTest : public ::testing::TestWithParam<StepCase> {};

// The cases show the step rule. When |x| > 1e-5 the step is 0.001 x with the sign of x, e.g.
// -344674 gives -344.674 and 2e-5 gives 2e-8. When |x| ≤ 1e-5, including 0, -1e-6 and both ±1e-5,
// the step is +1e-5.
TEST_P(DerivativeStepTest, OneThousandthOfTheInputKeepingItsSign) {
  const StepCase& c = GetParam();
  Vec x;
  x[1] = c.x;
  Vec y0;
  y0[1] = 0;  // so that even the smallest step counts as a change
  Flags vx;
  Flags vy;
  vx[1] = true;
  vy[1] = true;
  Mat jac;
  double perturbed = 0;
  int calls = 0;
  // The callback is called with the input index j after x[j] has been stepped in place. It reads
  // the stepped value back and writes the outputs into y, which is indexed from 1. The outputs
  // here grow with slope 3.
  ForwardDerivatives(x, y0, vx, vy, 1, 1, jac, [&](int j, double* y) {
    ++calls;
    perturbed = x[j];
    y[1] = 3 * (x[j] - c.x);  // slope 3
  });
  EXPECT_EQ(calls, 1);
  // Exact equality: the stepped input must be the double c.x + c.step, not a value that is merely
  // close.
  EXPECT_EQ(perturbed, c.x + c.step);
  EXPECT_EQ(x[1], c.x) << "the input is put back";
  // Near rather than equal, because (x + step) - x is not exactly the step in floating point.
  EXPECT_NEAR(jac(1, 1), 3, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(ForwardDerivatives, DerivativeStepTest,
                         ::testing::Values(StepCase{1.0, 0.001}, StepCase{41.5, 0.0415},
                                           StepCase{-344674, -344.674}, StepCase{2e-5, 2e-8},
                                           StepCase{-2e-5, -2e-8}, StepCase{1e-5, 1e-5},
                                           StepCase{-1e-5, 1e-5}, StepCase{0, 1e-5},
                                           StepCase{-1e-6, 1e-5}));

// A change below 1e-6 of the output's magnitude (1e-9 at least) is no change.
struct ZeroRuleCase {
  // The unperturbed output, the change the callback adds to it, and whether that change must come
  // out as a zero derivative.
  double y0;
  double change;
  bool zero;
};

class DerivativeZeroRuleTest : public ::testing::TestWithParam<ZeroRuleCase> {};

TEST_P(DerivativeZeroRuleTest, TinyChangesGiveZero) {
  const ZeroRuleCase& c = GetParam();
  Vec x;
  x[1] = 1;  // step 0.001
  Vec y0;
  y0[1] = c.y0;
  Flags vx;
  Flags vy;
  vx[1] = true;
  vy[1] = true;
  Mat jac;
  // Preset to 99, so a zero result proves the entry was written rather than left alone.
  jac(1, 1) = 99;
  ForwardDerivatives(x, y0, vx, vy, 1, 1, jac, [&](int, double* y) { y[1] = c.y0 + c.change; });
  if (c.zero) {
    EXPECT_EQ(jac(1, 1), 0);
  } else {
    // The derivative is change / step, with step 0.001 for x = 1. For example, 1.1e-6 gives
    // 1.1e-3. The relative tolerance allows for the step not being exact.
    EXPECT_NEAR(jac(1, 1), c.change / 0.001, std::fabs(c.change / 0.001) * 1e-6);
  }
}

// The cutoff is 1e-6 · max(|y0|, 1e-9). For y0 = -5 that is 5e-6, so 4.9e-6 gives zero and -5.1e-6
// does not. For y0 = 0 or 1e-10 it is 1e-15; for y0 = 2e-9 it is 2e-15. A change of exactly 0
// always gives zero.
INSTANTIATE_TEST_SUITE_P(
    ForwardDerivatives, DerivativeZeroRuleTest,
    ::testing::Values(ZeroRuleCase{1, 0.9e-6, true}, ZeroRuleCase{1, 1.1e-6, false},
                      ZeroRuleCase{1, -0.9e-6, true}, ZeroRuleCase{-5, 4.9e-6, true},
                      ZeroRuleCase{-5, -5.1e-6, false}, ZeroRuleCase{0, 0.9e-15, true},
                      ZeroRuleCase{0, 1.1e-15, false}, ZeroRuleCase{1e-10, 0.9e-15, true},
                      ZeroRuleCase{1e-10, -1.1e-15, false}, ZeroRuleCase{2e-9, 1.9e-15, true},
                      ZeroRuleCase{2e-9, 2.1e-15, false}, ZeroRuleCase{3, 0, true}));

// Entries whose input or output is not flagged must be set to 0, and perturbed runs happen only
// for flagged inputs.
TEST(ForwardDerivatives, UnflaggedInputsAndOutputsGiveZeroEntries) {
  const int n = 5;
  const int m = 3;
  Vec x;
  Vec y0;
  for (int j = 1; j <= n; ++j) x[j] = 10.0 * j;
  for (int i = 1; i <= m; ++i) y0[i] = i;
  Flags vx;
  Flags vy;
  // Inputs 1, 3 and 4 are flagged out of 5; outputs 1 and 3 out of 3.
  vx[1] = vx[3] = vx[4] = true;
  vy[1] = vy[3] = true;
  Mat jac;
  for (int i = 1; i <= m; ++i) {
    // NaN everywhere first, so every entry that comes out 0 was really written.
    for (int j = 1; j <= n; ++j) jac(i, j) = kNaN;
  }
  int calls = 0;
  ForwardDerivatives(x, y0, vx, vy, n, m, jac, [&](int j, double* y) {
    ++calls;
    EXPECT_TRUE(vx[j]) << "no evaluation for input " << j;
    // Output i moves by (i + j) per unit of input j, so each flagged entry should be i + j. The
    // callback also writes the unflagged output 2, and that entry must still be 0.
    for (int i = 1; i <= m; ++i) y[i] = y0[i] + (i + j) * (x[j] - 10.0 * j);
  });
  // One evaluation for each flagged input.
  EXPECT_EQ(calls, 3);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (vx[j] && vy[i]) {
        EXPECT_NEAR(jac(i, j), i + j, 1e-6) << i << "," << j;
      } else {
        EXPECT_EQ(jac(i, j), 0) << i << "," << j;
      }
    }
  }
  // Every input is restored exactly after its perturbed run.
  for (int j = 1; j <= n; ++j) EXPECT_EQ(x[j], 10.0 * j);
}

// ---------------------------------------------------- PropagateCovariance

// V(i, k) = sum_j sum_l J(i, j) S(j, l) J(k, l), one running sum, j outer and
// l inner, stored at (i, k) and (k, i).
void QuadrupleSum(const Mat& s, const Mat& jac, Mat& v, int n, int m) {
  // Reference for PropagateCovariance. The tests compare its results bit for bit, so they demand
  // the same order of additions. Each (i, k) visit writes both mirror entries, so the later visit
  // wins. For m = 2, (1, 2) is written first and then overwritten at (2, 1). Both entries end with
  // the sum computed for row 2, which matters when S is not symmetric.
  for (int i = 1; i <= m; ++i) {
    for (int k = 1; k <= m; ++k) {
      double sum = 0;
      for (int j = 1; j <= n; ++j) {
        for (int l = 1; l <= n; ++l) sum += jac(i, j) * s(j, l) * jac(k, l);
      }
      v(i, k) = sum;
      v(k, i) = sum;
    }
  }
}

// One propagation problem: input covariance S (n × n), derivatives J (m × n), and where S's
// correlated block begins.
struct Problem {
  Mat s;
  Mat jac;
  int n = 0;
  int m = 0;
  // First row and column of the only block of S off its diagonal, as the
  // pipelines promise it for their covariances (0: no such promise).
  int blockStart = 0;
};

// A sample-like covariance: a diagonal over most inputs (some zero) and a
// dense block of correlated constants at the end; J with some zero entries.
Problem SampleLike(unsigned seed) {
  Problem p;
  p.n = 59;
  p.m = 4;
  p.blockStart = 56;
  // A fixed seed makes every case the same on each run.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-2, 2);
  // Inputs 7, 14, …, 49 get variance 0; the rest get up to 2e3.
  for (int j = 1; j <= 55; ++j) p.s(j, j) = (j % 7 == 0) ? 0 : std::fabs(u(gen)) * 1e3;
  for (int j = 56; j <= 59; ++j) {
    // The four constants 56–59 have variance 4e6 and covariance 0.95 · 4e6 between each pair.
    for (int l = 56; l <= 59; ++l) p.s(j, l) = (j == l) ? 4e6 : 0.95 * 4e6;
  }
  for (int i = 1; i <= p.m; ++i) {
    // Columns 5, 10, …, 55 of J are zero.
    for (int j = 1; j <= p.n; ++j) p.jac(i, j) = (j % 5 == 0) ? 0 : u(gen) * 1e-4;
  }
  return p;
}

struct PropagationCase {
  const char* name;
  Problem (*make)();
};

// Each case builds its problem through a function, so every test starts from unmodified matrices.
const PropagationCase kPropagationCases[] = {
    {"SampleLike", [] { return SampleLike(1); }},
    {"LineLike",
     [] {
       // The 11 oxides of a mineral line: S diagonal, J of six end-members.
       Problem p;
       p.n = 11;
       p.m = 6;
       // The block would start past the 11 inputs, so the promise covers no entry and S stays
       // diagonal.
       p.blockStart = 12;
       std::mt19937 gen(11);
       std::uniform_real_distribution<double> u(-3, 3);
       for (int j = 1; j <= p.n; ++j) p.s(j, j) = (j == 11) ? 0 : u(gen) * u(gen);
       for (int i = 1; i <= p.m; ++i) {
         for (int j = 1; j <= p.n; ++j) p.jac(i, j) = (i == 4) ? 0 : u(gen) * 10;
       }
       return p;
     }},
    {"DenseNonsymmetric",
     [] {
       // blockStart stays 0 here, because a dense S allows no block promise.
       Problem p;
       p.n = 11;
       p.m = 6;
       std::mt19937 gen(7);
       std::uniform_real_distribution<double> u(-1, 1);
       for (int j = 1; j <= p.n; ++j) {
         for (int l = 1; l <= p.n; ++l) p.s(j, l) = u(gen);
       }
       for (int i = 1; i <= p.m; ++i) {
         for (int j = 1; j <= p.n; ++j) p.jac(i, j) = u(gen);
       }
       return p;
     }},
    {"NaNInJWhereSIsZero",
     [] {
       Problem p = SampleLike(2);
       // These NaN and infinity cases require the sums to include products whose S entry is 0.
       // Only then does the NaN reach V, as it does in the plain sum.
       p.jac(2, 14) = kNaN;  // S(14, 14) is 0: NaN * 0 is NaN
       return p;
     }},
    {"InfinityInJWhereSIsZero",
     [] {
       Problem p = SampleLike(3);
       p.jac(3, 21) = kInf;  // S(21, 21) is 0: Inf * 0 is NaN
       return p;
     }},
    {"NaNInS",
     [] {
       Problem p = SampleLike(4);
       p.s(8, 8) = kNaN;
       p.s(57, 58) = kNaN;
       return p;
     }},
    {"NegativeZeros",
     [] {
       Problem p = SampleLike(5);
       // Signed zeros must give the same sign of zero as the plain sum.
       p.s(3, 3) = -0.0;
       p.s(3, 9) = -0.0;
       for (int i = 1; i <= p.m; ++i) p.jac(i, 12) = -0.0;
       return p;
     }},
    {"OverflowToInfinity",
     [] {
       Problem p = SampleLike(6);
       // 1e200 · 1e200 · 1e200 overflows, so the row 1 entries become infinite.
       p.jac(1, 2) = 1e200;
       p.s(2, 2) = 1e200;
       return p;
     }},
    {"AllZero",
     [] {
       // S and J are left as a default Mat holds them.
       Problem p;
       p.n = 59;
       p.m = 4;
       return p;
     }},
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const PropagationCase& c, std::ostream* os) { *os << c.name; }

class PropagateCovarianceTest : public ::testing::TestWithParam<PropagationCase> {};

TEST_P(PropagateCovarianceTest, EqualsThePlainQuadrupleSum) {
  const Problem p = GetParam().make();
  Mat expected;
  QuadrupleSum(p.s, p.jac, expected, p.n, p.m);
  // The result must be the same both without a block promise (0) and with the case's promise.
  for (int blockStart : {0, p.blockStart}) {
    Mat v;
    // Filled with 7, so any write outside the m × m result is caught.
    for (int i = 1; i <= kMaxCapacity; ++i) {
      for (int k = 1; k <= kMaxCapacity; ++k) v(i, k) = 7;
    }
    PropagateCovariance(p.s, p.jac, v, p.n, p.m, blockStart);
    for (int i = 1; i <= kMaxCapacity; ++i) {
      for (int k = 1; k <= kMaxCapacity; ++k) {
        if (i <= p.m && k <= p.m) {
          EXPECT_TRUE(SameDouble(v(i, k), expected(i, k)))
              << i << "," << k << ", block from " << blockStart;
        } else {
          EXPECT_EQ(v(i, k), 7) << "outside the result: " << i << "," << k;
        }
      }
    }
  }
}

// Entries of J beyond row m or column n get NaN or 1e300 in turn. The result must still match the
// run without them, which shows that only J(1..m, 1..n) is read.
TEST_P(PropagateCovarianceTest, IgnoresJOutsideTheRowsAndColumnsInUse) {
  const Problem p = GetParam().make();
  Mat clean;
  // The five-argument call leaves the block start at its default.
  PropagateCovariance(p.s, p.jac, clean, p.n, p.m);
  Mat jac = p.jac;
  for (int i = 1; i <= kMaxCapacity; ++i) {
    for (int j = 1; j <= kMaxCapacity; ++j) {
      if (i > p.m || j > p.n) jac(i, j) = (i + j) % 2 ? kNaN : 1e300;
    }
  }
  for (int blockStart : {0, p.blockStart}) {
    Mat v;
    PropagateCovariance(p.s, jac, v, p.n, p.m, blockStart);
    for (int i = 1; i <= p.m; ++i) {
      for (int k = 1; k <= p.m; ++k) {
        EXPECT_TRUE(SameDouble(v(i, k), clean(i, k)))
            << i << "," << k << ", block from " << blockStart;
      }
    }
  }
}

// S and J are copied before the loops: the result may be written over either.
TEST_P(PropagateCovarianceTest, ResultMayOverwriteTheCovariance) {
  const Problem p = GetParam().make();
  Mat expected;
  QuadrupleSum(p.s, p.jac, expected, p.n, p.m);
  Mat s = p.s;
  // The output is the same matrix as S, yet the result must equal the sum over the original S.
  PropagateCovariance(s, p.jac, s, p.n, p.m);
  for (int i = 1; i <= p.m; ++i) {
    for (int k = 1; k <= p.m; ++k)
      EXPECT_TRUE(SameDouble(s(i, k), expected(i, k))) << i << "," << k;
  }
}

TEST_P(PropagateCovarianceTest, ResultMayOverwriteTheDerivatives) {
  const Problem p = GetParam().make();
  Mat expected;
  QuadrupleSum(p.s, p.jac, expected, p.n, p.m);
  Mat jac = p.jac;
  // Here the output is the same matrix as J.
  PropagateCovariance(p.s, jac, jac, p.n, p.m);
  for (int i = 1; i <= p.m; ++i) {
    for (int k = 1; k <= p.m; ++k) {
      EXPECT_TRUE(SameDouble(jac(i, k), expected(i, k))) << i << "," << k;
    }
  }
}

// The third argument names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(PropagateCovariance, PropagateCovarianceTest,
                         ::testing::ValuesIn(kPropagationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------- Variances of the line pass

struct LineVarianceCase {
  // The mineral name and phase code set on the line, its 11 oxide wt%, and the expected Fe2O3 and
  // FeO variances.
  const char* name;
  const char* mineralName;
  int phaseCode;
  const double* wt;
  double fe2o3Variance;
  double feoVariance;
};

// The fifth value, 1.0, is Fe2O3 (input 5 in the garnet sample test), so (1.0/5 + 0.2)^2 = 0.16.
constexpr double kGarnetFe2O3One[11] = {41.5, 0.3, 22.0, 2.5, 1.0, 7.5, 0.35, 20.5, 5.0, 0.05, 0};
// Fe2O3 0.4 gives (0.5 · 0.4)^2 = 0.04. FeO 20.0 gives (0.015 · 20 + 0.02)^2 = 0.1024, which is
// already larger, so FeO keeps it.
constexpr double kOpxFeORich[11] = {52.0, 0.1, 4.0, 0.5, 0.4, 20.0, 0.13, 22.0, 0.8, 0.1, 0};

// In the olivine case the Fe2O3 variance is the general formula taken at 0.001 wt%.
const LineVarianceCase kLineVarianceCases[] = {
    // Garnet: (Fe2O3/5 + 0.2)^2 for both; 1.0 wt% gives 0.16.
    {"GarnetFe2O3OneWtPercent", "g", kGarnetCode, kGarnetFe2O3One, 0.16, 0.16},
    // Other minerals with Fe2O3 > 0.01: (0.5 Fe2O3)^2, FeO raised to it.
    {"OpxFeORaised", "opx", kOpxCode, kWorkedOpx, 0.04, 0.04},
    {"OpxFeOAlreadyLarger", "opx", kOpxCode, kOpxFeORich, 0.04,
     (0.015 * 20.0 + 0.02) * (0.015 * 20.0 + 0.02)},
    {"OlivineFe2O3NotAbove001", "ol", kOlivineCode, kWorkedOlivine,
     (0.015 * 0.001 + 0.02) * (0.015 * 0.001 + 0.02), (0.015 * 8.9 + 0.02) * (0.015 * 8.9 + 0.02)},
};

class LineVarianceTest : public ::testing::TestWithParam<LineVarianceCase> {};

// Every other oxide gets (0.015 w + 0.02)^2. For example, 41.5 wt% gives 0.6425^2 = 0.41280625.
TEST_P(LineVarianceTest, OxideVariancesOfTheLine) {
  const LineVarianceCase& c = GetParam();
  auto st = StateAt(&kVantorAssemblage, 40, 1200);
  for (int i = 1; i <= kMaxCapacity; ++i) {
    // Prefilled with 5, so off-diagonal entries must be reset to 0.
    for (int j = 1; j <= kMaxCapacity; ++j) st->work.inputCov(i, j) = 5;
  }
  st->line.name = c.mineralName;
  st->line.phaseCode = c.phaseCode;
  double wt[11];
  std::copy(c.wt, c.wt + 11, wt);
  SetAnalysis(st->line.mineral, wt);
  RunPhaseModel(*st, st->line.mineral, c.phaseCode);
  LineUncertainties(*st);
  for (int i = 1; i <= 11; ++i) {
    for (int j = 1; j <= 11; ++j) {
      double expected = 0;
      if (i == j) expected = (0.015 * wt[i - 1] + 0.02) * (0.015 * wt[i - 1] + 0.02);
      if (i == j && i == kFe2O3) expected = c.fe2o3Variance;
      if (i == j && i == kFeO) expected = c.feoVariance;
      // The tolerance is relative for large variances and absolute near zero.
      EXPECT_NEAR(st->work.inputCov(i, j), expected, 1e-12 * (1 + expected)) << i << "," << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LineUncertainties, LineVarianceTest,
                         ::testing::ValuesIn(kLineVarianceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------ Variances of the sample pass

TEST(SampleUncertainties, InputVariancesOfTheGarnetProgram) {
  // Both the current method and the old one are checked.
  for (bool old : {false, true}) {
    auto st = GarnetSample(old);
    st->inputs[5] = 1.0;      // garnet Fe2O3
    st->inputs[45] = -10000;  // an interaction energy with no uncertainty
    for (int i = 1; i <= 55; ++i) {
      // Prefilled with 5, so each entry checked below must have been written.
      for (int j = 1; j <= 55; ++j) st->work.inputCov(i, j) = 5;
    }
    EvaluateEquilibria(*st, st->results.logFO2);
    SampleUncertainties(*st);
    const Mat& s = st->work.inputCov;
    const auto sq = [](double x) { return x * x; };
    EXPECT_DOUBLE_EQ(s(1, 1), sq(0.015 * 41.5 + 0.02));
    // The same 1.0 wt% Fe2O3 gives 0.09 here, for both Fe2O3 and FeO, against 0.16 in the line
    // pass.
    EXPECT_DOUBLE_EQ(s(5, 5), 0.09);
    EXPECT_DOUBLE_EQ(s(6, 6), 0.09);
    EXPECT_DOUBLE_EQ(s(16, 16), sq(0.4));
    EXPECT_DOUBLE_EQ(s(17, 17), sq(0.4));
    EXPECT_DOUBLE_EQ(s(27, 27), sq(0.001));
    EXPECT_DOUBLE_EQ(s(28, 28), sq(0.001));
    if (old) {
      // Inputs 34-42 are 0 under this method; 43-47 get 400.
      EXPECT_DOUBLE_EQ(s(40, 40), 1e6);
      for (int i = 43; i <= 47; ++i) EXPECT_EQ(s(i, i), 400) << i;
    } else {
      EXPECT_DOUBLE_EQ(s(40, 40), 1.44e6);  // 2000 J/mol
      EXPECT_EQ(s(45, 45), 0);
    }
    // 1500^2 = 2.25e6 and 1740^2 = 3.0276e6.
    EXPECT_DOUBLE_EQ(s(49, 49), sq(0.1 * 5000 + 1000));
    EXPECT_DOUBLE_EQ(s(55, 55), sq(0.1 * 7400 + 1000));
    // Reaction constants: kSigma squared on the diagonal, correlated above it.
    const double sigma[5] = {0, 2350, 2350, 6930, 1260};
    // H1–H3 correlate at 0.95 and H4 correlates at 0.2 with each. For example, s(56, 59) = 0.2 ·
    // 2350 · 1260 = 592200 and s(56, 57) = 0.95 · 2350^2 = 5246375.
    for (int i = 56; i <= 59; ++i) {
      for (int j = 56; j <= 59; ++j) {
        const int a = std::min(i, j) - 55;
        const int b = std::max(i, j) - 55;
        const double rho = a == b ? 1 : (b == 4 ? 0.2 : 0.95);
        EXPECT_DOUBLE_EQ(s(i, j), rho * sigma[a] * sigma[b]) << i << "," << j;
      }
    }
    // Inputs 1–55 have no covariances, with each other or with the constants. That leaves 56–59 as
    // the only block off the diagonal, the promise PropagateCovariance is given.
    for (int i = 1; i <= 55; ++i) {
      for (int j = 1; j <= 55; ++j) {
        if (i != j) {
          EXPECT_EQ(s(i, j), 0) << i << "," << j;
        }
      }
      for (int j = 56; j <= 59; ++j) {
        EXPECT_EQ(s(i, j), 0) << i << "," << j;
        EXPECT_EQ(s(j, i), 0) << j << "," << i;
      }
    }
  }
}

// ---------------------------------------- Propagation to log fO2 values

// Only H1-H4 varied (every other input 0 and so held out): the covariance is
// rho_kl sigma_k sigma_l / (D_k D_l), D_k = n_k R T ln 10.
TEST(SampleUncertainties, ReactionConstantsAloneAt1273K) {
  auto st = StateAt(&kVantorAssemblage, 10, 1000);
  // Zeroed inputs get no derivative column, as the test below shows, so only H1–H4 remain.
  for (int i = 1; i <= 55; ++i) st->inputs[i] = 0;
  for (int k = 1; k <= 3; ++k) st->sample.mineralCodes[k] = 59;
  EvaluateEquilibria(*st, st->results.logFO2);
  SampleUncertainties(*st);
  const Mat& v = st->results.covLogFO2;
  const char* printed[5] = {nullptr, "0.096", "0.096", "0.095", "0.052"};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_TRUE(MatchesPrinted(std::sqrt(v(k, k)), printed[k])) << "equilibrium " << k;
  }
  EXPECT_TRUE(MatchesPrinted(v(1, 2) / std::sqrt(v(1, 1) * v(2, 2)), "0.95"));

  const double sigma[5] = {0, 2350, 2350, 6930, 1260};
  // d = R T ln 10 ≈ 24370.8. For example, 2350 / d ≈ 0.0964 prints as 0.096, 6930 / (3d) ≈ 0.0948
  // as 0.095, and 1260 / d ≈ 0.0517 as 0.052.
  const double d = 8.3143 * 1273 * std::log(10.0);
  // Equilibrium 3 has n = 3, the others n = 1.
  const double dk[5] = {0, d, d, 3 * d, d};
  for (int k = 1; k <= 4; ++k) {
    for (int l = 1; l <= 4; ++l) {
      const int a = std::min(k, l);
      const int b = std::max(k, l);
      const double rho = a == b ? 1 : (b == 4 ? 0.2 : 0.95);
      const double expected = rho * sigma[k] * sigma[l] / (dk[k] * dk[l]);
      EXPECT_NEAR(v(k, l), expected, 1e-8 * std::fabs(expected)) << k << "," << l;
    }
  }
}

TEST(SampleUncertainties, EachReactionConstantHasAColumnInItsOwnRowOnly) {
  for (bool old : {false, true}) {
    auto st = GarnetSample(old);
    EvaluateEquilibria(*st, st->results.logFO2);
    SampleUncertainties(*st);
    for (int h = 1; h <= 4; ++h) {
      for (int k = 1; k <= 4; ++k) {
        // Column 55 + h holds the derivatives against constant H_h.
        const double entry = st->work.jacLogFO2(k, 55 + h);
        if (k == h) {
          const int n = k == 3 ? 3 : 1;
          // A positive 1 / (n R T ln 10) at 1473 K, with n = 3 for equilibrium 3.
          EXPECT_NEAR(entry, 1 / (n * 8.3143 * 1473 * std::log(10.0)), 1e-9) << k;
        } else {
          EXPECT_EQ(entry, 0) << "H" << h << " in equilibrium " << k;
        }
      }
    }
  }
}

// Inputs with |x| ≤ 0.001 are held out: exactly 0.001, 0, and the negative -0.0005 all get zero
// columns.
TEST(SampleUncertainties, InputsOfAtMostOneThousandthHaveZeroColumns) {
  auto st = GarnetSample(false);
  st->inputs[10] = 0.001;    // garnet Na2O
  st->inputs[11] = 0;        // garnet K2O
  st->inputs[21] = -0.0005;  // opx Na2O
  EvaluateEquilibria(*st, st->results.logFO2);
  SampleUncertainties(*st);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(st->work.jacLogFO2(k, 10), 0);
    EXPECT_EQ(st->work.jacLogFO2(k, 11), 0);
    EXPECT_EQ(st->work.jacLogFO2(k, 21), 0);
    EXPECT_NE(st->work.jacLogFO2(k, 9), 0) << "garnet CaO is varied";
  }
}

// One evaluation function used both for the base run and for the reference perturbed runs.
void Evaluate(CalcState& st, Vec1<double, 4>& out) {
  EvaluateEquilibria(st, out);
}

struct SampleCase {
  const char* name;
  const Assemblage* program;
  bool oldMethod;
  bool spinelNearThreeCations;
};

// Uses the garnet sample for the Vantor program and the spinel sample otherwise. The
// near-three-cations case then stores that spinel analysis into the inputs.
std::unique_ptr<CalcState> MakeSample(const SampleCase& c) {
  auto st = c.program == &kVantorAssemblage ? GarnetSample(c.oldMethod) : SpinelSample(c.oldMethod);
  if (c.spinelNearThreeCations) StoreInInputs(*st, 1, kSpinelNearThreeCations);
  return st;
}

class SampleDerivatives : public ::testing::TestWithParam<SampleCase> {};

// Every perturbed evaluation is a full evaluation of the equilibria on the
// stored analyses with one input stepped.
TEST_P(SampleDerivatives, EqualThoseOfFullReevaluations) {
  auto st = MakeSample(GetParam());
  Evaluate(*st, st->results.logFO2);
  SampleUncertainties(*st);

  // A copy of the state, so the reference perturbations do not touch st's Jacobian.
  auto full = std::make_unique<CalcState>(*st);
  const int n = full->capacity;
  const int m = full->EquilibriumCount();
  Mat jac;
  // Uses the varyInput and varyLogFO2 flags that SampleUncertainties set. The callback ignores j,
  // because ForwardDerivatives has already stepped that input in full->inputs.
  ForwardDerivatives(full->inputs, full->results.logFO2, full->work.varyInput, full->work.varyLogFO2, n, m, jac,
                     [&](int, double* y) {
                       Vec1<double, 4> out;
                       Evaluate(*full, out);
                       for (int k = 1; k <= m; ++k) y[k] = out[k];
                     });
  for (int k = 1; k <= m; ++k) {
    for (int j = 1; j <= n; ++j) {
      EXPECT_TRUE(SameDouble(st->work.jacLogFO2(k, j), jac(k, j))) << k << "," << j;
    }
  }
}

TEST_P(SampleDerivatives, OrderOfTheMineralLinesDoesNotMatter) {
  auto st = MakeSample(GetParam());
  Evaluate(*st, st->results.logFO2);
  SampleUncertainties(*st);
  int codes[3] = {1, 2, 3};
  // Starting from sorted {1, 2, 3}, next_permutation skips the identity and visits the other five
  // orders.
  while (std::next_permutation(codes, codes + 3)) {
    auto other = MakeSample(GetParam());
    for (int k = 1; k <= 3; ++k) other->sample.mineralCodes[k] = codes[k - 1];
    Evaluate(*other, other->results.logFO2);
    SampleUncertainties(*other);
    for (int k = 1; k <= st->EquilibriumCount(); ++k) {
      for (int l = 1; l <= st->EquilibriumCount(); ++l) {
        // The log fO2 covariances must be bit-identical for every order.
        EXPECT_TRUE(SameDouble(other->results.covLogFO2(k, l), st->results.covLogFO2(k, l)))
            << codes[0] << codes[1] << codes[2] << ": " << k << "," << l;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SampleUncertainties, SampleDerivatives,
                         ::testing::Values(SampleCase{"Vantor", &kVantorAssemblage, false, false},
                                           SampleCase{"VantorOld", &kVantorAssemblage, true, false},
                                           SampleCase{"Brenmar", &kBrenmarAssemblage, false, false},
                                           SampleCase{"BrenmarOld", &kBrenmarAssemblage, true, false},
                                           SampleCase{"BrenmarSpinelNearThreeCations",
                                                      &kBrenmarAssemblage, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ----------------------------------------------- Derivatives of one line

// A spinel given without Fe2O3 and just under 3 cations: the base run makes
// no estimate, but the steps of FeO and MgO do. Every perturbed run must
// start from the unperturbed analysis, so no column depends on another.
TEST(LineUncertainties, EveryPerturbedRunStartsFromTheUnperturbedLine) {
  auto st = StateAt(&kBrenmarAssemblage, 15, 1050);
  st->line.name = "sp";
  st->line.phaseCode = kSpinelCode;
  SetAnalysis(st->line.mineral, kSpinelNearThreeCations);
  RunPhaseModel(*st, st->line.mineral, kSpinelCode);
  ASSERT_LT(st->line.mineral.cationTotal, 3);
  ASSERT_EQ(st->line.mineral.analysis[kFe2O3], 0) << "set-up: no estimate in the base run";
  // Copied before LineUncertainties, to check that the base results are restored.
  const MineralState base = st->line.mineral;
  // A state from before LineUncertainties. Each column is recomputed from it in isolation.
  auto fresh = std::make_unique<CalcState>(*st);

  LineUncertainties(*st);

  // The line's base results are left as the base run wrote them.
  for (int i = 1; i <= kOxideCount; ++i) {
    EXPECT_EQ(st->line.mineral.analysis[i], base.analysis[i]) << i;
    EXPECT_EQ(st->line.mineral.cations[i], base.cations[i]) << i;
  }
  EXPECT_EQ(st->line.mineral.cationTotal, base.cationTotal);
  EXPECT_EQ(st->line.mineral.analysisTotal, base.analysisTotal);
  for (int k = 1; k <= base.endMemberCount; ++k) {
    EXPECT_EQ(st->line.mineral.lnIdeal[k], base.lnIdeal[k]) << k;
    EXPECT_EQ(st->line.mineral.lnGamma[k], base.lnGamma[k]) << k;
  }

  // Each column equals the one obtained with only that oxide varied.
  for (int j = 1; j <= kOxideCount; ++j) {
    // Columns of unflagged oxides are not compared.
    if (!st->work.varyInput[j]) continue;
    auto alone = std::make_unique<CalcState>(*fresh);
    LineUncertainties(*alone);  // sets the flags as for the line
    // Only oxide j stays flagged, so no earlier step can affect this run.
    for (int l = 1; l <= kOxideCount; ++l) alone->work.varyInput[l] = l == j;
    // Recomputes the derivatives with RunPhaseModel as the evaluation. Column j must equal the
    // column from the full run.
    MineralDerivatives(*alone, RunPhaseModel);
    for (int i = 1; i <= base.endMemberCount; ++i) {
      EXPECT_TRUE(SameDouble(st->work.jacLnA(i, j), alone->work.jacLnA(i, j)))
          << "ln a " << i << " against oxide " << j;
    }
    for (int i = 1; i <= kOxideCount; ++i) {
      EXPECT_TRUE(SameDouble(st->work.jacCations(i, j), alone->work.jacCations(i, j)))
          << "cation " << i << " against oxide " << j;
    }
  }
}

TEST(LineUncertainties, ZeroFerricIronIsStoredAsOneThousandth) {
  // A clinopyroxene given without Fe2O3 and not estimated: the base run sees
  // the 0, the stored analysis gets 0.001.
  constexpr double kCpx[11] = {54.5, 0.2, 3.5, 1.0, 0, 2.5, 0.1, 17.5, 19.5, 1.2, 0};
  auto st = StateAt(&kVantorAssemblage, 40, 1200);
  st->line.name = "cpx";
  st->line.phaseCode = kCpxCode;
  SetAnalysis(st->line.mineral, kCpx);
  RunPhaseModel(*st, st->line.mineral, kCpxCode);
  ASSERT_EQ(st->line.mineral.cations[kFe3], 0);
  LineUncertainties(*st);
  // The stored analysis gets 0.001, while the base cations keep the result of the 0.
  EXPECT_EQ(st->line.mineral.analysis[kFe2O3], 0.001);
  EXPECT_EQ(st->line.mineral.cations[kFe3], 0) << "base results stay those of the 0";
  // Fe2O3, now 0.001, and K2O, at 0, are not above 0.001, so neither is varied and their columns
  // of ln a stay 0.
  EXPECT_FALSE(st->work.varyInput[kFe2O3]);
  EXPECT_FALSE(st->work.varyInput[kK2O]);
  for (int i = 1; i <= st->line.mineral.endMemberCount; ++i) {
    EXPECT_EQ(st->work.jacLnA(i, kK2O), 0);
    EXPECT_EQ(st->work.jacLnA(i, kFe2O3), 0);
  }
}

}  // namespace
}  // namespace ormic
