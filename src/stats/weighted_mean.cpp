// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/weighted_mean.h"

#include <cmath>
#include <limits>
#include <utility>

namespace ormic {

// Each row operation on the copy is repeated on b, which starts as the identity, so once every
// column is reduced b holds the inverse. Each pivot column is cleared in all other rows, above as
// well as below.
bool InvertMatrix(const Mat& a, Mat& b, int pivotSteps, int rows, int columns) {
  // Working copy of the part of A in use.
  static thread_local Mat m;
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= columns; ++j) m(i, j) = a(i, j);
  }
  bool singular = false;
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= rows; ++j) b(i, j) = (i == j) ? 1 : 0;
  }
  for (int k = 1; k <= pivotSteps; ++k) {
    int p = k;
    for (int r = k + 1; r <= rows; ++r) {
      // Picks the row at or below k whose entry in column k has the largest magnitude; on a tie
      // the earlier row is kept.
      if (std::fabs(m(r, k)) > std::fabs(m(p, k))) p = r;
    }
    if (std::fabs(m(p, k)) < 1e-6) {
      singular = true;
      break;
    }
    if (p != k) {
      for (int j = 1; j <= columns; ++j) {
        std::swap(m(k, j), m(p, j));
        std::swap(b(k, j), b(p, j));
      }
    }
    const double pivot = m(k, k);
    for (int j = 1; j <= columns; ++j) {
      m(k, j) = m(k, j) / pivot;
      b(k, j) = b(k, j) / pivot;
    }
    for (int r = 1; r <= rows; ++r) {
      if (r == k) continue;
      const double f = m(r, k);
      for (int j = 1; j <= columns; ++j) {
        m(r, j) = m(r, j) - f * m(k, j);
        b(r, j) = b(r, j) - f * b(k, j);
      }
    }
  }
  return !singular;
}

void WeightedMean(const Vec1<double, 4>& x, const Mat& v, double& mean, double& sigma,
                  double& f, int n) {
  static thread_local Mat w;
  if (!InvertMatrix(v, w, n, n, n)) {
    // A half-reduced inverse gives no meaningful numbers.
    mean = sigma = f = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  double wSum = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) wSum += w(i, j);
  }
  // Summing x[i] times column i of W gives 1^T W x; dividing by wSum, the sum of all entries of W,
  // gives the weighted mean.
  double numerator = 0;
  for (int i = 1; i <= n; ++i) {
    double column = 0;
    for (int j = 1; j <= n; ++j) column += w(j, i);
    numerator += x[i] * column;
  }
  mean = numerator / wSum;

  double chi = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) chi += (x[i] - mean) * (x[j] - mean) * w(i, j);
  }
  chi = chi / (n - 1);

  if (chi < 0 || std::isnan(chi)) {
    sigma = 0;
    f = 0;
    return;
  }
  f = std::sqrt(chi);
  sigma = 1 / std::sqrt(wSum);
  // Example: wSum = 4 and f = 1.5 give sigma = 0.5, widened to 0.75; an f at or below 1 leaves
  // sigma unwidened.
  if (f > 1) sigma = sigma * f;
}

}  // namespace ormic
