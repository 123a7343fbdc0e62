/*
 * Converts between doubles and decimal text: it parses a whole character range, formats fixed
 * decimals, writes the shortest round-trip form, and builds exact decimal expansions.
 * AppendShortest takes {fmt}'s shortest digits, builds both a scientific and a plain layout, and
 * keeps the shorter one. For integers written in full it calls ExactDecimalOf(double), which
 * formats with enough decimals to be exact and reads the result back through FromFixedText.
 */
#include "state/number_text.h"

#include <cmath>
#include <vector>

#define FMT_HEADER_ONLY
#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace ormic {

bool ParseDouble(const char* first, const char* last, double& value) {
  const auto r = fast_float::from_chars(first, last, value, fast_float::chars_format::general);
  // Fails unless every character is consumed, so trailing text such as "1.5x" is rejected.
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
  const std::string s = fmt::format("{}", value);
  bool negative = false;
  std::string digits;
  int exp10 = 0;  // value = 0.d1d2... * 10^exp10
  {
    std::size_t i = 0;
    if (s[i] == '-') {
      negative = true;
      ++i;
    }
    int intDigits = 0;
    bool point = false;
    for (; i < s.size() && s[i] != 'e'; ++i) {
      if (s[i] == '.') {
        point = true;
        continue;
      }
      if (!point) ++intDigits;
      digits.push_back(s[i]);
    }
    int e = 0;
    if (i < s.size()) e = std::stoi(s.substr(i + 1));
    // Leading zeros (0.00123) move the point.
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    // Example: "1.25e-3" gives digits "125", intDigits 1 and e -3, so exp10 is -2, meaning
    // 0.125×10^-2.
    exp10 = intDigits + e - static_cast<int>(lead);
    digits.erase(0, lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
  }
  if (negative) out.push_back('-');
  // With no significant digits the value is zero; a negative zero still gets its '-'.
  if (digits.empty()) {
    out.push_back('0');
    return;
  }
  const int n = static_cast<int>(digits.size());
  // Scientific: d[.ddd]e+XX with at least two exponent digits.
  const int sciExp = exp10 - 1;
  std::string sci;
  sci.push_back(digits[0]);
  if (n > 1) {
    sci.push_back('.');
    sci.append(digits, 1, std::string::npos);
  }
  sci.push_back('e');
  sci.push_back(sciExp < 0 ? '-' : '+');
  const int absExp = sciExp < 0 ? -sciExp : sciExp;
  if (absExp < 10) sci.push_back('0');
  sci += std::to_string(absExp);
  // Plain.
  std::string plain;
  // Example: 0.00125 has exp10 -2 and becomes "0.00125" (7 characters), which beats "1.25e-03" (8
  // characters).
  if (exp10 <= 0) {
    plain = "0.";
    plain.append(static_cast<std::size_t>(-exp10), '0');
    plain += digits;
  } else if (exp10 >= n) {
    // An integer written in full shows its exact digits, as std::to_chars
    // does (5120290663860367360, not 5120290663860367000).
    const ExactDecimal exact = ExactDecimalOf(value < 0 ? -value : value);
    plain = exact.digits;
    plain.append(static_cast<std::size_t>(exp10 - static_cast<int>(exact.digits.size())), '0');
  } else {
    plain = digits.substr(0, static_cast<std::size_t>(exp10));
    plain.push_back('.');
    plain.append(digits, static_cast<std::size_t>(exp10), std::string::npos);
  }
  // On a tie in length the plain form wins.
  out += plain.size() <= sci.size() ? plain : sci;
}

namespace {

// pointPos counts digits before the point once zeros are stripped. Example: "0012.500" gives
// digits "125" and pointPos 2, while "0.0012" gives "12" and pointPos -2.
ExactDecimal FromFixedText(const char* text, std::size_t len) {
  ExactDecimal out;
  int intDigits = 0;
  bool seenPoint = false;
  bool leading = true;
  int leadingZeros = 0;
  for (std::size_t i = 0; i < len; ++i) {
    const char c = text[i];
    if (c == '.') {
      seenPoint = true;
      continue;
    }
    if (!seenPoint) ++intDigits;
    if (leading && c == '0') {
      ++leadingZeros;
      continue;
    }
    leading = false;
    out.digits.push_back(c);
  }
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
  out.pointPos = intDigits - leadingZeros;
  // All-zero text gives empty digits and pointPos 0, the same as zero.
  if (out.digits.empty()) out.pointPos = 0;
  return out;
}

}  // namespace

ExactDecimal ExactDecimalOf(double value) {
  if (value == 0) return {};
  int e = 0;
  std::frexp(value, &e);
  // value = M * 2^(e - 53) with an integer M, so this many decimals render it
  // exactly.
  const int decimals = e < 53 ? 53 - e : 0;
  // The buffer is reused per thread and cleared on each call.
  thread_local fmt::memory_buffer buf;
  buf.clear();
  fmt::format_to(std::back_inserter(buf), "{:.{}f}", value, decimals);
  return FromFixedText(buf.data(), buf.size());
}

ExactDecimal ExactDecimalOf(std::uint64_t mantissa, int exponent2) {
  if (mantissa == 0) return {};
  // A big integer in base 10^9, least significant limb first.
  std::vector<std::uint32_t> limbs;
  for (std::uint64_t m = mantissa; m != 0; m /= 1000000000) {
    limbs.push_back(static_cast<std::uint32_t>(m % 1000000000));
  }
  auto multiply = [&limbs](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t v = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(v % 1000000000);
      carry = v / 1000000000;
    }
    while (carry != 0) {
      limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000));
      carry /= 1000000000;
    }
  };
  // mantissa * 2^e = mantissa * 5^-e / 10^-e for e < 0.
  int shift10 = 0;
  if (exponent2 >= 0) {
    // Doubles by at most 2^16 per step so that limb*factor+carry fits in 64 bits. Example:
    // exponent2 20 multiplies by 2^16 and then by 2^4.
    for (int i = 0; i < exponent2; i += 16) multiply(1u << (exponent2 - i < 16 ? exponent2 - i : 16));
  } else {
    for (int i = 0; i < -exponent2; i += 13) {
      std::uint32_t f = 1;
      // At most 13 fives per step, since 5^13 = 1220703125 still fits in uint32.
      for (int j = i; j < -exponent2 && j < i + 13; ++j) f *= 5;
      multiply(f);
    }
    shift10 = exponent2;
  }
  // Every limb below the top one is zero-padded to nine digits.
  std::string text = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    text.append(9 - part.size(), '0');
    text += part;
  }
  ExactDecimal out;
  // Example: mantissa 5 and exponent2 -1 give text "25" and pointPos 1, which is 2.5.
  out.pointPos = static_cast<int>(text.size()) + shift10;
  out.digits = text;
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

}  // namespace ormic
