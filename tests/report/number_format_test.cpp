// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-point numbers of the report: the 17-digit (21-digit) expansion, the
// rounding rule on its digits, signs, non-finite values and widths.
#include "report/number_format.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace ormic {
namespace {

// Non-finite inputs for the cases below; the NaN is also negated, and both signs must print the
// same "Nan".
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// One expectation for FormatFixed and AppendFixed: the value right-aligned in at least width
// characters, with decimals digits after the point. text is the exact result, padding included.
// label becomes the test name, so it must be unique and a valid identifier.
struct FormatCase {
  const char* label;
  double value;
  int width;
  int decimals;
  std::string text;
};

class FormatFixedTest : public ::testing::TestWithParam<FormatCase> {};

// Each case runs both entry points. The "ab" prefix shows that AppendFixed adds to the end and
// keeps what the string already held.
TEST_P(FormatFixedTest, WritesTheValue) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.text);
  // Appending writes the same piece after what is there.
  std::string out = "ab";
  AppendFixed(out, c.value, c.width, c.decimals);
  EXPECT_EQ(out, "ab" + c.text);
}

// The 4-rule worked through: 2.675 expands to 26749999999999998, so the digit after the second
// decimal is 4 and nines ending in 8 follow it, and it rounds up to 2.68. 1377.484999 expands to
// 13774849990000000, whose zeros stop the rule, so it gives 1377.48. A result wider than its width
// is never cut, as WiderThanWidth and InfinityWiderThanWidth show.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FormatFixedTest,
    ::testing::Values(
        // 2.6749999999999998: the 4 followed by nines rounds up.
        FormatCase{"TwoPointSixSevenFive", 2.675, 0, 2, "2.68"},
        FormatCase{"ShortExpansionFourThenThreeNines", 0.004999, 0, 2, "0.01"},
        FormatCase{"FourThenThreeNinesAfterOnes", 1.234999, 0, 2, "1.24"},
        // 1377.4849990000000: the zeros the rounding left stand, so the nines
        // are not the last digits.
        FormatCase{"ZerosWithoutCarryAreKept", 1377.484999, 0, 2, "1377.48"},
        FormatCase{"FourThenNinesThenEight", 0.0049999, 0, 2, "0.00"},
        FormatCase{"FourThenTwoNinesOnly", 1.23499, 0, 2, "1.23"},
        FormatCase{"FourThenThreeNinesFirstDecimal", 123.44999, 0, 1, "123.5"},
        FormatCase{"FourThenTwoNinesFirstDecimal", 123.4499, 0, 1, "123.4"},
        // 0.4999998999999999971 rounds to 17 digits with a carry: 0.4999999.
        FormatCase{"ZerosLeftByCarryAreDropped", 0.4999999, 0, 0, "1"},
        FormatCase{"ExpansionEndingInNines", 0.045, 0, 2, "0.05"},
        FormatCase{"OnePointZeroZeroFive", 1.005, 0, 2, "1.01"},
        FormatCase{"FourThenFour", 0.0045, 0, 2, "0.00"},
        FormatCase{"CarryIntoNewDigit", 9.995, 0, 2, "10.00"},
        FormatCase{"FiveRoundsUp", 99.995, 0, 2, "100.00"},
        FormatCase{"TieAwayFromZero", 12.25, 0, 1, "12.3"},
        FormatCase{"ExactTieTwoDecimals", 0.125, 0, 2, "0.13"},
        FormatCase{"NegativeExactTie", -0.125, 0, 2, "-0.13"},
        FormatCase{"HalfNoDecimals", 0.5, 0, 0, "1"},
        FormatCase{"TwoAndAHalf", 2.5, 0, 0, "3"},
        FormatCase{"MinusTwoAndAHalf", -2.5, 0, 0, "-3"},
        FormatCase{"NoDecimalPointWithoutDecimals", 1000, 4, 0, "1000"},
        FormatCase{"SmallNegativeKeepsSign", -0.001, 0, 2, "-0.00"},
        FormatCase{"NegativeZero", -0.0, 0, 2, "-0.00"},
        FormatCase{"NegativeRoundsToZeroNoDecimals", -0.4, 0, 0, "-0"},
        FormatCase{"PositiveZero", 0.0, 7, 3, "  0.000"},
        FormatCase{"AlmostPointThree", 0.30000000000000004, 0, 2, "0.30"},
        // Values far from 1.
        FormatCase{"TenToMinusSeven", 1e-7, 0, 2, "0.00"},
        FormatCase{"TenToMinusSevenSevenDecimals", 1e-7, 0, 7, "0.0000001"},
        FormatCase{"TenToMinusSevenEightDecimals", 1e-7, 0, 8, "0.00000010"},
        FormatCase{"TenToTwentyTwo", 1e22, 0, 2, "10000000000000000000000.00"},
        FormatCase{"TenToTwentyThreeHasSeventeenDigits", 1e23, 0, 2,
                   "99999999999999992000000.00"},
        FormatCase{"DigitsBeyondSeventeenAreZeros", 0.1, 0, 20, "0.10000000000000001000"},
        FormatCase{"SmallestSubnormal", 5e-324, 0, 2, "0.00"},
        FormatCase{"NegativeSmallestSubnormal", -5e-324, 0, 2, "-0.00"},
        FormatCase{"LargestDouble", std::numeric_limits<double>::max(), 0, 0,
                   "17976931348623157" + std::string(292, '0')},
        // Rounding to 17 digits breaks ties to even.
        FormatCase{"SeventeenDigitTieToEvenDown", 1234567890.00390625, 0, 7,
                   "1234567890.0039062"},
        FormatCase{"SeventeenDigitTieToEvenUp", 1234567890.01171875, 0, 7,
                   "1234567890.0117188"},
        // Not finite.
        FormatCase{"NotANumber", kNan, 0, 2, "Nan"},
        FormatCase{"NegativeNotANumber", -kNan, 0, 2, "Nan"},
        FormatCase{"PlusInfinity", kInf, 0, 2, "+Inf"},
        FormatCase{"MinusInfinity", -kInf, 0, 2, "-Inf"},
        // Widths.
        FormatCase{"NegativeInWidthTen", -9.504, 10, 2, "     -9.50"},
        FormatCase{"FillsWidthExactly", -123456.789, 10, 2, "-123456.79"},
        FormatCase{"WiderThanWidth", -1234567.8, 10, 2, "-1234567.80"},
        FormatCase{"PressureField", 15, 5, 1, " 15.0"},
        FormatCase{"CationField", 2.99998, 7, 3, "  3.000"},
        FormatCase{"NotANumberRightAligned", kNan, 10, 2, "       Nan"},
        FormatCase{"InfinityRightAligned", -kInf, 6, 2, "  -Inf"},
        FormatCase{"InfinityWiderThanWidth", kInf, 2, 2, "+Inf"},
        FormatCase{"WidthZero", -7.5, 0, 1, "-7.5"}),
    [](const auto& info) { return info.param.label; });

