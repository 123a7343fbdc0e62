// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-capacity vectors and matrices indexed from 1, as the calculation
// numbers its oxides, end-members, inputs and equilibria.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace ormic {

template <class T, int N>
struct Vec1 {
  std::array<T, N> v{};

  T& operator[](int i) {
    assert(i >= 1 && i <= N);
    return v[static_cast<std::size_t>(i - 1)];
  }
  const T& operator[](int i) const {
    assert(i >= 1 && i <= N);
    return v[static_cast<std::size_t>(i - 1)];
  }
  static constexpr int size() { return N; }
  void fill(const T& x) { v.fill(x); }
  T* data() { return v.data(); }
  const T* data() const { return v.data(); }
};

// Square matrix stored row by row.
template <int N>
struct Mat1 {
  std::array<double, static_cast<std::size_t>(N) * N> v{};

  double& operator()(int i, int j) {
    assert(i >= 1 && i <= N && j >= 1 && j <= N);
    return v[static_cast<std::size_t>((i - 1) * N + (j - 1))];
  }
  double operator()(int i, int j) const {
    assert(i >= 1 && i <= N && j >= 1 && j <= N);
    return v[static_cast<std::size_t>((i - 1) * N + (j - 1))];
  }
  static constexpr int size() { return N; }
};

}  // namespace ormic
