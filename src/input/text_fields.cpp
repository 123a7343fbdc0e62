// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/text_fields.h"

namespace ormic {

namespace {

// Returns a view of s with leading and trailing separators removed, so it points into s and is
// only valid while s is. An input made only of separators gives an empty view.
std::string_view Stripped(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsSeparator(s[b])) ++b;
  while (e > b && IsSeparator(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

void StripLeading(std::string& text) {
  std::size_t b = 0;
  while (b < text.size() && IsSeparator(text[b])) ++b;
  text.erase(0, b);
}

void StripTrailing(std::string& text) {
  std::size_t e = text.size();
  while (e > 0 && IsSeparator(text[e - 1])) --e;
  text.resize(e);
}

void StripSeparators(std::string& text) {
  StripLeading(text);
  StripTrailing(text);
}

std::size_t FirstSeparator(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsSeparator(text[i])) return i;
  }
  return std::string_view::npos;
}

// Fields are stored from index 1. For example, " a,,b " with maxFields 1 gives count 1 and
// fields[1] "a"; "b" is still walked past but not stored.
void SplitFields(std::string_view text, Vec1<std::string, kMaxListSize>& fields,
                 int& count, int maxFields) {
  count = 0;
  std::string_view rest = Stripped(text);
  while (!rest.empty()) {
    const std::size_t sep = FirstSeparator(rest);
    const std::string_view field = rest.substr(0, sep);
    if (count < maxFields) {
      ++count;
      fields[count].assign(field);
    }
    if (sep == std::string_view::npos) break;
    // Taking the rest from the separator and stripping it skips a whole run such as ",," at once,
    // so no empty field is ever produced.
    rest = Stripped(rest.substr(sep));
  }
}

int FindName(std::string& name, const NameList& list, int limit) {
  StripSeparators(name);
  // Only entries 1..limit-1 are searched. A limit of 1 or less returns limit at once.
  for (int i = 1; i < limit; ++i) {
    if (name == Stripped(list[i])) return i;
  }
  return limit;
}

}  // namespace ormic
