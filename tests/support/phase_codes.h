// SPDX-License-Identifier: GPL-3.0-or-later
// The phase codes of the two programs (positions in their phase lists).
#pragma once

namespace ormic {

inline constexpr int kGarnetCode = 1;   // vantor
inline constexpr int kSpinelCode = 1;   // brenmar
inline constexpr int kOpxCode = 2;
inline constexpr int kOlivineCode = 3;
inline constexpr int kCpxCode = 4;      // vantor

}  // namespace ormic
