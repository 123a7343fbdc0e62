// SPDX-License-Identifier: GPL-3.0-or-later
// Follows a run as the pipeline goes: told when the report is created, after
// each sample whose results are reported (not suppressed), and when the run
// has ended well. The results table and the plot collect what they need
// through it.
#pragma once

#include <string>

#include "state/calc_state.h"

namespace ormic {

class SampleObserver {
 public:
  virtual ~SampleObserver() = default;
  virtual void OnRunStart(const std::string& /*reportPath*/) {}
  virtual void OnSampleResults(const CalcState& st) = 0;
  virtual void OnRunEnd() {}
};

}  // namespace ormic
