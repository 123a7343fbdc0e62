#include "numeric/extended.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ormic {

namespace {

using U128 = unsigned __int128;

// High 128 bits of the 256-bit product of two 128-bit fractions.
U128 MulHigh(U128 a, U128 b) {
  const std::uint64_t a1 = static_cast<std::uint64_t>(a >> 64);
  const std::uint64_t a0 = static_cast<std::uint64_t>(a);
  const std::uint64_t b1 = static_cast<std::uint64_t>(b >> 64);
  const std::uint64_t b0 = static_cast<std::uint64_t>(b);
  const U128 p00 = static_cast<U128>(a0) * b0;
  const U128 p01 = static_cast<U128>(a0) * b1;
  const U128 p10 = static_cast<U128>(a1) * b0;
  const U128 p11 = static_cast<U128>(a1) * b1;
  const U128 mid = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
  return p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
}

// 1/ln 2 - 1 and ln 2 rounded to 128 and 64 bits.
constexpr U128 kInvLn2MinusOne = (static_cast<U128>(0x71547652B82FE177) << 64) | 0x7D0FFDA0D23A7D12;
constexpr std::uint64_t kLn2Mant64 = 0xB17217F7D1CF79AC;  // * 2^-64

// log2(f) for f = m / 2^63 in [1, 2), as a 128-bit fraction; error below
// 2^-120.
U128 Log2Fraction(std::uint64_t m) {
  const std::uint64_t top = std::uint64_t{1} << 63;
  if (m == top) return 0;
  // s = (f - 1) / (f + 1) = (m - 2^63) / (m + 2^63) < 1/3, by long division.
  const U128 num = m - top;
  const U128 den = static_cast<U128>(m) + top;
  U128 rem = num;
  U128 s = 0;
  for (int i = 0; i < 128; ++i) {
    rem <<= 1;
    s <<= 1;
    if (rem >= den) {
      rem -= den;
      s |= 1;
    }
  }
  // ln f = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...); every term below 2^-130
  // ends the series.
  const U128 s2 = MulHigh(s, s);
  U128 power = s;
  U128 sum = 0;
  for (unsigned k = 1; power != 0 && k < 200; k += 2) {
    sum += power / k;
    power = MulHigh(power, s2);
  }
  // sum < atanh(1/3) < 0.35, so 2 sum fits; log2 f = ln f + ln f (1/ln2 - 1).
  const U128 lnF = sum << 1;
  return lnF + MulHigh(lnF, kInvLn2MinusOne);
}

}  // namespace

