// The software x87 extended type against the hardware one (where long double
// is the x87 format): the four operations, conversions, comparisons, the
// literals of the calculation and the logarithm, over edge and random
// operands, bit for bit. Elsewhere the tests that need the hardware skip.
#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace ormic {
namespace {

constexpr bool kHardwareX87 =
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
    true;
#else
    false;
#endif

// Bits of an x87 value: sign, biased exponent, significand.
struct X87Bits {
  bool neg;
  int biased;
  std::uint64_t mant;
  bool operator==(const X87Bits&) const = default;
};

[[maybe_unused]] X87Bits BitsOfSoft(SoftExtended x) {
  switch (x.kind()) {
    case SoftExtended::Kind::Zero:
      return {x.negative(), 0, 0};
    case SoftExtended::Kind::Inf:
      return {x.negative(), 0x7FFF, std::uint64_t{1} << 63};
    case SoftExtended::Kind::NaN:
      return {x.negative(), 0x7FFF, x.mantissa()};
    case SoftExtended::Kind::Finite:
      break;
  }
  if ((x.mantissa() >> 63) == 0) return {x.negative(), 0, x.mantissa()};  // subnormal
  return {x.negative(), x.exponent() + 16383, x.mantissa()};
}

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
X87Bits BitsOfNative(long double x) {
  unsigned char b[sizeof(long double)] = {};
  std::memcpy(b, &x, 10);
  std::uint64_t mant = 0;
  std::memcpy(&mant, b, 8);
  std::uint16_t se = 0;
  std::memcpy(&se, b + 8, 2);
  return {(se >> 15) != 0, se & 0x7FFF, mant};
}

long double NativeOf(SoftExtended x) {
  const X87Bits bits = BitsOfSoft(x);
  unsigned char b[sizeof(long double)] = {};
  std::memcpy(b, &bits.mant, 8);
  const std::uint16_t se = static_cast<std::uint16_t>((bits.neg ? 0x8000 : 0) | bits.biased);
  std::memcpy(b + 8, &se, 2);
  long double r;
  std::memcpy(&r, b, sizeof r);
  return r;
}
#endif

// Operands: edges, values from doubles, and random significands over the
// whole exponent range, near overflow and in the subnormal range.
[[maybe_unused]] std::vector<SoftExtended> Operands(int randomCount) {
  std::vector<SoftExtended> v = {
      SoftExtended(0.0), SoftExtended(-0.0), SoftExtended(1.0), SoftExtended(-1.0),
      SoftExtended(2.0), SoftExtended(3.0), SoftExtended(0.1), SoftExtended(1273.0),
      SoftExtended(std::numeric_limits<double>::infinity()),
      SoftExtended(-std::numeric_limits<double>::infinity()),
      SoftExtended(std::numeric_limits<double>::quiet_NaN()),
      SoftExtended(std::numeric_limits<double>::denorm_min()),
      SoftExtended(std::numeric_limits<double>::max()),
      SoftExtended::FromParts(false, SoftExtended::kMaxExp, ~std::uint64_t{0}),
      SoftExtended::FromParts(false, SoftExtended::kMinExp, std::uint64_t{1} << 63),
      SoftExtended::FromParts(true, SoftExtended::kMinExp, 1),
      SoftExtended::FromParts(false, SoftExtended::kMinExp, (std::uint64_t{1} << 63) - 1),
      SoftExtended::FromParts(false, 0, ~std::uint64_t{0}),
      SoftExtended::FromParts(false, 0, (std::uint64_t{1} << 63) | 1),
  };
  // Below 1 by the distances where a sum's aligned operand crosses a 64-bit
  // word (the alignment, the borrow of a sticky bit): with +-1 these give
  // differences just below a power of two.
  for (int k : {1, 2, 62, 63, 64, 65, 66, 127, 128, 129}) {
    v.push_back(SoftExtended::FromParts(false, -k, (std::uint64_t{1} << 63) | 1));
    v.push_back(SoftExtended::FromParts(true, -k, std::uint64_t{1} << 63));
    v.push_back(SoftExtended::FromParts(false, -k, ~std::uint64_t{0}));
  }
  std::mt19937_64 rng(12345);
  for (int i = 0; i < randomCount; ++i) {
    const std::uint64_t r = rng();
    const bool neg = (r & 1) != 0;
    switch (i % 7) {
      case 0: {  // a double
        double d;
        std::uint64_t bits = rng();
        std::memcpy(&d, &bits, sizeof d);
        v.push_back(SoftExtended(d));
        break;
      }
      case 1:  // a double of ordinary size
        v.push_back(SoftExtended((neg ? -1 : 1) * std::ldexp(static_cast<double>(rng() >> 11), -40 + static_cast<int>(r % 64))));
        break;
      case 2:  // any exponent
        v.push_back(SoftExtended::FromParts(neg, static_cast<int>(rng() % 32766) - 16382, rng() | (std::uint64_t{1} << 63)));
        break;
      case 3:  // near 1, with few or many bits
        v.push_back(SoftExtended::FromParts(neg, static_cast<int>(r % 7) - 3, (rng() | (std::uint64_t{1} << 63)) & ~((std::uint64_t{1} << (r % 40)) - 1)));
        break;
      case 4:  // near the ends of the range
        v.push_back(SoftExtended::FromParts(neg, (r & 2) ? SoftExtended::kMaxExp - static_cast<int>(r % 70) : SoftExtended::kMinExp + static_cast<int>(r % 70), rng() | (std::uint64_t{1} << 63)));
        break;
      case 5:  // subnormal, with any number of bits
        v.push_back(SoftExtended::FromParts(neg, SoftExtended::kMinExp, rng() >> (1 + (r >> 8) % 63)));
        break;
      default:  // few bits around half the range: products and quotients that
                // underflow, some onto exact ties
        v.push_back(SoftExtended::FromParts(
            neg, ((r & 2) ? 8191 : -8191) + static_cast<int>((r >> 8) % 140) - 70,
            (rng() | (std::uint64_t{1} << 63)) & ~((std::uint64_t{1} << ((r >> 16) % 64)) - 1)));
        break;
    }
  }
  return v;
}

class SoftExtendedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kHardwareX87) GTEST_SKIP() << "long double is not the x87 format here";
  }
};

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
TEST_F(SoftExtendedTest, ArithmeticMatchesTheHardwareBitForBit) {
  const std::vector<SoftExtended> ops = Operands(2500);
  long failures = 0;
  long checked = 0;
  for (const SoftExtended& a : ops) {
    const long double na = NativeOf(a);
    ASSERT_EQ(BitsOfNative(na), BitsOfSoft(a));
    for (const SoftExtended& b : ops) {
      const long double nb = NativeOf(b);
      struct {
        const char* op;
        SoftExtended soft;
        long double native;
      } results[] = {{"+", a + b, na + nb}, {"-", a - b, na - nb}, {"*", a * b, na * nb}, {"/", a / b, na / nb}};
      for (const auto& r : results) {
        ++checked;
        if (!(BitsOfSoft(r.soft) == BitsOfNative(r.native))) {
          if (++failures <= 5) {
            ADD_FAILURE() << std::hexfloat << static_cast<double>(na) << " " << r.op << " "
                          << static_cast<double>(nb);
          }
        }
      }
      EXPECT_EQ(a < b, na < nb);
      EXPECT_EQ(a == b, na == nb);
      EXPECT_EQ(a <= b, na <= nb);
      EXPECT_EQ(a > b, na > nb);
    }
  }
  EXPECT_EQ(failures, 0) << "of " << checked;
}

