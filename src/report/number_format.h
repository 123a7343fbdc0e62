// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-point number formatting of the report.
//
// A value is first expanded to 17 significant decimal digits (21 for an
// extended-precision value): its exact decimal expansion when that is no
// longer, otherwise the expansion rounded to that many digits (ties to even),
// with the zeros that a carry of this rounding leaves at the end dropped.
// That digit string is then cut after the last shown decimal and the shown
// digits are raised by one unit in the last place when the first dropped digit
// is 5 or more, or when it is 4 and is followed by at least three more digits
// of which all but the last two are 9 and the second-to-last is 8 or 9.
// Negative values (negative zero included) get a leading "-"; NaN is written
// "Nan" and infinities "+Inf" / "-Inf". The result is right-aligned in the
// width; a wider result takes the room it needs.
#pragma once

#include <cstddef>
#include <string>

#include "numeric/extended.h"

namespace ormic {

void AppendFixed(std::string& out, double value, int width, int decimals);

// The short way of AppendFixed, for values below 1e9 with up to three
// decimals away from a rounding boundary (nearly all of a report): writes
// the field into `out`, which has room for FixedFastRoom(width) characters,
// and returns its length; returns 0, having written nothing that counts, for
// a value that needs AppendFixed.
constexpr std::size_t FixedFastRoom(int width) {
  return width > 16 ? static_cast<std::size_t>(width) : 16;
}
std::size_t WriteFixedFast(char* out, double value, int width, int decimals);
void AppendFixedExtended(std::string& out, Extended value, int width,
                         int decimals);

// Convenience for tests and messages.
std::string FormatFixed(double value, int width, int decimals);
std::string FormatFixedExtended(Extended value, int width, int decimals);

// The digit string of the 17-digit (or 21-digit) expansion: significant digits
// without leading zeros, and the decimal exponent such that the value is
// 0.d1d2d3... * 10^pointPos. Exposed for tests.
struct DecimalDigits {
  std::string digits;
  int pointPos = 0;
};
DecimalDigits ExpandDigits(double value);
DecimalDigits ExpandDigitsExtended(Extended value);

}  // namespace ormic