SoftExtended SoftExtendedLog(SoftExtended x, bool* ambiguous) {
  if (ambiguous != nullptr) *ambiguous = false;
  using Kind = SoftExtended::Kind;
  if (x.kind() == Kind::NaN) return x + x;
  if (x.kind() == Kind::Zero) return SoftExtended::Infinity(true);
  if (x.negative()) return SoftExtended::DefaultNaN();
  if (x.kind() == Kind::Inf) return x;

  // x = f * 2^e with f in [1, 2).
  std::uint64_t m = x.mantissa();
  int e = x.exponent();
  while ((m >> 63) == 0) {
    m <<= 1;
    --e;
  }
  const U128 l = Log2Fraction(m);
  // |log2 x| as an integer part and a 128-bit fraction.
  bool negative = false;
  std::uint64_t whole = 0;
  U128 frac = 0;
  if (e >= 0) {
    whole = static_cast<std::uint64_t>(e);
    frac = l;
  } else {
    negative = true;
    if (l == 0) {
      whole = static_cast<std::uint64_t>(-e);
    } else {
      whole = static_cast<std::uint64_t>(-e) - 1;
      frac = -l;  // 2^128 - l
    }
  }
  if (whole == 0 && frac == 0) return SoftExtended(0);

  // |log x| = ln2_64 * (whole + frac / 2^128) as a 256-bit number
  // w3 w2 w1 w0 scaled by 2^-192.
  const U128 f0 = static_cast<U128>(kLn2Mant64) * static_cast<std::uint64_t>(frac);
  const U128 f1 = static_cast<U128>(kLn2Mant64) * static_cast<std::uint64_t>(frac >> 64);
  const U128 wi = static_cast<U128>(kLn2Mant64) * whole;  // at 2^-64
  std::uint64_t w[4] = {0, 0, 0, 0};
  // frac part: f0 + f1 << 64, scaled by 2^-192.
  U128 acc = static_cast<std::uint64_t>(f0);
  w[0] = static_cast<std::uint64_t>(acc);
  acc = (f0 >> 64) + static_cast<std::uint64_t>(f1);
  w[1] = static_cast<std::uint64_t>(acc);
  acc = (acc >> 64) + (f1 >> 64) + static_cast<std::uint64_t>(wi);
  w[2] = static_cast<std::uint64_t>(acc);
  acc = (acc >> 64) + (wi >> 64);
  w[3] = static_cast<std::uint64_t>(acc);

  // Normalize to 64 significant bits with the bits below them.
  int top = 3;
  while (top > 0 && w[top] == 0) --top;
  const int lz = __builtin_clzll(w[top]);
  // Bit position of the leading bit counted from bit 0 of w[0].
  const int lead = top * 64 + 63 - lz;
  // Take bits [lead-63 .. lead] as the significand and the next 64 below.
  auto bit = [&](int pos) -> std::uint64_t {
    if (pos < 0) return 0;
    return (w[pos / 64] >> (pos % 64)) & 1;
  };
  std::uint64_t mant = 0;
  for (int p = lead; p > lead - 64; --p) mant = (mant << 1) | bit(p);
  std::uint64_t below = 0;
  for (int p = lead - 64; p > lead - 128; --p) below = (below << 1) | bit(p);
  // The computed value is within about 2^-119 (absolute) of the true one:
  // decide only when the bits below are clearly on one side of a half.
  if (ambiguous != nullptr) {
    const std::uint64_t half = std::uint64_t{1} << 63;
    const std::uint64_t distance = below > half ? below - half : half - below;
    const int ulpExp = lead - 63 - 192;  // exponent of the last kept bit
    // Error bound in units of 2^(ulpExp - 64).
    const int errExp = -118 - (ulpExp - 64);
    const bool near = errExp >= 64 ? true
                      : errExp < 0 ? distance == 0
                                   : distance <= (std::uint64_t{1} << errExp);
    *ambiguous = near;
  }
  const std::uint64_t half = std::uint64_t{1} << 63;
  if (below > half || (below == half && (mant & 1) != 0)) {
    ++mant;
    if (mant == 0) {
      mant = half;
      return SoftExtended::FromParts(negative, lead - 192 + 1, mant);
    }
  }
  return SoftExtended::FromParts(negative, lead - 192, mant);
}

Extended ExtendedLog(Extended x) {
#if ORMIC_EXTENDED_IS_SOFT
  return SoftExtendedLog(x);
#else
  return std::log(x);
#endif
}

ExtendedParts Decompose(Extended x) {
  ExtendedParts p;
#if ORMIC_EXTENDED_IS_SOFT
  p.negative = x.negative();
  p.nan = x.isnan();
  p.infinite = x.isinf();
  if (x.kind() == SoftExtended::Kind::Finite) {
    p.mantissa = x.mantissa();
    p.exponent2 = x.exponent() - 63;
  }
#else
  p.negative = std::signbit(x);
  p.nan = std::isnan(x);
  p.infinite = std::isinf(x);
  if (!p.nan && !p.infinite && x != 0) {
    int e = 0;
    const long double f = std::frexp(std::fabs(x), &e);  // [0.5, 1)
    p.mantissa = static_cast<std::uint64_t>(std::ldexp(f, 64));
    p.exponent2 = e - 64;
  }
#endif
  return p;
}

}  // namespace ormic