TEST_F(SoftExtendedTest, ConversionToDoubleMatchesTheHardware) {
  for (const SoftExtended& a : Operands(200000)) {
    const double soft = static_cast<double>(a);
    const double native = static_cast<double>(NativeOf(a));
    if (std::isnan(native)) {
      EXPECT_TRUE(std::isnan(soft));
      continue;
    }
    EXPECT_EQ(std::memcmp(&soft, &native, sizeof soft), 0)
        << std::hexfloat << native << " " << soft;
  }
}

// The literals of the calculation: the quotient of exact integers equals the
// compiler's rounding of the literal.
struct Literal {
  const char* text;
  long double native;
};
#define LIT(x) Literal{#x, x##L}

TEST_F(SoftExtendedTest, LiteralsAreTheCompilersValues) {
  const Literal literals[] = {
      LIT(163.36), LIT(0.0075577), LIT(2.3764), LIT(0.020898), LIT(164.59), LIT(0.0076931),
      LIT(2.038), LIT(0.11299), LIT(462.79), LIT(0.0252302), LIT(5.1024), LIT(0.42632),
      LIT(141.02), LIT(0.0081706), LIT(1.2421), LIT(0.35412), LIT(187.4), LIT(8.3143),
      LIT(8.3144), LIT(1584.427), LIT(203.3164), LIT(0.09271), LIT(172.28), LIT(0.0030957),
      LIT(1.5013), LIT(0.30644), LIT(169.8), LIT(0.0041382), LIT(1.649), LIT(0.083798),
      LIT(143.15), LIT(0.013081), LIT(1.2801), LIT(0.10818), LIT(25017.0), LIT(8.561),
      LIT(220.0), LIT(0.35), LIT(36.9), LIT(1.7), LIT(33.8), LIT(1.111341), LIT(1.4142),
      LIT(0.3), LIT(0.7), LIT(0.4), LIT(0.001), LIT(1700.0), LIT(2.302585092994045684)};
  for (const Literal& l : literals) {
    std::uint64_t num = 0;
    std::uint64_t den = 1;
    bool fraction = false;
    for (const char* c = l.text; *c != '\0'; ++c) {
      if (*c == '.') {
        fraction = true;
        continue;
      }
      num = num * 10 + static_cast<std::uint64_t>(*c - '0');
      if (fraction) den *= 10;
    }
    const SoftExtended soft = SoftExtended::FromUint64(num) / SoftExtended::FromUint64(den);
    EXPECT_EQ(BitsOfSoft(soft), BitsOfNative(l.native)) << l.text;
  }
  // The literal operator gives the same values.
  EXPECT_EQ(163.36_ext, 163.36L);
  EXPECT_EQ(0.0075577_ext, 0.0075577L);
  EXPECT_EQ(1.111341_ext, 1.111341L);
  EXPECT_EQ(BitsOfSoft(SoftExtended::Scaled(0x935D8DDDAAA8AC17, -62)),
            BitsOfNative(2.302585092994045684017991454684364208L));
}

