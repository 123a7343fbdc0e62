// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/propagation.h"

#include <array>
#include <cmath>

namespace ormic {

namespace {

struct Entry {
  int j;
  int l;
  double s;
};

// The full quadruple loop, in the order of the sums.
void PropagateDense(const Mat& s, const Mat& jac, Mat& v, int n, int m) {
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

bool RowsFinite(const Mat& jac, int n, int m) {
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (!std::isfinite(jac(i, j))) return false;
    }
  }
  return true;
}

}  // namespace

void PropagateCovariance(const Mat& sIn, const Mat& jacIn, Mat& v, int n, int m,
                         int blockStart) {
  // The result may be written over S or J: work on copies then.
  static thread_local Mat sCopy;
  static thread_local Mat jacCopy;
  const Mat& s = (&v == &sIn) ? (sCopy = sIn) : sIn;
  const Mat& jac = (&v == &jacIn) ? (jacCopy = jacIn) : jacIn;

  // With finite derivatives a term whose S entry is zero is itself zero, and
  // adding a zero never changes a sum that starts at +0; so only the entries
  // of S that may be nonzero (almost all of it is zero) need to be visited, in
  // the same order, to get the same bits.
  if (!RowsFinite(jac, n, m)) {
    PropagateDense(s, jac, v, n, m);
    return;
  }
  static thread_local std::array<Entry, static_cast<std::size_t>(kMaxCapacity) * kMaxCapacity>
      entries;
  int count = 0;
  if (blockStart > 0) {
    for (int j = 1; j <= n; ++j) {
      if (j < blockStart) {
        entries[static_cast<std::size_t>(count++)] = {j, j, s(j, j)};
      } else {
        for (int l = blockStart; l <= n; ++l) {
          entries[static_cast<std::size_t>(count++)] = {j, l, s(j, l)};
        }
      }
    }
  } else {
    for (int j = 1; j <= n; ++j) {
      for (int l = 1; l <= n; ++l) {
        const double x = s(j, l);
        if (!(x == 0)) entries[static_cast<std::size_t>(count++)] = {j, l, x};
      }
    }
  }
  // V(i, k) and V(k, i) both receive the sum formed last, the one with the
  // larger index first.
  for (int i = 1; i <= m; ++i) {
    for (int k = 1; k <= i; ++k) {
      double sum = 0;
      for (int e = 0; e < count; ++e) {
        const Entry& t = entries[static_cast<std::size_t>(e)];
        sum += jac(i, t.j) * t.s * jac(k, t.l);
      }
      v(i, k) = sum;
      v(k, i) = sum;
    }
  }
}

void MineralDerivatives(CalcState& st, ModelRunner run) {
  const MineralState& base = st.line.mineral;
  const int lnCount = base.endMemberCount;
  MineralState scratch = base;
  for (int j = 1; j <= kOxideCount; ++j) {
    if (!st.work.varyInput[j]) continue;
    const double h = DerivativeStep(base.analysis[j]);
    // A model writes every output read here except the ideal activities of
    // slots it leaves alone; those keep their base values.
    scratch.analysis = base.analysis;
    scratch.lnIdeal = base.lnIdeal;
    scratch.analysis[j] = base.analysis[j] + h;
    run(st, scratch, st.line.phaseCode);
    for (int i = 1; i <= lnCount; ++i) {
      if (st.work.varyLnA[i]) {
        st.work.jacLnA(i, j) = DerivativeEntry(scratch.lnIdeal[i], base.lnIdeal[i], h);
      }
    }
    for (int i = 1; i <= kOxideCount; ++i) {
      if (st.work.varyCation[i]) {
        st.work.jacCations(i, j) = DerivativeEntry(scratch.cations[i], base.cations[i], h);
      }
    }
  }
  for (int j = 1; j <= kOxideCount; ++j) {
    for (int i = 1; i <= lnCount; ++i) {
      if (!st.work.varyLnA[i] || !st.work.varyInput[j]) st.work.jacLnA(i, j) = 0;
    }
    for (int i = 1; i <= kOxideCount; ++i) {
      if (!st.work.varyCation[i] || !st.work.varyInput[j]) st.work.jacCations(i, j) = 0;
    }
  }
}

}  // namespace ormic
