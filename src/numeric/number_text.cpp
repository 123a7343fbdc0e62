#include "numeric/number_text.h"

#include <cmath>
#include <vector>

#define FMT_HEADER_ONLY
#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace ormic {

bool ParseDouble(const char* first, const char* last, double& value) {
  const auto r = fast_float::from_chars(first, last, value, fast_float::chars_format::general);
  return r.ec == std::errc() && r.ptr == last;
}

std::string FixedText(double value, int decimals) {
  return fmt::format("{:.{}f}", value, decimals);
}

void AppendShortest(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // {fmt} gives the shortest round-trip digits (in its own choice of plain or
  // scientific form); read digits and exponent back and lay them out here.
  // Everything stays in buffers on the stack: a results row writes dozens.
  char s[48];
  const char* const end = fmt::format_to_n(s, sizeof s, "{}", value).out;
  const char* p = s;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[32];
  int n = 0;
  int intDigits = 0;
  bool point = false;
  for (; p != end && *p != 'e'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (!point) ++intDigits;
    digits[n++] = *p;
  }
  int e = 0;
  if (p != end) {
    ++p;
    const bool negativeExp = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    for (; p != end; ++p) e = e * 10 + (*p - '0');
    if (negativeExp) e = -e;
  }
  // Leading zeros (0.00123) move the point; trailing ones go.
  int lead = 0;
  while (lead < n && digits[lead] == '0') ++lead;
  const int exp10 = intDigits + e - lead;  // value = 0.d1d2... * 10^exp10
  const char* d = digits + lead;
  n -= lead;
  while (n > 0 && d[n - 1] == '0') --n;
  if (negative) out.push_back('-');
  if (n == 0) {
    out.push_back('0');
    return;
  }
  // Scientific: d[.ddd]e+XX with at least two exponent digits.
  const int sciExp = exp10 - 1;
  const int absExp = sciExp < 0 ? -sciExp : sciExp;
  const int expDigits = absExp >= 100 ? 3 : 2;
  const int sciLen = 1 + (n > 1 ? n : 0) + 2 + expDigits;
  // Plain: as long as it is not longer.
  const int plainLen = exp10 <= 0 ? 2 - exp10 + n : (exp10 >= n ? exp10 : n + 1);
  char text[48];
  int len = 0;
  if (plainLen > sciLen) {
    text[len++] = d[0];
    if (n > 1) {
      text[len++] = '.';
      for (int i = 1; i < n; ++i) text[len++] = d[i];
    }
    text[len++] = 'e';
    text[len++] = sciExp < 0 ? '-' : '+';
    if (expDigits == 3) text[len++] = static_cast<char>('0' + absExp / 100);
    text[len++] = static_cast<char>('0' + absExp / 10 % 10);
    text[len++] = static_cast<char>('0' + absExp % 10);
    out.append(text, static_cast<std::size_t>(len));
    return;
  }
  if (exp10 <= 0) {
    // Not longer than the scientific form, so short.
    text[len++] = '0';
    text[len++] = '.';
    for (int i = 0; i < -exp10; ++i) text[len++] = '0';
    for (int i = 0; i < n; ++i) text[len++] = d[i];
  } else if (exp10 >= n) {
    // An integer written in full shows its exact digits, as std::to_chars
    // does (5120290663860367360, not 5120290663860367000).
    const ExactDecimal exact = ExactDecimalOf(value < 0 ? -value : value);
    out += exact.digits;
    out.append(static_cast<std::size_t>(exp10 - static_cast<int>(exact.digits.size())), '0');
    return;
  } else {
    for (int i = 0; i < exp10; ++i) text[len++] = d[i];
    text[len++] = '.';
    for (int i = exp10; i < n; ++i) text[len++] = d[i];
  }
  out.append(text, static_cast<std::size_t>(len));
}

ExactDecimal ExactDecimalOf(double value) {
  if (value == 0) return {};
  // value = m * 2^e with an integer m of at most 53 bits.
  const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return ExactDecimalOf(frac, -1074);
  return ExactDecimalOf(frac | (std::uint64_t{1} << 52), biased - 1075);
}

ExactDecimal ExactDecimalOf(std::uint64_t mantissa, int exponent2) {
  if (mantissa == 0) return {};
  // The odd part only: the factors of two move into the exponent.
  const int zeros = __builtin_ctzll(mantissa);
  mantissa >>= zeros;
  exponent2 += zeros;
  // A big integer in base 10^9, least significant limb first.
  constexpr std::uint32_t kBase = 1000000000;
  thread_local std::vector<std::uint32_t> limbs;
  limbs.clear();
  for (std::uint64_t m = mantissa; m != 0; m /= kBase) {
    limbs.push_back(static_cast<std::uint32_t>(m % kBase));
  }
  auto multiply = [](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t v = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(v % kBase);
      carry = v / kBase;
    }
    while (carry != 0) {
      limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  };
  // mantissa * 2^e = mantissa * 5^-e / 10^-e for e < 0.
  int shift10 = 0;
  if (exponent2 >= 0) {
    for (int i = 0; i < exponent2; i += 16) multiply(1u << (exponent2 - i < 16 ? exponent2 - i : 16));
  } else {
    for (int i = 0; i < -exponent2; i += 13) {
      std::uint32_t f = 1;
      for (int j = i; j < -exponent2 && j < i + 13; ++j) f *= 5;
      multiply(f);
    }
    shift10 = exponent2;
  }
  // The limbs as digits: the top one without leading zeros, the others with
  // nine digits each.
  ExactDecimal out;
  out.digits.reserve(limbs.size() * 9);
  char top[10];
  int n = 0;
  for (std::uint32_t v = limbs.back(); v != 0; v /= 10) top[n++] = static_cast<char>('0' + v % 10);
  while (n > 0) out.digits.push_back(top[--n]);
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    char nine[9];
    std::uint32_t v = limbs[i];
    for (int k = 8; k >= 0; --k) {
      nine[k] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    out.digits.append(nine, 9);
  }
  out.pointPos = static_cast<int>(out.digits.size()) + shift10;
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

}  // namespace ormic