// The x87 fyl2x instruction is not correctly rounded (about 3 % of its
// results differ in the last bit from ln2_64 * log2 x on an AMD EPYC;
// bench/extended_log_check measures it), and the software log, correctly
// rounded, stands in for it where there is no x87: it must agree with the
// hardware to within one unit in the last place and decide every rounding.
// On x86-64 ExtendedLog stays the hardware's, as the desktop has always had.
TEST_F(SoftExtendedTest, LogIsWithinOneUlpOfGlibc) {
  long farOff = 0;
  long ambiguous = 0;
  long n = 0;
  auto check = [&](double t) {
    bool amb = false;
    const SoftExtended soft = SoftExtendedLog(SoftExtended(t), &amb);
    const long double native = std::log(static_cast<long double>(t));
    ++n;
    if (amb) ++ambiguous;
    const long double s = NativeOf(soft);
    if (s != native && std::nextafter(s, native) != native) {
      if (++farOff <= 5) ADD_FAILURE() << std::hexfloat << t;
    }
#if !ORMIC_EXTENDED_IS_SOFT
    EXPECT_EQ(BitsOfNative(ExtendedLog(static_cast<long double>(t))), BitsOfNative(native));
#endif
  };
  for (long k = 27300; k <= 300000; k += 37) check(static_cast<double>(k) / 100);
  std::mt19937_64 rng(99);
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t bits = rng() >> 1;  // positive
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) check(d);
  }
  EXPECT_EQ(farOff, 0) << "of " << n;
  EXPECT_EQ(ambiguous, 0);
}
#endif

