// SPDX-License-Identifier: GPL-3.0-or-later
// First-order propagation of uncertainties: forward-difference derivative
// matrices and V = J * S * J^T.
#pragma once

#include <cmath>

#include "state/calc_state.h"

namespace ormic {

// Forward-difference step of an input; keeps the sign of the input.
inline double DerivativeStep(double x) {
  return std::fabs(x) > 1e-5 ? 0.001 * x : 1e-5;
}

// One derivative entry from a perturbed output y, the base output y0 and the
// step h: changes below 1e-6 of the output's magnitude count as none.
inline double DerivativeEntry(double y, double y0, double h) {
  const double d = y - y0;
  const double s = std::fabs(y0) > 1e-9 ? std::fabs(y0) : 1e-9;
  return std::fabs(d) < 1e-6 * s ? 0 : d / h;
}

// Derivative matrix J (m x n) of outputs y against inputs x, one evaluation per
// varied input. `evaluate(j, y)` computes all m outputs into y (1-based) while
// x[j] holds its perturbed value; x is restored afterwards. x and y0 are
// 1-based. Entries of inputs
// or outputs that are not varied are 0.
template <class XVec, class YVec, class Evaluate>
void ForwardDerivatives(XVec& x, const YVec& y0, const Flags& varyX,
                        const Flags& varyY, int n, int m, Mat& jac,
                        Evaluate&& evaluate) {
  double y[kMaxCapacity + 1];
  for (int j = 1; j <= n; ++j) {
    if (!varyX[j]) continue;
    const double h = DerivativeStep(x[j]);
    const double saved = x[j];
    x[j] = saved + h;
    evaluate(j, y);
    x[j] = saved;
    for (int i = 1; i <= m; ++i) {
      if (varyY[i]) jac(i, j) = DerivativeEntry(y[i], y0[i], h);
    }
  }
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (!varyY[i] || !varyX[j]) jac(i, j) = 0;
    }
  }
}

// V(i, k) = sum over j, l of J(i, j) * S(j, l) * J(k, l), i, k = 1..m, summed
// with j in the outer and l in the inner loop. When blockStart > 0 the caller
// guarantees that S is zero outside its diagonal and the square block
// [blockStart..n] x [blockStart..n], which spares the search for its nonzero
// entries; the result is the same.
void PropagateCovariance(const Mat& s, const Mat& jac, Mat& v, int n, int m,
                         int blockStart = 0);

// Runs the model of a phase code on a mineral state.
using ModelRunner = void (*)(const CalcState& st, MineralState& m, int phaseCode);

// Modes 1 and 2 of one mineral line in a single pass: the derivatives of the
// ideal log activities (jacLnA) and of the cations (jacCations) against the
// 11 oxide values of st.line.mineral.analysis. Every perturbed model run starts
// from the unperturbed line; st.line.mineral keeps its base results.
void MineralDerivatives(CalcState& st, ModelRunner run);

}  // namespace ormic
