// SPDX-License-Identifier: GPL-3.0-or-later
// Covariance-weighted mean of the log fO2 values and the Gauss-Jordan
// inversion behind it.
#include "stats/weighted_mean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ormic {
namespace {

double Places(int decimals) { return 0.5 * std::pow(10.0, -decimals); }

std::unique_ptr<Mat> Matrix(const std::vector<std::vector<double>>& rows) {
  auto m = std::make_unique<Mat>();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      (*m)(static_cast<int>(i) + 1, static_cast<int>(j) + 1) = rows[i][j];
    }
  }
  return m;
}

// Variance 0.01 on the diagonal, correlations given.
std::unique_ptr<Mat> Covariance(const std::vector<std::vector<double>>& correlation) {
  std::vector<std::vector<double>> rows = correlation;
  for (auto& r : rows) {
    for (double& v : r) v *= 0.01;
  }
  return Matrix(rows);
}

std::vector<std::vector<double>> Uncorrelated(int n) {
  std::vector<std::vector<double>> c(static_cast<std::size_t>(n),
                                     std::vector<double>(static_cast<std::size_t>(n), 0.0));
  for (int i = 0; i < n; ++i) c[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1;
  return c;
}

// Correlated like the reaction constants of the garnet program: 0.95 among the
// first three, 0.2 between each of them and the fourth.
const std::vector<std::vector<double>> kGarnetLike = {
    {1, 0.95, 0.95, 0.2}, {0.95, 1, 0.95, 0.2}, {0.95, 0.95, 1, 0.2}, {0.2, 0.2, 0.2, 1}};

struct MeanCase {
  const char* label;
  std::vector<double> x;
  std::vector<std::vector<double>> correlation;
  double mean;
  int meanDecimals;
  double sigma;
  int sigmaDecimals;
  double f;
  int fDecimals;
};

class WeightedMeanTest : public ::testing::TestWithParam<MeanCase> {};

TEST_P(WeightedMeanTest, WorkedExample) {
  const MeanCase& c = GetParam();
  Vec1<double, 4> x;
  for (std::size_t i = 0; i < c.x.size(); ++i) x[static_cast<int>(i) + 1] = c.x[i];
  const auto v = Covariance(c.correlation);
  const Mat vBefore = *v;
  const Vec1<double, 4> xBefore = x;
  double mean = 99, sigma = 99, f = 99;
  WeightedMean(x, *v, mean, sigma, f, static_cast<int>(c.x.size()));
  EXPECT_NEAR(mean, c.mean, Places(c.meanDecimals));
  EXPECT_NEAR(sigma, c.sigma, Places(c.sigmaDecimals));
  EXPECT_NEAR(f, c.f, Places(c.fDecimals));
  // Neither the values nor their covariance change.
  EXPECT_EQ(x.v, xBefore.v);
  EXPECT_EQ(v->v, vBefore.v);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WeightedMeanTest,
    ::testing::Values(
        // sigma = 0.05 * f: the fit above 1 scales it.
        MeanCase{"FourUncorrelated", {-1.0, -1.2, -0.9, -1.1}, Uncorrelated(4), -1.05, 2,
                 0.065, 3, 1.29, 2},
        MeanCase{"FourCorrelatedLikeReactionConstants", {-1.0, -1.2, -0.9, -1.1}, kGarnetLike,
                 -1.07, 2, 0.43, 2, 5.59, 2},
        // f = 0: sigma is 1/sqrt(w) and is not scaled.
        MeanCase{"FourEqualValues", {-1.0, -1.0, -1.0, -1.0}, Uncorrelated(4), -1.0, 12, 0.05,
                 12, 0.0, 12},
        // f below 1: no scaling.
        MeanCase{"FitBelowOne", {-1.0, -1.02, -0.98, -1.01}, Uncorrelated(4), -1.0025, 4, 0.05,
                 2, 0.17, 2},
        MeanCase{"ThreeUncorrelated", {-1.0, -1.2, -0.9}, Uncorrelated(3), -1.03, 2, 0.088, 3,
                 1.53, 2}),
    [](const auto& info) { return info.param.label; });

TEST(WeightedMeanTest, SigmaBeforeScalingIsOneOverRootOfTheWeightSum) {
  // Uncorrelated: w = 4 / 0.01 = 400, sigma = 0.05 exactly before any scaling.
  Vec1<double, 4> x;
  x[1] = -1.0;
  x[2] = -1.02;
  x[3] = -0.98;
  x[4] = -1.01;
  const auto v = Covariance(Uncorrelated(4));
  double mean = 0, sigma = 0, f = 0;
  WeightedMean(x, *v, mean, sigma, f, 4);
  ASSERT_LT(f, 1);
  EXPECT_NEAR(sigma, 0.05, 1e-15);
}

TEST(WeightedMeanTest, NotPositiveDefiniteGivesZeroSigmaAndFitButTheMean) {
  Vec1<double, 4> x;
  x[1] = -1.0;
  x[2] = -2.0;
  const auto v = Matrix({{1, 2}, {2, 1}});
  double mean = 0, sigma = 99, f = 99;
  WeightedMean(x, *v, mean, sigma, f, 2);
  EXPECT_NEAR(mean, -1.5, 1e-12);
  EXPECT_EQ(sigma, 0);
  EXPECT_EQ(f, 0);
}

TEST(WeightedMeanTest, SingleValueHasNoFit) {
  Vec1<double, 4> x;
  x[1] = -7.25;
  const auto v = Matrix({{0.01}});
  double mean = 0, sigma = 99, f = 99;
  WeightedMean(x, *v, mean, sigma, f, 1);
  EXPECT_DOUBLE_EQ(mean, -7.25);
  EXPECT_EQ(sigma, 0);
  EXPECT_EQ(f, 0);
}

// A covariance whose elimination meets a pivot below 1e-6 gives NaN for the
// mean, its uncertainty and the fit, never numbers from a half-reduced inverse.
TEST(WeightedMeanTest, SingularCovarianceGivesNotANumber) {
  struct Row {
    const char* label;
    std::vector<std::vector<double>> v;
    int n;
  } rows[] = {
      {"AllZero", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 4},
      {"PerfectlyCorrelatedPair",
       {{0.01, 0.01, 0, 0}, {0.01, 0.01, 0, 0}, {0, 0, 0.01, 0}, {0, 0, 0, 0.01}}, 4},
      {"EquilibriumWithoutAnyVariance",
       {{0.009, 0.008, 0}, {0.008, 0.009, 0}, {0, 0, 0}}, 3},
      // Well conditioned, but every pivot is below the absolute bound.
      {"TinyScale", {{1e-7, 0, 0}, {0, 1e-7, 0}, {0, 0, 1e-7}}, 3},
  };
  for (const Row& r : rows) {
    Vec1<double, 4> x;
    x[1] = -9.5;
    x[2] = -9.8;
    x[3] = -9.1;
    x[4] = -9.3;
    const auto v = Matrix(r.v);
    double mean = 0, sigma = 0, f = 0;
    WeightedMean(x, *v, mean, sigma, f, r.n);
    EXPECT_TRUE(std::isnan(mean)) << r.label;
    EXPECT_TRUE(std::isnan(sigma)) << r.label;
    EXPECT_TRUE(std::isnan(f)) << r.label;
  }
}

TEST(WeightedMeanTest, PivotOfExactlyTheBoundIsUsable) {
  Vec1<double, 4> x;
  x[1] = -1.0;
  x[2] = -1.0;
  x[3] = -1.0;
  const auto v = Matrix({{1e-6, 0, 0}, {0, 1e-6, 0}, {0, 0, 1e-6}});
  double mean = 0, sigma = 0, f = 0;
  WeightedMean(x, *v, mean, sigma, f, 3);
  EXPECT_NEAR(mean, -1.0, 1e-12);
  EXPECT_NEAR(sigma, std::sqrt(1e-6 / 3), 1e-12);
  EXPECT_EQ(f, 0);
}

// ---------------------------------------------------------------------------
// InvertMatrix

TEST(InvertMatrixTest, InvertsWithRowSwapsAndLeavesTheInputAlone) {
  const auto a = Matrix({{0, 2, 1}, {1, 0, 0}, {3, 0, 4}});
  const Mat before = *a;
  auto b = std::make_unique<Mat>();
  ASSERT_TRUE(InvertMatrix(*a, *b, 3, 3, 3));
  EXPECT_EQ(a->v, before.v);
  // A * B is the identity.
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double s = 0;
      for (int k = 1; k <= 3; ++k) s += (*a)(i, k) * (*b)(k, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
    }
  }
}