// The 64-bit word helpers of the arithmetic against the compiler's 128-bit
// integers: random operands, operands with long runs of ones or zeros, and
// remainders right around half the divisor (the rounding decision).
TEST(SoftExtendedWords, ProductAndQuotientAreExact) {
  using U128 = unsigned __int128;
  std::mt19937_64 rng(7);
  const std::uint64_t top = std::uint64_t{1} << 63;
  auto shaped = [&](std::uint64_t r) {
    switch (r % 4) {
      case 0: return r;
      case 1: return ~std::uint64_t{0} << (r >> 58);   // ones, then zeros
      case 2: return ~std::uint64_t{0} >> (r >> 58);   // zeros, then ones
      default: return r & (r >> 7) & 0xFFFFFFFF0000FFFF;  // sparse
    }
  };
  long failures = 0;
  for (int i = 0; i < 300000; ++i) {
    const std::uint64_t a = shaped(rng());
    const std::uint64_t b = shaped(rng());
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    wide::Mul64(a, b, hi, lo);
    const U128 p = static_cast<U128>(a) * b;
    if (hi != static_cast<std::uint64_t>(p >> 64) || lo != static_cast<std::uint64_t>(p)) {
      if (++failures <= 5) ADD_FAILURE() << std::hex << a << " * " << b;
    }
    // A divisor with its top bit set; a dividend with a quotient of 64 bits,
    // built as q * v + rem with rem anywhere, or within a few units of v / 2.
    const std::uint64_t v = shaped(rng()) | top;
    const std::uint64_t q = shaped(rng());
    const std::uint64_t half = v / 2 + (v & 1);
    std::uint64_t rem = rng() % v;
    if (i % 3 == 0) {
      const std::uint64_t off = rng() % 5;
      rem = (i % 2 == 0) ? half - off : (half + off < v ? half + off : v - 1);
    }
    const U128 u = static_cast<U128>(q) * v + rem;
    std::uint64_t r = 0;
    const std::uint64_t got = wide::Div128By64(static_cast<std::uint64_t>(u >> 64), static_cast<std::uint64_t>(u), v, r);
    if (got != q || r != rem) {
      if (++failures <= 5) ADD_FAILURE() << std::hex << static_cast<std::uint64_t>(u >> 64) << ":" << static_cast<std::uint64_t>(u) << " / " << v;
    }
    // The same quotient through the divisor's reciprocal.
    std::uint64_t r2 = 0;
    const std::uint64_t got2 = wide::DivPrepared(static_cast<std::uint64_t>(u >> 64), static_cast<std::uint64_t>(u), v,
                                                 wide::Reciprocal(v), r2);
    if (got2 != q || r2 != rem) {
      if (++failures <= 5) ADD_FAILURE() << "prepared " << std::hex << static_cast<std::uint64_t>(u >> 64) << ":" << static_cast<std::uint64_t>(u) << " / " << v;
    }
  }
  EXPECT_EQ(failures, 0);
}

