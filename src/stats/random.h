// SPDX-License-Identifier: GPL-3.0-or-later
// Random draws that come out the same on every platform: the xoshiro256**
// generator (Blackman & Vigna 2018), seeded through splitmix64, and normal
// deviates by Marsaglia's polar method with a logarithm computed from
// correctly rounded operations only (never the platform's libm).
#pragma once

#include <cstdint>

namespace ormic {

// splitmix64: one step of the state, and the mixed output.
std::uint64_t SplitMix64(std::uint64_t& state);

class Xoshiro256 {
 public:
  // The four words of the state from splitmix64 on `seed`.
  explicit Xoshiro256(std::uint64_t seed);
  // A given state (not all zero).
  Xoshiro256(std::uint64_t s0, std::uint64_t s1, std::uint64_t s2, std::uint64_t s3)
      : s_{s0, s1, s2, s3} {}
  std::uint64_t Next();
  // Uniform in [0, 1) on the 2^-53 grid.
  double Uniform();

 private:
  std::uint64_t s_[4];
};

// The stream of one draw of one sample: independent of how draws are shared
// among threads.
std::uint64_t DrawSeed(std::uint64_t seed, std::uint64_t sample, std::uint64_t draw);

// Natural logarithm of a positive finite double, to within 1 ulp, from
// +, -, *, / and bit operations alone (the classic fdlibm reduction and
// polynomial). Not defined for x <= 0, NaN or infinity (returns NaN).
double PortableLog(double x);

// Standard normal deviates, two per accepted polar pair.
class NormalDeviates {
 public:
  explicit NormalDeviates(std::uint64_t seed) : rng_(seed) {}
  double Next();

 private:
  Xoshiro256 rng_;
  double spare_ = 0;
  bool hasSpare_ = false;
};

}  // namespace ormic