// Equal rows tie in the pivot search; the upper row is kept, so the singular
// second step leaves B as the first step made it without a swap.
TEST(InvertMatrixTest, TieInPivotSearchKeepsTheUpperRow) {
  struct Row {
    const char* label;
    std::vector<std::vector<double>> a;
    std::vector<std::vector<double>> b;  // B when the elimination stops
  } rows[] = {
      // Step 1 divides row 1 by 1 and subtracts it from row 2.
      {"EqualRows", {{1, 2}, {1, 2}}, {{1, 0}, {-1, 1}}},
      // Same magnitude, opposite sign: still row 1; it is added to row 2.
      {"OppositeRows", {{2, 4}, {-2, -4}}, {{0.5, 0}, {1, 1}}},
  };
  for (const Row& r : rows) {
    const auto a = Matrix(r.a);
    auto b = std::make_unique<Mat>();
    EXPECT_FALSE(InvertMatrix(*a, *b, 2, 2, 2)) << r.label;
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ((*b)(i, j), r.b[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)])
            << r.label << " B(" << i << "," << j << ")";
      }
    }
  }
}

TEST(InvertMatrixTest, LargerMagnitudeBelowIsChosenAsPivot) {
  // Pivot 3 is taken from row 2 (|3| > |1|): row 1 of B after the first
  // step is the second unit row divided by 3; the second pivot is 0 and
  // stops the elimination there.
  const auto a = Matrix({{1, 2}, {3, 6}});
  auto b = std::make_unique<Mat>();
  EXPECT_FALSE(InvertMatrix(*a, *b, 2, 2, 2));
  EXPECT_EQ((*b)(1, 1), 0);
  EXPECT_DOUBLE_EQ((*b)(1, 2), 1.0 / 3);
  EXPECT_EQ((*b)(2, 1), 1);
  EXPECT_DOUBLE_EQ((*b)(2, 2), -1.0 / 3);
}

TEST(InvertMatrixTest, SingularFlagIsClearedOnEveryCall) {
  const auto singular = Matrix({{0, 0}, {0, 0}});
  const auto regular = Matrix({{4, 0}, {0, 2}});
  auto b = std::make_unique<Mat>();
  EXPECT_FALSE(InvertMatrix(*singular, *b, 2, 2, 2));
  EXPECT_TRUE(InvertMatrix(*regular, *b, 2, 2, 2));
  EXPECT_EQ((*b)(1, 1), 0.25);
  EXPECT_EQ((*b)(2, 2), 0.5);
  EXPECT_EQ((*b)(1, 2), 0);
}

}  // namespace
}  // namespace ormic