// A prepared divisor gives the operator's quotient, bit for bit, for every
// pair of operands (the operator itself is checked against the hardware
// above), and the general way for the divisors without a reciprocal.
TEST(SoftExtendedDivisor, QuotientsAreTheOperators) {
  const std::vector<SoftExtended> ops = Operands(1500);
  long failures = 0;
  for (const SoftExtended& b : ops) {
    const SoftExtendedDivisor d(b);
    for (const SoftExtended& a : ops) {
      const SoftExtended expected = a / b;
      const SoftExtended got = d.Divide(a);
      const bool finite = expected.kind() == SoftExtended::Kind::Finite;
      const bool same = got.kind() == expected.kind() && got.negative() == expected.negative() &&
                        (!finite || got.exponent() == expected.exponent()) &&
                        (!(finite || expected.isnan()) || got.mantissa() == expected.mantissa());
      if (!same && ++failures <= 5) {
        ADD_FAILURE() << std::hexfloat << static_cast<double>(a) << " / " << static_cast<double>(b);
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(static_cast<double>(SoftExtendedDivisor().Divide(SoftExtended(0.75))), 0.75);
}

// (p - s) / d by the divisor's double-double way gives the operators' double,
// bit for bit: over the operands above, over values of the calculation's
// sizes, over quotients put within a few last places of the format around a
// midpoint between two doubles, on both sides of the way's margin (2^-8 of a
// double's last place is 8 of the format's) and below powers of two, and
// over operands at the ends of the way's range.
TEST(SoftExtendedDivisor, DifferenceQuotientsAreTheOperators) {
  long failures = 0;
  long cases = 0;
  auto check = [&](SoftExtended p, double s, const SoftExtendedDivisor& d) {
    ++cases;
    const double expected = static_cast<double>(d.Divide(p - SoftExtended(s)));
    const double got = d.DivideDifference(p, s);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, &expected, 8);
    std::memcpy(&b, &got, 8);
    if (a != b && ++failures <= 5) {
      ADD_FAILURE() << std::hexfloat << "(" << static_cast<double>(p) << " - " << s << ") / "
                    << static_cast<double>(d.value()) << ": " << got << " instead of " << expected;
    }
  };
  const std::vector<SoftExtended> ops = Operands(300);
  for (const SoftExtended& dv : ops) {
    const SoftExtendedDivisor d(dv);
    for (const SoftExtended& p : ops) {
      for (const SoftExtended& s : {ops[1], ops[3], ops[7], ops[30], p, -p}) check(p, static_cast<double>(s), d);
    }
  }
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    // As in the equilibria: a numerator of some 1e4-1e5 less a sum of
    // shares, over 8.3143 T ln 10.
    const SoftExtendedDivisor d(SoftExtended(8.3143) * SoftExtended(600 + 1400 * (unit(rng) + 1)) *
                                SoftExtended(2.302585092994045684));
    const SoftExtended p = SoftExtended(1e5 * unit(rng)) + SoftExtended(unit(rng)) / SoftExtended(3.0);
    check(p, 100 * unit(rng), d);
    // Near a midpoint: m = q + ulp(q) / 2 times d, moved by a few of the
    // format's last places, plus s.
    const double q = std::ldexp(1 + (unit(rng) + 1) / 2, static_cast<int>(rng() % 40) - 20) * (unit(rng) < 0 ? -1 : 1);
    const SoftExtended mid = SoftExtended(q) + SoftExtended(std::ldexp(std::fabs(q) - std::nextafter(std::fabs(q), 0.0), 0) / 2) *
                                                   SoftExtended(q < 0 ? -1.0 : 1.0);
    const SoftExtended n = mid * d.value();
    const int places = static_cast<int>(rng() % 41) - 20;
    const SoftExtended moved = n + SoftExtended::Scaled(1, n.exponent() - 63) * SoftExtended(places);
    const double s = std::ldexp(unit(rng), static_cast<int>(rng() % 30) - 20);
    check(moved + SoftExtended(s), s, d);
    check(moved, 0.0, d);
    // Just below a power of two, whose lower midpoint is a quarter of the
    // upper last place away: p - s rounds down by nearly half a place of the
    // format onto the midpoint's side.
    const double sign = unit(rng) < 0 ? -1.0 : 1.0;
    const int k = static_cast<int>(rng() % 41) - 20;
    const SoftExtended below = SoftExtended(std::ldexp(sign, k)) - SoftExtended(std::ldexp(sign, k - 54));
    const SoftExtended m = below * d.value();
    const SoftExtended place = SoftExtended::Scaled(1, m.exponent() - 63) * SoftExtended(sign);
    const double half = static_cast<double>(SoftExtended(0.5 + 0x1p-40) * place);
    for (int j = 0; j < 4; ++j) check(m - SoftExtended(j) * place + place, half, d);
  }
  // Operands far out, where the double-double way gives up.
  for (int e : {-501, -500, 499, 500, 501}) {
    const SoftExtendedDivisor d(SoftExtended::FromParts(false, e, 0xC90FDAA22168C235ULL));
    for (int f : {-501, -500, 0, 500, 501}) {
      const SoftExtended p = SoftExtended::FromParts(true, f, 0xADF85458A2BB4A9BULL);
      for (double s : {0x1.fffffffffffffp499, 0x1p500, -0x1p-1074, 3.0}) check(p, s, d);
    }
  }
  EXPECT_EQ(failures, 0) << "of " << cases;
}

// Independent of the hardware: exact results that the format fixes.
TEST(SoftExtendedExact, KnownResults) {
  EXPECT_EQ(static_cast<double>(SoftExtended(1.0) / SoftExtended(3.0)), 1.0 / 3.0);
  // 1/3 in 64 bits: 0xAAAA...AAAB * 2^-65.
  const SoftExtended third = SoftExtended(1.0) / SoftExtended(3.0);
  EXPECT_EQ(third.mantissa(), 0xAAAAAAAAAAAAAAABu);
  EXPECT_EQ(third.exponent(), -2);
  // 1 + 2^-64 is a tie between 1 and 1 + 2^-63: to even, 1.
  const SoftExtended tiny = SoftExtended::Scaled(1, -64);
  EXPECT_EQ((SoftExtended(1.0) + tiny).mantissa(), std::uint64_t{1} << 63);
  EXPECT_EQ((SoftExtended(1.0) + tiny + tiny).mantissa(), std::uint64_t{1} << 63);
  EXPECT_EQ((SoftExtended(1.0) + (tiny + tiny)).mantissa(), (std::uint64_t{1} << 63) | 1);
  EXPECT_TRUE((SoftExtended(0.0) / SoftExtended(0.0)).isnan());
  EXPECT_TRUE((SoftExtended(1.0) / SoftExtended(0.0)).isinf());
  EXPECT_TRUE(std::signbit(static_cast<double>(SoftExtended(-0.0) * SoftExtended(5.0))));
  EXPECT_FALSE(std::signbit(static_cast<double>(SoftExtended(2.0) - SoftExtended(2.0))));
  // Past the largest value: infinity.
  const SoftExtended big = SoftExtended::FromParts(false, SoftExtended::kMaxExp, ~std::uint64_t{0});
  EXPECT_TRUE((big * SoftExtended(2.0)).isinf());
  // log: exact zero at 1, -inf at 0, NaN below, and e's neighbourhood.
  EXPECT_EQ(SoftExtendedLog(SoftExtended(1.0)).kind(), SoftExtended::Kind::Zero);
  EXPECT_TRUE(SoftExtendedLog(SoftExtended(0.0)).isinf());
  EXPECT_TRUE(SoftExtendedLog(SoftExtended(-1.0)).isnan());
  EXPECT_EQ(static_cast<double>(SoftExtendedLog(SoftExtended(1273.0))), std::log(1273.0));
  EXPECT_EQ(static_cast<double>(SoftExtendedLog(SoftExtended(0.5))), std::log(0.5));
}

// Digits of extended values through Decompose, as the report prints them.
TEST(ExtendedParts, DecomposeGivesTheExactValue) {
  const ExtendedParts p = Decompose(ExtendedQuotient(1, 3));
  EXPECT_EQ(p.mantissa, 0xAAAAAAAAAAAAAAABu);
  EXPECT_EQ(p.exponent2, -65);
  EXPECT_FALSE(p.negative);
  const ExtendedParts n = Decompose(-ExtendedScaled(3, 10));
  EXPECT_TRUE(n.negative);
  EXPECT_EQ(static_cast<double>(n.mantissa) * std::ldexp(1.0, n.exponent2), 3072.0);
}

}  // namespace
}  // namespace ormic