// Same as FormatCase, but for Extended values, which FormatFixedExtended expands to 21 digits;
// these cases have no AppendFixed check.
struct ExtendedCase {
  const char* label;
  Extended value;
  int width;
  int decimals;
  std::string text;
};

class FormatFixedExtendedTest : public ::testing::TestWithParam<ExtendedCase> {};

// Extended values are expanded to 21 digits before the same rule applies.
TEST_P(FormatFixedExtendedTest, WritesTheValue) {
  const ExtendedCase& c = GetParam();
  EXPECT_EQ(FormatFixedExtended(c.value, c.width, c.decimals), c.text);
}

// A decimal literal with _ext keeps more digits than its double, so 2.675_ext gives 2.68 while
// Extended(2.675) gives 2.67.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FormatFixedExtendedTest,
    ::testing::Values(
        ExtendedCase{"TwoPointSixSevenFive", 2.675_ext, 0, 2, "2.68"},
        ExtendedCase{"FourThenNinesThenEightAndMore", 1377.484999_ext, 0, 2, "1377.48"},
        // The double 2.675 is 2.67499999999999982236...: its 21 digits end in
        // ...82236, so the 4 is not followed by nines to the end (the double
        // itself, expanded to 17 digits, gives 2.68).
        ExtendedCase{"DoubleValueHasMoreDigitsInExtended", Extended(2.675), 0,
                     2, "2.67"},
        ExtendedCase{"FourThenNinesThenEight", 0.0049999_ext, 0, 2, "0.00"},
        ExtendedCase{"FourThenTwoNinesOnly", 1.23499_ext, 0, 2, "1.23"},
        ExtendedCase{"TieAwayFromZero", 12.25_ext, 0, 1, "12.3"},
        ExtendedCase{"FmqUncertaintyField", 0.0697552_ext, 10, 2, "      0.07"},
        ExtendedCase{"NegativeZero", -Extended(0.0), 6, 2, " -0.00"},
        ExtendedCase{"NotANumber", Extended(std::numeric_limits<double>::quiet_NaN()), 10, 2,
                     "       Nan"},
        ExtendedCase{"MinusInfinity", Extended(-std::numeric_limits<double>::infinity()), 0, 2,
                     "-Inf"}),
    [](const auto& info) { return info.param.label; });

