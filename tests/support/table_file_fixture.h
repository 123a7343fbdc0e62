// SPDX-License-Identifier: GPL-3.0-or-later
// A test fixture for the table readers: a fresh folder per test, files written
// into it, and the message of a failed read with the folder left out.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run/run_error.h"
#include "tables/table_reader.h"

namespace ormic::testing_support {

class TableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ormic-tables-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  // The message a failed read gives, with the path shortened to the name;
  // empty when it did not fail.
  std::string ErrorOf(const std::string& name, const std::string& bytes,
                      const TableOptions& options = {}) {
    const std::string path = Write(name, bytes);
    try {
      TableSampleText(path, options);
    } catch (const RunError& e) {
      EXPECT_EQ(e.path(), path);
      std::string text = DescribeRunError(e);
      return text.substr((dir_.string() + "/").size());
    }
    return "";
  }

  std::filesystem::path dir_;
};

}  // namespace ormic::testing_support
