// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/random.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ormic {

// Adds the fixed increment to the caller's state, then mixes a copy of it with two
// xor-shift-multiply rounds and a final xor-shift. The state changes in place, so repeated calls
// on one state give a stream.
std::uint64_t SplitMix64(std::uint64_t& state) {
  state += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

Xoshiro256::Xoshiro256(std::uint64_t seed) {
  std::uint64_t state = seed;
  // The four words are four successive outputs of one splitmix64 stream started at the seed.
  for (std::uint64_t& word : s_) word = SplitMix64(state);
}

namespace {
// k must lie in 1..63, because shifting a 64-bit value by 64 is undefined; the callers use 7 and
// 45.
constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

std::uint64_t Xoshiro256::Next() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  // t is taken from s_[1] before the xors below change it, so these steps must stay in this order.
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

// The shift keeps the top 53 bits, so the result runs from 0 to 1 - 2^-53 and is never 1.
double Xoshiro256::Uniform() {
  // 53 random bits times 2^-53: exact.
  return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

std::uint64_t DrawSeed(std::uint64_t seed, std::uint64_t sample, std::uint64_t draw) {
  std::uint64_t state = seed;
  std::uint64_t h = SplitMix64(state);
  // Folding in sample and then draw between the steps makes the seed a function of the three
  // arguments alone.
  state = h ^ sample;
  h = SplitMix64(state);
  state = h ^ draw;
  return SplitMix64(state);
}

double PortableLog(double x) {
  // ln x = k ln 2 + ln(1 + f), with 1 + f in [sqrt(2)/2, sqrt(2)); ln(1 + f)
  // from s = f / (2 + f) as 2s + s*R(s^2).
  constexpr double ln2Hi = 6.93147180369123816490e-01;  // 0x3fe62e42fee00000
  constexpr double ln2Lo = 1.90821492927058770002e-10;  // 0x3dea39ef35793c76
  constexpr double lg1 = 6.666666666666735130e-01;
  constexpr double lg2 = 3.999999999940941908e-01;
  constexpr double lg3 = 2.857142874366239149e-01;
  constexpr double lg4 = 2.222219843214978396e-01;
  constexpr double lg5 = 1.818357216161805012e-01;
  constexpr double lg6 = 1.531383769920937332e-01;
  constexpr double lg7 = 1.479819860511658591e-01;
  if (!(x > 0) || x == std::numeric_limits<double>::infinity()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  int k = 0;
  // Subnormals have a zero exponent field; scaling by 2^54 makes them normal, and k takes the 54
  // back.
  if (bits < 0x0010000000000000ULL) {  // subnormal: scale by 2^54
    x *= 0x1.0p54;
    std::memcpy(&bits, &x, sizeof bits);
    k -= 54;
  }
  k += static_cast<int>(bits >> 52) - 1023;
  const std::uint64_t fraction = bits & 0x000fffffffffffffULL;
  const std::uint32_t hx = static_cast<std::uint32_t>(fraction >> 32);  // top 20 bits
  // Move the mantissa into [sqrt(2)/2, sqrt(2)).
  const std::uint32_t i = (hx + 0x95f64U) & 0x100000U;
  // i is 0 or 2^20; when it is set, the exponent written below is one lower, so m is halved and k
  // rises by one, which keeps m * 2^k equal to x.
  k += static_cast<int>(i >> 20);
  const std::uint64_t scaled =
      fraction | (static_cast<std::uint64_t>(i ^ 0x3ff00000U) << 32);
  double m;
  std::memcpy(&m, &scaled, sizeof m);
  const double f = m - 1.0;
  const double s = f / (2.0 + f);
  const double dk = k;
  const double z = s * s;
  const double w = z * z;
  const double t1 = w * (lg2 + w * (lg4 + w * lg6));
  const double t2 = z * (lg1 + w * (lg3 + w * (lg5 + w * lg7)));
  const double r = t2 + t1;
  // Near the top of the range the half-square form keeps the rounding error
  // down; elsewhere the shorter form does.
  const bool wide = hx > 0x6147aU && hx < 0x6b851U;
  if (wide) {
    const double hfsq = 0.5 * f * f;
    if (k == 0) return f - (hfsq - s * (hfsq + r));
    return dk * ln2Hi - ((hfsq - (s * (hfsq + r) + dk * ln2Lo)) - f);
  }
  if (k == 0) return f - s * (f - r);
  return dk * ln2Hi - ((s * (f - r) - dk * ln2Lo) - f);
}

double NormalDeviates::Next() {
  if (hasSpare_) {
    hasSpare_ = false;
    return spare_;
  }
  for (;;) {
    const double u = 2.0 * rng_.Uniform() - 1.0;
    const double v = 2.0 * rng_.Uniform() - 1.0;
    const double s = u * u + v * v;
    // Only points strictly inside the unit disc and off the origin are kept; s = 0 would take the
    // log of zero.
    if (s >= 1.0 || s == 0.0) continue;
    const double factor = std::sqrt(-2.0 * PortableLog(s) / s);  // sqrt is correctly rounded
    spare_ = v * factor;
    hasSpare_ = true;
    return u * factor;
  }
}

}  // namespace ormic
