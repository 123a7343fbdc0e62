// SPDX-License-Identifier: GPL-3.0-or-later
// The batch mode's progress line: its text, when it is shown, updated and
// erased (with a clock the test sets; no program is started).
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "shell/batch_progress.h"

namespace ormic {
namespace {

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

}  // namespace
}  // namespace ormic
