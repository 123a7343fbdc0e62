// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/number_format.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "numeric/number_text.h"

namespace ormic {

namespace {

DecimalDigits FromExact(ExactDecimal x) {
  DecimalDigits out;
  out.digits = std::move(x.digits);
  out.pointPos = x.pointPos;
  return out;
}

// Rounds an exact expansion to `maxDigits` significant digits, ties to even;
// zeros left at the end by a carry are dropped.
void RoundToSignificant(DecimalDigits& x, int maxDigits) {
  std::string& d = x.digits;
  if (static_cast<int>(d.size()) <= maxDigits) return;
  const char next = d[static_cast<std::size_t>(maxDigits)];
  const bool moreAfterNext = static_cast<int>(d.size()) > maxDigits + 1;
  d.resize(static_cast<std::size_t>(maxDigits));
  const bool lastOdd = ((d.back() - '0') & 1) != 0;
  const bool up = next > '5' || (next == '5' && (moreAfterNext || lastOdd));
  if (!up) return;
  int i = maxDigits - 1;
  while (i >= 0 && d[static_cast<std::size_t>(i)] == '9') {
    d[static_cast<std::size_t>(i)] = '0';
    --i;
  }
  if (i < 0) {
    d.insert(d.begin(), '1');
    ++x.pointPos;
  } else {
    ++d[static_cast<std::size_t>(i)];
  }
  while (!d.empty() && d.back() == '0') d.pop_back();
}

// Writes the digits of an integer number of units of 10^-decimals.
void AppendUnits(std::string& body, std::string units, int decimals) {
  if (static_cast<int>(units.size()) < decimals + 1) {
    units.insert(0, static_cast<std::size_t>(decimals + 1) - units.size(), '0');
  }
  const std::size_t intLen = units.size() - static_cast<std::size_t>(decimals);
  body.append(units, 0, intLen);
  if (decimals > 0) {
    body.push_back('.');
    body.append(units, intLen, std::string::npos);
  }
}

// Applies the rounding rule at `decimals` to a digit string and returns the
// number of units of 10^-decimals as decimal digits.
std::string RoundDigits(const DecimalDigits& x, int decimals) {
  const std::string& d = x.digits;
  const int n = static_cast<int>(d.size());
  const int keep = x.pointPos + decimals;
  if (keep < 0 || n == 0) return "0";
  if (keep >= n) {
    std::string units = d;
    units.append(static_cast<std::size_t>(keep - n), '0');
    return units;
  }
  std::string units = d.substr(0, static_cast<std::size_t>(keep));
  const char first = d[static_cast<std::size_t>(keep)];
  bool up = first >= '5';
  if (first == '4') {
    const int tailLen = n - keep - 1;
    if (tailLen >= 3) {
      const char* tail = d.data() + keep + 1;
      bool nines = true;
      for (int i = 0; i < tailLen - 2; ++i) nines = nines && tail[i] == '9';
      const char secondLast = tail[tailLen - 2];
      up = nines && (secondLast == '8' || secondLast == '9');
    }
  }
  if (up) {
    int i = static_cast<int>(units.size()) - 1;
    while (i >= 0 && units[static_cast<std::size_t>(i)] == '9') {
      units[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      units.insert(units.begin(), '1');
    } else {
      ++units[static_cast<std::size_t>(i)];
    }
  }
  if (units.empty()) units = "0";
  return units;
}

void AppendPadded(std::string& out, const char* text, std::size_t len, int width) {
  const std::size_t pad = static_cast<int>(len) < width ? static_cast<std::size_t>(width) - len : 0;
  // A field of a report line: laid out on the stack and appended at once.
  char field[64];
  if (pad + len <= sizeof field) {
    for (std::size_t i = 0; i < pad; ++i) field[i] = ' ';
    for (std::size_t i = 0; i < len; ++i) field[pad + i] = text[i];
    out.append(field, pad + len);
    return;
  }
  out.append(pad, ' ');
  out.append(text, len);
}

void AppendRounded(std::string& out, const DecimalDigits& x, bool negative, int width,
                   int decimals) {
  std::string text;
  if (negative) text.push_back('-');
  AppendUnits(text, RoundDigits(x, decimals), decimals);
  AppendPadded(out, text.data(), text.size(), width);
}

constexpr double kPow10[] = {1.0, 10.0, 100.0, 1000.0};

}  // namespace

std::size_t WriteFixedFast(char* out, double value, int width, int decimals) {
  using T = double;
  if (!(decimals >= 0 && decimals <= 3)) return 0;
  const bool negative = std::signbit(value);
  const T a = negative ? -value : value;
  // Away from a rounding boundary the digit-string rule gives the ordinary
  // rounding of the exact value. The margin of 0.01 covers the
  // 4-followed-by-nines rule (which needs a dropped part of at least 0.498)
  // and the error of the scaled product. (NaN and infinities fail the test of
  // size.)
  if (!(a < T(1e9))) return 0;
  const T scaled = a * static_cast<T>(kPow10[decimals]);
  const T whole = std::floor(scaled);
  const T frac = scaled - whole;
  if (frac > T(0.49) && frac < T(0.51)) return 0;
  // Below 1e12: in 32-bit words, cheaper where a 64-bit division is a real
  // one (WebAssembly).
  std::uint64_t units = static_cast<std::uint64_t>(whole);
  if (frac >= T(0.51)) ++units;
  char digits[16];
  int nd = 0;
  if (units > 0xFFFFFFFFu) {
    auto low = static_cast<std::uint32_t>(units % 1000000000u);
    auto high = static_cast<std::uint32_t>(units / 1000000000u);
    for (int i = 0; i < 9; ++i) {
      digits[nd++] = static_cast<char>('0' + low % 10);
      low /= 10;
    }
    units = high;
  }
  auto small = static_cast<std::uint32_t>(units);
  do {
    digits[nd++] = static_cast<char>('0' + small % 10);
    small /= 10;
  } while (small != 0);
  while (nd < decimals + 1) digits[nd++] = '0';
  const int len = nd + (negative ? 1 : 0) + (decimals > 0 ? 1 : 0);
  const int pad = len < width ? width - len : 0;
  char* p = out;
  for (int i = 0; i < pad; ++i) *p++ = ' ';
  if (negative) *p++ = '-';
  for (int i = nd - 1; i >= 0; --i) {
    if (i == decimals - 1) *p++ = '.';
    *p++ = digits[i];
  }
  return static_cast<std::size_t>(p - out);
}

namespace {

void AppendFixedDouble(std::string& out, double value, int width, int decimals) {
  using T = double;
  if (std::isnan(value)) {
    AppendPadded(out, "Nan", 3, width);
    return;
  }
  if (std::isinf(value)) {
    AppendPadded(out, value > 0 ? "+Inf" : "-Inf", 4, width);
    return;
  }
  char field[FixedFastRoom(48)];
  if (width <= 48) {
    const std::size_t n = WriteFixedFast(field, value, width, decimals);
    if (n != 0) {
      out.append(field, n);
      return;
    }
  }
  const bool negative = std::signbit(value);
  const T a = negative ? -value : value;
  DecimalDigits x = FromExact(ExactDecimalOf(a));
  RoundToSignificant(x, 17);
  AppendRounded(out, x, negative, width, decimals);
}

}  // namespace

DecimalDigits ExpandDigits(double value) {
  DecimalDigits x = FromExact(ExactDecimalOf(std::fabs(value)));
  RoundToSignificant(x, 17);
  return x;
}

DecimalDigits ExpandDigitsExtended(Extended value) {
  const ExtendedParts p = Decompose(value);
  DecimalDigits x = FromExact(ExactDecimalOf(p.mantissa, p.exponent2));
  RoundToSignificant(x, 21);
  return x;
}

void AppendFixed(std::string& out, double value, int width, int decimals) {
  AppendFixedDouble(out, value, width, decimals);
}

// Extended values take the digit-string way only: the report writes one per
// sample.
void AppendFixedExtended(std::string& out, Extended value, int width, int decimals) {
  const ExtendedParts p = Decompose(value);
  if (p.nan) {
    AppendPadded(out, "Nan", 3, width);
    return;
  }
  if (p.infinite) {
    AppendPadded(out, p.negative ? "-Inf" : "+Inf", 4, width);
    return;
  }
  DecimalDigits x = FromExact(ExactDecimalOf(p.mantissa, p.exponent2));
  RoundToSignificant(x, 21);
  AppendRounded(out, x, p.negative, width, decimals);
}

std::string FormatFixed(double value, int width, int decimals) {
  std::string s;
  AppendFixed(s, value, width, decimals);
  return s;
}

std::string FormatFixedExtended(Extended value, int width, int decimals) {
  std::string s;
  AppendFixedExtended(s, value, width, decimals);
  return s;
}

}  // namespace ormic