// pointPos counts the digits standing before the decimal point, so the value is 0.digits times ten
// to the pointPos. "1" with 23 is 1e22, and "99999999999999995" with -7 is 9.9999999999999995e-8.
// For values under 1 it is zero or negative.
struct DigitsCase {
  const char* label;
  double value;
  std::string digits;
  int pointPos;
};

class ExpandDigitsTest : public ::testing::TestWithParam<DigitsCase> {};

// Trailing zeros that rounding to 17 digits leaves are kept, zeros left after a carry are dropped,
// and a short exact expansion such as 12.25 gives "1225" with no padding.
TEST_P(ExpandDigitsTest, SeventeenDigitExpansion) {
  const DigitsCase& c = GetParam();
  const DecimalDigits d = ExpandDigits(c.value);
  EXPECT_EQ(d.digits, c.digits);
  EXPECT_EQ(d.pointPos, c.pointPos);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ExpandDigitsTest,
    ::testing::Values(
        DigitsCase{"RoundedDown", 2.675, "26749999999999998", 1},
        DigitsCase{"ZerosWithoutCarryKept", 1377.484999, "13774849990000000", 4},
        DigitsCase{"ZerosAfterCarryDropped", 0.4999999, "4999999", 0},
        DigitsCase{"ShortExactExpansion", 12.25, "1225", 2},
        DigitsCase{"PowerOfTen", 1e22, "1", 23},
        DigitsCase{"Tenth", 0.1, "10000000000000001", 0},
        DigitsCase{"SmallValue", 1e-7, "99999999999999995", -7},
        DigitsCase{"TieToEvenDown", 1234567890.00390625, "12345678900039062", 10},
        DigitsCase{"TieToEvenUp", 1234567890.01171875, "12345678900117188", 10},
        DigitsCase{"Subnormal", 5e-324, "49406564584124654", -323}),
    [](const auto& info) { return info.param.label; });

// The 21 digits of 1377.484999_ext put 99 and then an 8 after the deciding 4, far from the end, so
// the same rule keeps 1377.48 there; the double's 17 digits reach that result through zeros
// instead.
TEST(ExpandDigitsExtendedTest, TwentyOneDigitExpansion) {
  const DecimalDigits a = ExpandDigitsExtended(1377.484999_ext);
  EXPECT_EQ(a.digits, "137748499899999999996");
  EXPECT_EQ(a.pointPos, 4);
  const DecimalDigits b = ExpandDigitsExtended(0.1_ext);
  EXPECT_EQ(b.digits, "100000000000000000001");
  EXPECT_EQ(b.pointPos, 0);
}

