// SPDX-License-Identifier: GPL-3.0-or-later
// The batch mode's progress line, --quiet, and the window started without a
// display.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "apps/run_program.h"
#include "shell/batch_progress.h"

namespace ormic {
namespace {

using testing_support::RunProgram;
using testing_support::ScratchDirTest;

TEST(ProgressLineText, ShowsSamplesRateAndTimeLeft) {
  struct Case {
    RunProgress progress;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {{1, 0, 0}, 0, "1 sample"},
      {{12345, 0, 0}, 2.0, "12,345 samples  6,173/s"},  // size unknown: no time left
      {{1000, 250, 1000}, 10.0, "1,000 samples  100/s  0:30 left (25%)"},
      {{2500000, 999, 1000}, 100.0, "2,500,000 samples  25,000/s  0:00 left (99%)"},
      {{10, 1, 1000}, 4.0, "10 samples  3/s  1:06:36 left (0%)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressLineText(c.progress, c.seconds), c.text) << c.text;
  }
}

// What a BatchProgress writes, with a clock the test sets.
struct Captured {
  std::FILE* file = std::tmpfile();
  double now = 0;
  ~Captured() { std::fclose(file); }
  std::string Text() {
    std::fflush(file);
    std::string s;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) s += static_cast<char>(c);
    return s;
  }
};

TEST(BatchProgress, ShowsOneLineAfterASecondAndErasesIt) {
  Captured out;
  {
    BatchProgress progress("vantor", out.file, true, [&out] { return out.now; });
    progress.OnRunStart("r_o.txt");
    out.now = 0.9;
    EXPECT_TRUE(progress.OnSampleDone({100, 10, 100}));
    EXPECT_EQ(out.Text(), "");  // a short run shows nothing

    out.now = 1.0;
    progress.OnSampleDone({200, 20, 100});
    out.now = 1.1;  // too soon for the next update
    progress.OnSampleDone({210, 21, 100});
    out.now = 1.3;
    progress.OnSampleDone({260, 26, 100});
    progress.OnRunEnd();
    EXPECT_EQ(out.Text(),
              "\rvantor: 200 samples  200/s  0:04 left (20%)\x1b[K"
              "\rvantor: 260 samples  200/s  0:04 left (26%)\x1b[K"
              "\r\x1b[K");
  }
  EXPECT_EQ(out.Text().size(), std::string("\rvantor: 200 samples  200/s  0:04 left (20%)\x1b[K"
                                           "\rvantor: 260 samples  200/s  0:04 left (26%)\x1b[K"
                                           "\r\x1b[K").size());  // erased once only
}

TEST(BatchProgress, ErasedWhenTheRunFailsAndSilentWhenDisabled) {
  Captured failed;
  {
    BatchProgress progress("brenmar", failed.file, true, [&failed] { return failed.now; });
    progress.OnRunStart("r_o.txt");
    failed.now = 5;
    progress.OnSampleDone({1, 1, 2});
    // The run throws: no OnRunEnd, the line goes with the observer.
  }
  const std::string text = failed.Text();
  EXPECT_EQ(text.substr(text.size() - 4), "\r\x1b[K");

  Captured quiet;
  {
    BatchProgress progress("vantor", quiet.file, false, [&quiet] { return quiet.now; });
    progress.OnRunStart("r_o.txt");
    quiet.now = 100;
    EXPECT_TRUE(progress.OnSampleDone({1, 1, 2}));
    progress.OnRunEnd();
  }
  EXPECT_EQ(quiet.Text(), "");
}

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
