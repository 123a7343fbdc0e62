// Extended precision of the calculation: the x87 80-bit format (64-bit
// significand, round to nearest even). Where Extended is that format
// (x86-64 with GCC or Clang) it is used directly; everywhere else, and in a
// build configured with ORMIC_SOFT_EXTENDED, the software type of
// soft_extended.h computes the same bits.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "numeric/soft_extended.h"

#if defined(ORMIC_SOFT_EXTENDED) || !(defined(__x86_64__) || defined(__i386__)) || \
    LDBL_MANT_DIG != 64
#define ORMIC_EXTENDED_IS_SOFT 1
#else
#define ORMIC_EXTENDED_IS_SOFT 0
#endif

namespace ormic {

#if ORMIC_EXTENDED_IS_SOFT
using Extended = SoftExtended;
#else
using Extended = long double;
#endif

// A divisor used for many quotients: Divide(n) is n / d, bit for bit; the
// software type computes the divisor's reciprocal once.
#if ORMIC_EXTENDED_IS_SOFT
using ExtendedDivisor = SoftExtendedDivisor;
#else
class ExtendedDivisor {
 public:
  constexpr ExtendedDivisor() = default;
  constexpr explicit ExtendedDivisor(long double d) : d_(d) {}
  constexpr long double value() const { return d_; }
  constexpr long double Divide(long double n) const { return n / d_; }
  // (p - s) / d, rounded to double.
  double DivideDifference(long double p, double s) const { return static_cast<double>((p - s) / d_); }

 private:
  long double d_ = 1;
};
#endif

// m * 2^e, exact.
constexpr Extended ExtendedScaled(std::uint64_t m, int e) {
#if ORMIC_EXTENDED_IS_SOFT
  return SoftExtended::Scaled(m, e);
#else
  long double v = static_cast<long double>(m);
  for (; e > 0; --e) v *= 2;
  for (; e < 0; ++e) v /= 2;
  return v;
#endif
}

// The nearest extended value to num / den (both below 2^64, so both exact and
// the quotient correctly rounded once).
constexpr Extended ExtendedQuotient(std::uint64_t num, std::uint64_t den) {
  return ExtendedScaled(num, 0) / ExtendedScaled(den, 0);
}

// The nearest extended value to a decimal literal of at most 19 digits, the
// value a compiler gives the same literal with an L suffix: "163.36" is
// 16336 / 100.
consteval Extended ExtendedDecimal(const char* text) {
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  std::uint64_t num = 0;
  std::uint64_t den = 1;
  bool fraction = false;
  for (; *text != '\0'; ++text) {
    if (*text == '.') {
      fraction = true;
      continue;
    }
    num = num * 10 + static_cast<std::uint64_t>(*text - '0');
    if (fraction) den *= 10;
  }
  const Extended q = ExtendedQuotient(num, den);
  return negative ? -q : q;
}

// ln 10 and ln 2 rounded to 64 significant bits.
inline constexpr Extended kExtendedLn10 = ExtendedScaled(0x935D8DDDAAA8AC17, -62);

// Natural logarithm. On x86-64 it is glibc's logl, the x87 fyl2x instruction
// the desktop programs have always used. Everywhere else it is ln 2 rounded to
// 64 bits times log2 x, correctly rounded to 64 bits from a 128-bit log2: what
// fyl2x computes, except that the instruction is not correctly rounded (its
// last bit differs in about 3 % of arguments). That last bit has not changed
// a report byte over millions of generated samples (bench/compare_builds.sh).
Extended ExtendedLog(Extended x);
// The software computation itself, also on x86-64 (for tests): returns the
// log, and sets *ambiguous when the 128-bit value lies too close to a rounding
// boundary to decide (never seen; counted by the measurement).
SoftExtended SoftExtendedLog(SoftExtended x, bool* ambiguous = nullptr);

inline double ToDouble(Extended x) { return static_cast<double>(x); }

// Sign, 64-bit significand and exponent: a finite value is
// (-1)^negative * mantissa * 2^exponent2.
struct ExtendedParts {
  bool negative = false;
  bool nan = false;
  bool infinite = false;
  std::uint64_t mantissa = 0;
  int exponent2 = 0;
};
ExtendedParts Decompose(Extended x);

}  // namespace ormic

namespace ormic {

// An extended-precision literal: 163.36_ext is the value 163.36L has in the
// x87 format.
consteval Extended operator""_ext(const char* text) { return ExtendedDecimal(text); }

}  // namespace ormic
