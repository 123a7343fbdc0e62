// SPDX-License-Identifier: GPL-3.0-or-later
// Follows a run as the pipeline goes: told when the report is created, after
// each sample whose results are reported (not suppressed), after every sample
// (reported or not) with the progress of the run, and when the run has ended
// well. The results table and the plot collect what they need through it;
// progress displays follow the run and may stop it between two samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  virtual void OnSampleResults(const CalcState& /*st*/) {}
  // After every sample, once its report lines are written. Returning false
  // stops the run before the next sample: the pipeline then throws RunError
  // (Cancelled) and the report stays as far as it was written.
  virtual bool OnSampleDone(const RunProgress& /*progress*/) { return true; }
  virtual void OnRunEnd() {}
};

// Hands every event of a run to each of several observers, in the order
// they were added; the run goes on while every one of them says so.
class ObserverList final : public SampleObserver {
 public:
  void Add(SampleObserver* observer) {
    if (observer != nullptr) observers_.push_back(observer);
  }
  // Null without observers, the one itself, or this list.
  SampleObserver* Get() {
    if (observers_.empty()) return nullptr;
    if (observers_.size() == 1) return observers_.front();
    return this;
  }
  void OnRunStart(const std::string& reportPath) override {
    for (SampleObserver* o : observers_) o->OnRunStart(reportPath);
  }
  void OnSampleResults(const CalcState& st) override {
    for (SampleObserver* o : observers_) o->OnSampleResults(st);
  }
  bool OnSampleDone(const RunProgress& progress) override {
    bool goOn = true;
    for (SampleObserver* o : observers_) goOn = o->OnSampleDone(progress) && goOn;
    return goOn;
  }
  void OnRunEnd() override {
    for (SampleObserver* o : observers_) o->OnRunEnd();
  }

 private:
  std::vector<SampleObserver*> observers_;
};

}  // namespace ormic
