// SPDX-License-Identifier: GPL-3.0-or-later
// Running the built programs from a test, in a scratch directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ormic::testing_support {

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program of the build in `dir` with the arguments (already quoted for
// the shell).
inline ProgramResult RunProgram(const std::string& program, const std::string& args,
                                const std::filesystem::path& dir) {
  const std::filesystem::path errFile = dir / ".stderr";
  const std::string cmd = "cd '" + dir.string() + "' && '" + std::string(ORMIC_BIN_DIR) + "/" +
                          program + "' " + args + " 2>'" + errFile.string() + "'";
  ProgramResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = ReadFile(errFile);
  std::filesystem::remove(errFile);
  return r;
}

// A fresh scratch directory per test, removed afterwards.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ormic-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

// One garnet-peridotite sample: header, sample A1 at 40 kbar and 1200 deg C.
inline const char* const kGarnetSample =
    "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n"
    "A1\n"
    "40 1200\n"
    "41.5 0.3 22.0 2.5 0.8 7.5 0.35 20.5 5.0 0.05 0 g\n"
    "55.0 0.1 4.0 0.5 0.4 5.6 0.13 33.0 0.8 0.1 0 opx\n"
    "40.8 0 0 0 0.001 8.9 0.13 49.5 0.1 0 0 ol\n"
    "*\n";

}  // namespace ormic::testing_support
