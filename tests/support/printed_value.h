// SPDX-License-Identifier: GPL-3.0-or-later
// Comparison of a computed double with a value as it is printed in a worked
// example: the value matches when it lies within half a unit of the last
// printed digit ("-0.6694" accepts -0.66945 .. -0.66935).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>

namespace ormic::testing_support {

// Half a unit of the last digit of a printed decimal value.
inline double HalfUnitOfLastDigit(std::string_view printed) {
  const auto dot = printed.find('.');
  const int decimals =
      dot == std::string_view::npos ? 0 : static_cast<int>(printed.size() - dot - 1);
  return 0.5 * std::pow(10.0, -decimals);
}

inline ::testing::AssertionResult MatchesPrinted(double got, std::string_view printed) {
  const double expected = std::stod(std::string(printed));
  const double tolerance = HalfUnitOfLastDigit(printed);
  // A hair of slack so that a value exactly half a unit away is not lost to
  // the binary representation of the printed value.
  if (std::fabs(got - expected) <= tolerance * (1 + 1e-9)) return ::testing::AssertionSuccess();
  std::ostringstream text;
  text << std::setprecision(10) << "got " << got << ", expected " << printed << " (+/- "
       << tolerance << ")";
  return ::testing::AssertionFailure() << text.str();
}

}  // namespace ormic::testing_support