// Every double near a rounding boundary of two decimals gives the same text as
// the digit-string rule worked out on its 17-digit expansion.
TEST(FormatFixedTest, AgreesWithTheDigitRuleAroundBoundaries) {
  // Reference rule worked on the digit string. A deciding digit of 5 or more rounds up. A 4
  // followed by at least three digits rounds up only when every digit but the last two is a 9 and
  // the second-to-last is 8 or 9.
  auto byRule = [](double v) {
    const DecimalDigits d = ExpandDigits(v);
    // Units of 0.01 from the digit string, then the rule on the dropped part.
    const int keep = d.pointPos + 2;
    // A value below 0.001 has a keep of zero or less and takes no units. A short expansion such as
    // "1225" is padded with zeros up to keep.
    std::string units = keep > 0 ? d.digits.substr(0, static_cast<std::size_t>(
                                                           std::min<int>(keep, d.digits.size())))
                                 : "";
    while (static_cast<int>(units.size()) < keep) units += '0';
    bool up = false;
    // When keep reaches past the last digit, nothing was dropped and the value stays; a negative
    // keep also leaves up false, giving 0.00.
    if (keep >= 0 && keep < static_cast<int>(d.digits.size())) {
      const char first = d.digits[static_cast<std::size_t>(keep)];
      const std::string tail = d.digits.substr(static_cast<std::size_t>(keep) + 1);
      up = first >= '5';
      if (first == '4' && tail.size() >= 3) {
        up = tail.find_first_not_of('9') >= tail.size() - 2 &&
             (tail[tail.size() - 2] == '8' || tail[tail.size() - 2] == '9');
      }
    }
    // Units are an integer count of hundredths, and an empty string counts as 0.
    long long n = units.empty() ? 0 : std::stoll(units);
    if (up) ++n;
    // Padding to three digits keeps a units digit before the point: 1 becomes "001" and then
    // "0.01".
    std::string s = std::to_string(n);
    while (s.size() < 3) s.insert(s.begin(), '0');
    return s.substr(0, s.size() - 2) + "." + s.substr(s.size() - 2);
  };
  // The bases sit at or near half-hundredths, one of them with five integer digits. All are
  // positive, so the reference needs no sign.
  for (const double base : {0.005, 1.115, 2.675, 10.005, 1377.485, 99999.995}) {
    double v = base;
    // Start 64 representable doubles below each base, then walk 128 steps upward through it; 1e9
    // only sets the direction.
    for (int i = 0; i < 64; ++i) v = std::nextafter(v, 0.0);
    for (int i = 0; i < 128; ++i, v = std::nextafter(v, 1e9)) {
      // The hexfloat output names the exact double that disagreed.
      ASSERT_EQ(FormatFixed(v, 0, 2), byRule(v)) << std::hexfloat << v;
    }
  }
}

// The window's toolkit adopts the user's locale; a report must not change
// with it.
using testing_support::CommaLocaleTest;

// Repeats outputs already checked above, the expansion included, so any difference here comes from
// running inside CommaLocaleTest and not from the values.
TEST_F(CommaLocaleTest, FormattingIgnoresTheLocale) {
  EXPECT_EQ(FormatFixed(2.675, 7, 2), "   2.68");
  EXPECT_EQ(FormatFixed(1377.484999, 0, 2), "1377.48");
  EXPECT_EQ(FormatFixed(1e22, 0, 2), "10000000000000000000000.00");
  EXPECT_EQ(FormatFixedExtended(2.675_ext, 0, 2), "2.68");
  const DecimalDigits d = ExpandDigits(2.675);
  EXPECT_EQ(d.digits, "26749999999999998");
  EXPECT_EQ(d.pointPos, 1);
}

}  // namespace
}  // namespace ormic
