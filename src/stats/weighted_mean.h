// SPDX-License-Identifier: GPL-3.0-or-later
// Covariance-weighted (generalised least-squares) mean of n values, its
// uncertainty and the goodness of fit f.
#pragma once

#include "state/calc_state.h"

namespace ormic {

// Gauss-Jordan inversion with row pivoting on a copy of a. Returns false (the
// singular flag) when a pivot below 1e-6 stops the elimination; b is then only
// partly reduced.
bool InvertMatrix(const Mat& a, Mat& b, int pivotSteps, int rows, int columns);

// mean, sigma and f of x(1..n) with covariance v. A singular covariance gives
// NaN for all three.
void WeightedMean(const Vec1<double, 4>& x, const Mat& v, double& mean, double& sigma,
                  double& f, int n);

}  // namespace ormic
