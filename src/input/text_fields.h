// SPDX-License-Identifier: GPL-3.0-or-later
// Separators, field splitting and name lookup. The separators are TAB, blank
// and comma, nothing else.
#pragma once

#include <string>
#include <string_view>

#include "state/calc_state.h"

namespace ormic {

inline bool IsSeparator(char c) { return c == '\t' || c == ' ' || c == ','; }

void StripLeading(std::string& text);
void StripTrailing(std::string& text);
void StripSeparators(std::string& text);

// Position of the first separator, or npos.
std::size_t FirstSeparator(std::string_view text);

// Splits the text into the runs of non-separator characters. At most
// `maxFields` are stored (positions 1..count); further fields are ignored.
void SplitFields(std::string_view text, Vec1<std::string, kMaxListSize>& fields,
                 int& count, int maxFields);

// Strips the name (the caller's variable changes) and returns its 1-based
// position among entries 1..limit-1 of the list (compared with their
// separators stripped), or `limit` when none of them is equal.
int FindName(std::string& name, const NameList& list, int limit);

}  // namespace ormic
