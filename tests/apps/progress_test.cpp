// SPDX-License-Identifier: GPL-3.0-or-later
// --quiet, and the window started without a display (the progress line
// itself: progress_line_test.cpp).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "apps/run_program.h"

namespace ormic {
namespace {

using testing_support::RunProgram;
using testing_support::ScratchDirTest;

class QuietOptionTest : public ScratchDirTest {};

TEST_F(QuietOptionTest, AcceptedAndDocumented) {
  testing_support::WriteFile(dir_ / "a.txt", testing_support::kGarnetSample);
  const auto run = RunProgram("vantor", "--batch --quiet a.txt", dir_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");  // not a terminal: never a progress line
  EXPECT_NE(RunProgram("vantor", "--help", dir_).out.find("--quiet"), std::string::npos);
}

#ifdef ORMIC_WITH_GUI
// Without a display the window names the cause and the batch mode in one
// line and exits with 1 instead of aborting.
TEST_F(QuietOptionTest, WindowWithoutDisplaySaysWhyInOneLine) {
  for (const std::string program : {"vantor", "brenmar"}) {
    const std::string errFile = (dir_ / "err").string();
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                            std::string(ORMIC_BIN_DIR) + "/" + program + "' 2>'" + errFile + "'";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << program << " " << raw;
    EXPECT_EQ(testing_support::ReadFile(errFile),
              program + ": cannot open the window: no display (DISPLAY is not set); to run "
                        "sample files without one, use '" + program + " --batch FILE...'\n");
  }
}
#endif

}  // namespace
}  // namespace ormic
