// Number text: reading, the shortest round-trip text and exact expansions.
// Where the standard library has the double conversions of <charconv>
// (libstdc++), they are the reference over random values; {fmt}'s fixed
// notation is the reference of the exact expansions.
#include "numeric/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#define FMT_HEADER_ONLY
#include <fmt/format.h>

#if defined(__GLIBCXX__)
#include <charconv>
// The macro is defined only under libstdc++. Elsewhere #if reads the undefined name as 0, and the
// comparison test below is not compiled.
#define ORMIC_HAVE_TO_CHARS 1
#endif

namespace ormic {
namespace {

// AppendShortest appends to the string it is given, so a fresh string per call yields one value's
// text alone.
std::string Shortest(double v) {
  std::string s;
  AppendShortest(s, v);
  return s;
}

struct ShortestCase {
  double value;
  const char* text;
};

// The cases follow std::to_chars with no format: it picks whichever of plain and exponent text is
// shorter, and plain on a tie. So 100000 is 1e+05 (5 characters against 6), and 10000 stays plain
// (5 against 5).
TEST(AppendShortest, KnownValues) {
  const ShortestCase cases[] = {
      {0.1, "0.1"},          {100000, "1e+05"},       {123456, "123456"},
      {1e20, "1e+20"},       {1e-5, "1e-05"},         {0.0001, "1e-04"},
      {5e-324, "5e-324"},    {-2.5, "-2.5"},          {0.0, "0"},
      {-0.0, "-0"},          {1e16, "1e+16"},         {12345678901234568.0, "12345678901234568"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {1000, "1000"},        {10000, "10000"},        {120000, "120000"},
      {0.001, "0.001"},      {5120290663860367360.0, "5120290663860367360"}};
  for (const ShortestCase& c : cases) EXPECT_EQ(Shortest(c.value), c.text) << c.text;
}

#if ORMIC_HAVE_TO_CHARS
TEST(AppendShortest, SameAsToCharsOverRandomDoubles) {
  std::mt19937_64 rng(2024);
  int differ = 0;
  for (int i = 0; i < 300000; ++i) {
    double d;
    // Three kinds of value come in turn: any bit pattern; a 53-bit integer (exact in a double)
    // times a power of two from 2^-100 to 2^39; and an integer below 10^8 over a power of ten up
    // to 10^11.
    if (i % 3 == 0) {
      const std::uint64_t bits = rng();
      std::memcpy(&d, &bits, sizeof d);
    } else if (i % 3 == 1) {
      d = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 100);
    } else {
      d = static_cast<double>(rng() % 100000000) / std::pow(10.0, static_cast<double>(rng() % 12));
    }
    if (std::isnan(d)) continue;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    // differ counts every mismatch, but only the first five are printed. The check after the loop
    // fails on any mismatch.
    if (Shortest(d) != std::string(buf, r.ptr) && ++differ <= 5) {
      ADD_FAILURE() << std::string(buf, r.ptr) << " vs " << Shortest(d);
    }
  }
  EXPECT_EQ(differ, 0);
}
#endif

TEST(ParseDouble, ReadsDecimalNumbersCorrectlyRounded) {
  struct Case {
    const char* text;
    double value;
    bool ok;
  } cases[] = {
      {"12.5", 12.5, true},
      {"-3e4", -30000, true},
      {"0.1", 0.1, true},
      {"2.675", 2.675, true},
      {"1e-400", 0, true},
      {"4.9406564584124654e-324", 5e-324, true},
      {"2.4703282292062328e-324", 5e-324, true},  // above half the smallest
      {"1e400", std::numeric_limits<double>::infinity(), true},
      {"1.7976931348623158e308", 1.7976931348623157e308, true},
      {"12,5", 0, false},
      {"1.5x", 0, false},
      {"", 0, false}};
  for (const Case& c : cases) {
    double v = -1;
    // ParseDouble reads the range [begin, end) and returns false unless the whole range is a
    // number. v is checked only when the read succeeds.
    const bool ok = ParseDouble(c.text, c.text + std::strlen(c.text), v);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(ParseDouble, RoundTripsTheShortestText) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 100000; ++i) {
    double d;
    const std::uint64_t bits = rng();
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    const std::string s = Shortest(d);
    double back = 0;
    ASSERT_TRUE(ParseDouble(s.data(), s.data() + s.size(), back)) << s;
    // memcmp compares bits, so a sign lost on -0, which == would miss, also fails.
    ASSERT_EQ(std::memcmp(&back, &d, sizeof d), 0) << s;
  }
}

TEST(ExactDecimal, DoublesAndBinaryFractions) {
  // digits has no leading or trailing zero, and pointPos counts the digits before the decimal
  // point. So 1234.5 gives 12345 and 4, and 0.1 gives 0 because its digits start just after the
  // point.
  ExactDecimal x = ExactDecimalOf(0.1);
  EXPECT_EQ(x.digits, "1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(x.pointPos, 0);
  x = ExactDecimalOf(1234.5);
  EXPECT_EQ(x.digits, "12345");
  EXPECT_EQ(x.pointPos, 4);
  EXPECT_TRUE(ExactDecimalOf(0.0).digits.empty());
  // The two-argument form is m times 2 to the e. So 3 * 2^-2 is 0.75, and 5 * 2^40 is
  // 5497558138880: 13 digits before the point, with its trailing zero dropped.
  x = ExactDecimalOf(std::uint64_t{3}, -2);  // 0.75
  EXPECT_EQ(x.digits, "75");
  EXPECT_EQ(x.pointPos, 0);
  x = ExactDecimalOf(std::uint64_t{5}, 40);  // 5 * 2^40
  EXPECT_EQ(x.digits, "549755813888");
  EXPECT_EQ(x.pointPos, 13);
  // Against {fmt}'s fixed notation with decimals enough for every double
  // (its own big-number arithmetic), over the whole range, subnormals and
  // values of the reports' sizes included; and the binary-fraction form of
  // the same value.
  auto fixedDigits = [](double d) {
    // The smallest subnormal, 2^-1074, has 1074 decimals, so 1100 decimals print every double
    // exactly and the rest are zeros.
    const std::string text = fmt::format("{:.1100f}", d);
    ExactDecimal out;
    const std::size_t point = text.find('.');
    // Worked: 0.001 prints as 0.001000... Then point is 1, digits is 0001000... and lead is 3, so
    // pointPos is 1 - 3 = -2 and the digits, trailing zeros cut, are 1.
    std::string digits = text.substr(0, point) + text.substr(point + 1);
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    out.pointPos = static_cast<int>(point) - static_cast<int>(lead);
    out.digits = digits.substr(lead);
    while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
    return out;
  };
  std::mt19937_64 rng(11);
  for (int i = 0; i < 30000; ++i) {
    double d;
    const std::uint64_t bits = rng() >> 1;
    std::memcpy(&d, &bits, sizeof d);
    if (i % 3 == 1) d = std::ldexp(static_cast<double>(rng() >> 11), -60 + static_cast<int>(rng() % 80));
    if (i % 3 == 2) d = static_cast<double>(rng() % 2000000) / 1000.0;  // 1234.567
    if (i % 50 == 0) d = std::ldexp(static_cast<double>(rng() >> 12), -1074);  // subnormal
    if (!std::isfinite(d) || d == 0) continue;
    const ExactDecimal fixed = fixedDigits(d);
    const ExactDecimal exact = ExactDecimalOf(d);
    ASSERT_EQ(exact.digits, fixed.digits) << std::hexfloat << d;
    ASSERT_EQ(exact.pointPos, fixed.pointPos) << std::hexfloat << d;
    int e = 0;
    const double f = std::frexp(d, &e);
    // frexp gives f in [0.5, 1), so f * 2^64 lies in [2^63, 2^64): it fits in 64 bits and keeps
    // all 53 significand bits. m * 2^(e - 64) is then d exactly.
    const auto m = static_cast<std::uint64_t>(std::ldexp(f, 64));
    const ExactDecimal a = ExactDecimalOf(d);
    const ExactDecimal b = ExactDecimalOf(m, e - 64);
    ASSERT_EQ(a.digits, b.digits);
    ASSERT_EQ(a.pointPos, b.pointPos);
  }
}

}  // namespace
}  // namespace ormic
