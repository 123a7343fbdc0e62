// SPDX-License-Identifier: GPL-3.0-or-later
// Follows a run as the pipeline goes: told when the report is created, of
// each warning about the run as a whole (rows of a table that were not read,
// a file that seems to be another program's), after each sample with its
// results (or the reason they are withheld), after every sample with the
// progress of the run, and when the run has ended well. The results table
// and the plot collect what they need through it; progress displays follow
// the run and may stop it between two samples.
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
  // A warning about the run as a whole, for the user (without the program's
  // or the file's name): after OnRunStart, about the input, and once the
  // samples are done, about what they named.
  virtual void OnRunWarning(const std::string& /*text*/) {}
  // After every sample, once its results section is written or withheld
  // (ExtractSampleResults tells which, and why).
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
  void OnRunWarning(const std::string& text) override {
    for (SampleObserver* o : observers_) o->OnRunWarning(text);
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

// Keeps the warnings of the runs it follows, for a shell that shows them
// when the run has ended.
class RunWarnings final : public SampleObserver {
 public:
  void OnRunWarning(const std::string& text) override { texts_.push_back(text); }
  const std::vector<std::string>& texts() const { return texts_; }
  void Clear() { texts_.clear(); }

 private:
  std::vector<std::string> texts_;
};

}  // namespace ormic
