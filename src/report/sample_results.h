// SPDX-License-Identifier: GPL-3.0-or-later
// What a method reports of one sample, taken from the calculation state after
// its results section: which equilibria and whether a weighted mean, with
// every value at full precision. The results table and the plot both read
// their values from here.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "state/calc_state.h"
#include "report/report.h"

namespace ormic {

struct EquilibriumResult {
  bool reported = false;  // the values below are meaningful only when set
  double logFO2 = 0;
  double sigma = 0;  // 1 sigma of log fO2
  double deltaFmq = 0;
};

struct SampleResults {
  const Assemblage* assemblage = nullptr;
  bool oldMethod = false;
  std::string_view method;  // the method's name
  std::string sampleName;   // as read
  double pressure = 0;      // kbar, as used
  double temperature = 0;   // deg C, as used (as read, or from the analyses)
  // P and T from the analyses: whether the run takes them from there, the
  // pairing, how the solve ended and the values the sample gives.
  bool ptOn = false;
  std::string ptPair;
  std::string_view ptStatus;
  int ptIterations = 0;
  double pressureGiven = 0;
  double temperatureGiven = 0;
  int equilibriumCount = 0;
  std::array<EquilibriumResult, kMaxReactions> equilibria;  // [k - 1] for equilibrium k
  double fmqLogFO2 = 0;
  // The weighted mean: only the new method forms one, and an invalid sample
  // (a spinel without Fe3+) has it no more than its equilibria.
  bool meanFormed = false;
  double meanLogFO2 = 0;
  double meanSigma = 0;
  double meanDeltaFmq = 0;
  double meanFit = 0;
  std::vector<std::string> warnings;  // as the report words them

  const EquilibriumResult& equilibrium(int k) const { return equilibria[k - 1]; }
};


inline SampleResults ExtractSampleResults(const CalcState& st) {
  SampleResults r;
  const Method& method = st.method();
  r.assemblage = st.assemblage;
  r.oldMethod = st.useOldMethod;
  r.method = method.name;
  r.sampleName = st.sample.name;
  r.pressure = st.sample.pressure;
  r.temperature = st.sample.enteredTemperature;
  r.equilibriumCount = st.EquilibriumCount();
  if (st.pt.on) {
    r.ptOn = true;
    r.ptPair = st.run.ptPair;
    r.ptStatus = st.sample.pt.status;
    r.ptIterations = st.sample.pt.iterations;
    r.pressureGiven = st.sample.pt.pressureGiven;
    r.temperatureGiven = st.sample.pt.temperatureGiven;
  }
  r.fmqLogFO2 = st.results.fmqLogFO2;

  const bool invalid = MethodInvalid(st);
  for (int k = 1; k <= r.equilibriumCount; ++k) {
    if (invalid || !method.reported[static_cast<std::size_t>(k - 1)]) continue;
    EquilibriumResult& e = r.equilibria[k - 1];
    e.reported = true;
    e.logFO2 = st.results.logFO2[k];
    e.sigma = std::sqrt(st.results.covLogFO2(k, k));
    e.deltaFmq = st.results.logFO2[k] - st.results.fmqLogFO2;
  }

  r.meanFormed = method.formsMean && !invalid;
  if (r.meanFormed) {
    r.meanLogFO2 = st.results.meanLogFO2;
    r.meanSigma = st.results.meanSigma;
    r.meanDeltaFmq = st.results.meanLogFO2 - st.results.fmqLogFO2;
    r.meanFit = st.results.meanFit;
  }

  for (int i = 0; i < st.sample.pt.lineCount; ++i) r.warnings.push_back(st.sample.pt.lines[i]);
  if (!st.sample.garnetWarning.empty()) r.warnings.push_back(st.sample.garnetWarning);
  if (invalid) r.warnings.emplace_back(method.invalidity.text);
  for (int i = 0; i < st.sample.warnings.count; ++i) r.warnings.push_back(st.sample.warnings.lines[i]);
  return r;
}

}  // namespace ormic
