// SPDX-License-Identifier: GPL-3.0-or-later
// The values of the ΔFMQ plot of one run: for each reported sample its
// pressure, the ΔFMQ that stands for it with its 1 sigma, and the ΔFMQ of
// every equilibrium the method reports. The new method is represented by the
// weighted mean, the old methods by equilibrium 1 (the only one they report).
#pragma once

#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "run/run_observer.h"
#include "report/sample_results.h"

namespace ormic {

struct PlotSample {
  std::string name;  // as read
  double pressure = 0;  // kbar
  // ΔFMQ of the weighted mean (new method) or of equilibrium 1 (old methods),
  // and the 1 sigma of that log fO2. NaN when the method gives no value (a
  // spinel without Fe3+ under the new method).
  double deltaFmq = 0;
  double sigma = 0;
  // ΔFMQ of equilibrium k at [k - 1]; NaN where the method reports none.
  std::array<double, kMaxReactions> equilibriumDeltaFmq{};
};

struct PlotData {
  const Assemblage* assemblage = nullptr;
  bool oldMethod = false;
  std::string reportPath;
  int equilibriumCount = 0;
  std::vector<PlotSample> samples;  // in the order of the sample file

  std::string_view method() const { return assemblage->MethodOf(oldMethod).name; }
  // Whether the point of a sample is a weighted mean (else equilibrium 1).
  bool showsMean() const { return assemblage->MethodOf(oldMethod).formsMean; }
};

inline PlotSample PlotSampleFrom(const SampleResults& r) {
  constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
  PlotSample s;
  s.name = r.sampleName;
  s.pressure = r.pressure;
  s.equilibriumDeltaFmq.fill(kNoValue);
  for (int k = 1; k <= r.equilibriumCount; ++k) {
    if (r.equilibrium(k).reported) s.equilibriumDeltaFmq[k - 1] = r.equilibrium(k).deltaFmq;
  }
  s.deltaFmq = kNoValue;
  s.sigma = kNoValue;
  if (r.meanFormed) {
    s.deltaFmq = r.meanDeltaFmq;
    s.sigma = r.meanSigma;
  } else if (!r.assemblage->MethodOf(r.oldMethod).formsMean && r.equilibrium(1).reported) {
    s.deltaFmq = r.equilibrium(1).deltaFmq;
    s.sigma = r.equilibrium(1).sigma;
  }
  return s;
}

// Collects the plot of the run it follows; a new run starts it afresh.
class PlotCollector : public SampleObserver {
 public:
  PlotCollector(const Assemblage& a, bool oldMethod) {
    data_.assemblage = &a;
    data_.oldMethod = oldMethod;
    data_.equilibriumCount = a.ReactionCount();
  }
  void OnRunStart(const std::string& reportPath) override {
    data_.reportPath = reportPath;
    data_.samples.clear();
    complete_ = false;
  }
  void OnSampleResults(const CalcState& st) override {
    data_.assemblage = st.assemblage;
    data_.oldMethod = st.useOldMethod;
    data_.equilibriumCount = st.EquilibriumCount();
    data_.samples.push_back(PlotSampleFrom(ExtractSampleResults(st)));
  }
  void OnRunEnd() override { complete_ = true; }

  // True once a run has ended well.
  bool complete() const { return complete_; }
  const PlotData& data() const { return data_; }
  PlotData TakeData() { return std::move(data_); }

 private:
  PlotData data_;
  bool complete_ = false;
};

}  // namespace ormic
