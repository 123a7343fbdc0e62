// SPDX-License-Identifier: GPL-3.0-or-later
// The portable random draws: the generators against their published
// sequences, the logarithm against the platform's within an ulp, and normal
// deviates with the right moments whose bits are pinned, so that the
// WebAssembly build of this test shows they are the same there.
#include "stats/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

namespace ormic {
namespace {

TEST(Random, GeneratorsFollowTheirReferenceSequences) {
  // xoshiro256** from the state {1, 2, 3, 4}.
  Xoshiro256 x(1, 2, 3, 4);
  EXPECT_EQ(x.Next(), 11520u);
  EXPECT_EQ(x.Next(), 0u);
  EXPECT_EQ(x.Next(), 1509978240u);
  EXPECT_EQ(x.Next(), 1215971899390074240u);
  // splitmix64 from 1234567.
  std::uint64_t state = 1234567;
  EXPECT_EQ(SplitMix64(state), 6457827717110365317u);
  EXPECT_EQ(SplitMix64(state), 3203168211198807973u);
  EXPECT_EQ(SplitMix64(state), 9817491932198370423u);
}

TEST(Random, UniformStaysInTheHalfOpenUnitInterval) {
  Xoshiro256 x(7);
  double lo = 1;
  double hi = 0;
  for (int i = 0; i < 100000; ++i) {
    const double u = x.Uniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    lo = std::min(lo, u);
    hi = std::max(hi, u);
  }
  EXPECT_LT(lo, 1e-3);
  EXPECT_GT(hi, 1 - 1e-3);
}

TEST(Random, DrawSeedsDifferForEverySampleAndDraw) {
  std::set<std::uint64_t> seen;
  for (std::uint64_t sample = 0; sample < 50; ++sample) {
    for (std::uint64_t draw = 0; draw < 50; ++draw) seen.insert(DrawSeed(1, sample, draw));
  }
  EXPECT_EQ(seen.size(), 2500u);
  EXPECT_NE(DrawSeed(1, 0, 0), DrawSeed(2, 0, 0));
  EXPECT_EQ(DrawSeed(9, 3, 4), DrawSeed(9, 3, 4));
}

double Ulp(double x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); }

TEST(Random, PortableLogIsWithinAnUlpOfTheTrueValue) {
  // Exact where the value is.
  EXPECT_EQ(PortableLog(1.0), 0.0);
  for (const double x : {2.0, 0.5, 1024.0, 0x1p-1000}) {
    EXPECT_NEAR(PortableLog(x), std::log(x), Ulp(std::log(x))) << x;
  }
  EXPECT_TRUE(std::isnan(PortableLog(0.0)));
  EXPECT_TRUE(std::isnan(PortableLog(-1.0)));
  EXPECT_TRUE(std::isnan(PortableLog(INFINITY)));
  EXPECT_NEAR(PortableLog(4.9406564584124654e-324), -744.44007192138126, 1e-12);  // subnormal
  // Every binade, and the range the polar method feeds it.
  Xoshiro256 r(3);
  for (int i = 0; i < 200000; ++i) {
    double x;
    if (i % 2 == 0) {
      x = r.Uniform();
      if (x == 0) continue;
    } else {
      const std::uint64_t exponent = 1 + r.Next() % 2046;  // every normal binade
      const std::uint64_t bits = (r.Next() & 0x000fffffffffffffULL) | (exponent << 52);
      std::memcpy(&x, &bits, sizeof x);
    }
    const long double exact = std::log(static_cast<long double>(x));
    const double got = PortableLog(x);
    ASSERT_LE(std::fabs(static_cast<long double>(got) - exact), Ulp(got)) << x;
  }
}

TEST(Random, NormalDeviatesHaveUnitVarianceAndTheSameBitsEverywhere) {
  NormalDeviates g(2024);
  const int n = 200000;
  double sum = 0;
  double squares = 0;
  double cubes = 0;
  for (int i = 0; i < n; ++i) {
    const double z = g.Next();
    sum += z;
    squares += z * z;
    cubes += z * z * z;
  }
  EXPECT_NEAR(sum / n, 0, 0.01);
  EXPECT_NEAR(squares / n, 1, 0.01);
  EXPECT_NEAR(cubes / n, 0, 0.03);

  // The first deviates of seed 1, bit for bit: the same on every build.
  NormalDeviates first(1);
  // 1.8843961047879769, 0.18978089448693036, 1.302090250702661, -1.9094343319583578
  const std::uint64_t expected[] = {0x3ffe267c87ac62ebULL, 0x3fc84abd879d0e18ULL, 0x3ff4d55c9633557cULL, 0xbffe8d0b0399ee9cULL};
  for (const std::uint64_t bits : expected) {
    const double z = first.Next();
    std::uint64_t got;
    std::memcpy(&got, &z, sizeof got);
    EXPECT_EQ(got, bits) << z;
  }
}

}  // namespace
}  // namespace ormic
