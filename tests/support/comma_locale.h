// SPDX-License-Identifier: GPL-3.0-or-later
// A fixture that switches the number locale to one with a decimal comma, as
// the window's toolkit does when it adopts the user's locale. Tests that use
// it skip where no such locale is installed (the test build makes one from
// the system's locale sources where it can, see tests/CMakeLists.txt).
#pragma once

#include <gtest/gtest.h>

#include <clocale>

namespace ormic::testing_support {

class CommaLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                             "nl_NL.UTF-8", "de_DE", "fr_FR"}) {
      if (std::setlocale(LC_NUMERIC, name) != nullptr) return;
    }
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

}  // namespace ormic::testing_support
