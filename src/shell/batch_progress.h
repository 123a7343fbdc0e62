// SPDX-License-Identifier: GPL-3.0-or-later
// The batch mode's progress line: on a terminal, once a run has lasted about
// a second, one line that is rewritten in place with the samples done, the
// rate and the time left (from the share of the sample file read), and erased
// when the run ends, well or not.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "run/run_observer.h"

namespace ormic {

// "12,345 samples  4,321/s  0:17 left (37%)"; the time left is left out
// until something of the file has been read or when its size is unknown.
std::string ProgressLineText(const RunProgress& progress, double seconds);

class BatchProgress final : public SampleObserver {
 public:
  // Seconds on a steady clock; tests pass their own.
  using Clock = std::function<double()>;

  // Writes to `to` only when `enabled` (standard error is a terminal and
  // --quiet was not given).
  BatchProgress(std::string_view program, std::FILE* to, bool enabled, Clock clock = {});
  ~BatchProgress() override;  // erases a line still shown
  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  void OnRunStart(const std::string& reportPath) override;
  void OnSampleResults(const CalcState& /*st*/) override {}
  bool OnSampleDone(const RunProgress& progress) override;
  void OnRunEnd() override { Erase(); }

  // Clears the line, if one is shown.
  void Erase();

 private:
  static constexpr double kFirstAfter = 1.0;  // seconds before the line shows
  static constexpr double kEvery = 0.25;      // seconds between updates

  std::string program_;
  std::FILE* to_;
  bool enabled_;
  Clock clock_;
  double start_ = 0;
  double next_ = 0;
  bool shown_ = false;
};

// Whether the progress line may be shown on `stream`: a terminal only.
bool IsTerminal(std::FILE* stream);

}  // namespace ormic
