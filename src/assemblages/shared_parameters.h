// SPDX-License-Identifier: GPL-3.0-or-later
// Parameters that several assemblages give their models alike, and the
// joining of parameter lists into one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "state/assemblage.h"

namespace ormic {

using ParameterVariance = double (*)(double x, bool oldMethod);

// The six interaction energies of the orthopyroxene model (J/mol): fs-en,
// fs-mgts, fs-CaM2, en-mgts, en-CaM2, mgts-CaM2. Each assemblage gives its
// own W(fs-en) and the variances.
constexpr std::array<Parameter, 6> OpxParameters(int phase, double (*wFsEn)(const Conditions&),
                                                 ParameterVariance fsEnVariance,
                                                 ParameterVariance variance) {
  return {{
      {"W fs-en", phase, wFsEn, fsEnVariance},
      {"W fs-mgts", phase, [](const Conditions& c) { return 7000 - 150 * c.pressure; }, variance},
      {"W fs-CaM2", phase, [](const Conditions&) { return 24000.0; }, variance},
      {"W en-mgts", phase, [](const Conditions& c) { return 13000 - 150 * c.pressure; }, variance},
      {"W en-CaM2", phase, [](const Conditions& c) { return 32200 + 120 * c.pressure; }, variance},
      {"W mgts-CaM2", phase, [](const Conditions& c) { return 75000 - 940 * c.pressure; }, variance},
  }};
}

// W(fo-fa) of the olivine model, 7400 J/mol.
constexpr Parameter OlivineParameter(int phase, ParameterVariance variance) {
  return {"W fo-fa", phase, [](const Conditions&) { return 7400.0; }, variance};
}

// The lists one after the other, as one list.
template <std::size_t... kSizes>
constexpr auto JoinParameters(const std::array<Parameter, kSizes>&... lists) {
  std::array<Parameter, (kSizes + ...)> joined{};
  std::size_t at = 0;
  ((std::copy(lists.begin(), lists.end(), joined.begin() + static_cast<std::ptrdiff_t>(at)),
    at += kSizes),
   ...);
  return joined;
}

}  // namespace ormic
