// Numbers as text, independent of the locale and the same on every platform:
// reading a decimal number, the shortest text that reads back as the same
// double, and exact decimal expansions.
#pragma once

#include <cstdint>
#include <string>

namespace ormic {

// Reads the whole of [first, last) as a decimal number ("12.5", "-3e4"),
// correctly rounded; a value beyond the largest double reads as an infinity,
// one below the smallest as the nearest subnormal or zero. False when the text
// is not such a number.
bool ParseDouble(const char* first, const char* last, double& value);

// The shortest text that reads back as the same double, in the form of
// std::to_chars without a format: the shorter of plain decimal and scientific
// notation ("1e+05", "123456", "0.1", "1.2345678901234568e+16"), plain when
// both are as long. Non-finite values are "nan", "inf" and "-inf".
void AppendShortest(std::string& out, double value);

// The value in fixed notation with `decimals` digits after the point,
// correctly rounded (as std::to_chars with std::chars_format::fixed).
std::string FixedText(double value, int decimals);

// The exact decimal expansion of a finite, non-negative double or of
// mantissa * 2^exponent2: the significant digits without leading or trailing
// zeros, and pointPos such that the value is 0.d1d2d3... * 10^pointPos.
// Zero gives no digits.
struct ExactDecimal {
  std::string digits;
  int pointPos = 0;
};
ExactDecimal ExactDecimalOf(double value);
ExactDecimal ExactDecimalOf(std::uint64_t mantissa, int exponent2);

}  // namespace ormic
