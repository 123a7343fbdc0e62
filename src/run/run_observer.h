// SPDX-License-Identifier: GPL-3.0-or-later
// Follows a run as the pipeline goes: told when the report is created, after
// each sample whose results are reported (not suppressed), after every sample
// (reported or not) with the progress of the run, and when the run has ended
// well. The results table and the plot collect what they need through it;
// progress displays follow the run and may stop it between two samples.
#pragma once

#include <cstdint>
#include <string>

#include "state/calc_state.h"

namespace ormic {

// How far a run has come after a sample.
struct RunProgress {
  std::int64_t samples = 0;     // samples done, reported or not
  std::uint64_t bytesRead = 0;  // of the sample file
  std::uint64_t fileBytes = 0;  // size of the sample file; 0 when unknown
};

class SampleObserver {
 public:
  virtual ~SampleObserver() = default;
  virtual void OnRunStart(const std::string& /*reportPath*/) {}
  virtual void OnSampleResults(const CalcState& st) = 0;
  // After every sample, once its report lines are written. Returning false
  // stops the run before the next sample: the pipeline then throws RunError
  // (Cancelled) and the report stays as far as it was written.
  virtual bool OnSampleDone(const RunProgress& /*progress*/) { return true; }
  virtual void OnRunEnd() {}
};

}  // namespace ormic
