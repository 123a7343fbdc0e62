// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/sample_results.h"

#include <cmath>
#include <limits>

#include "numeric/number_text.h"

namespace ormic {

namespace {

// "garnet", "garnet or olivine", "garnet, orthopyroxene or olivine".
std::string Alternatives(const std::vector<std::string_view>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Puts a separator before every word but the first: " or " before the last and ", " before the
    // rest, so ["garnet", "orthopyroxene", "olivine"] gives "garnet, orthopyroxene or olivine"; a
    // single word gets none, and no words give an empty string.
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace

std::string WithheldReason(const CalcState& st) {
  const Assemblage& a = *st.assemblage;
  std::string reason;
  // A P-T solve with nothing to fall back on is reported first; because of the else, the SiO2
  // reason is then not given, even when the report also suppressed the sample.
  if (st.sample.pt.nothingToFallBackOn) {
    reason = "P and T from the analyses: " + st.sample.pt.status + ", and no P or T given";
  } else if (st.sample.suppressResults) {
    if (const Phase* phase = a.PhaseOf(st.sample.withheldBy)) {
      reason = phase->mineral;
      reason += " SiO2 ";
      // Each bound counts only when finite. With both, the text names the range ("garnet SiO2
      // outside 20-45 wt %"); with one, "below" or "above" that one.
      const bool below = std::isfinite(phase->withholdSiO2Below);
      const bool above = std::isfinite(phase->withholdSiO2Above);
      if (below && above) {
        reason += "outside ";
        AppendShortest(reason, phase->withholdSiO2Below);
        reason += "-";
        AppendShortest(reason, phase->withholdSiO2Above);
      } else {
        reason += below ? "below " : "above ";
        AppendShortest(reason, below ? phase->withholdSiO2Below : phase->withholdSiO2Above);
      }
      reason += " wt %";
    } else {
      // Used when withheldBy names no phase of the assemblage.
      reason = "withheld by the report";
    }
  }
  std::vector<std::string_view> missing;
  // Phase codes run from 1 to storedPhases, and storedGiven is indexed by code, so its entry 0 is
  // not read. The missing-phase text is added after any reason above, joined by "; ", so one
  // sample can carry both.
  for (int code = 1; code <= a.storedPhases; ++code) {
    if (!st.storedGiven[static_cast<std::size_t>(code)]) missing.push_back(a.PhaseOf(code)->mineral);
  }
  if (!missing.empty()) {
    if (!reason.empty()) reason += "; ";
    reason += "no " + Alternatives(missing) + " analysis in this sample or before it";
  }
  return reason;
}

std::string_view WarningSentence(std::string_view line) {
  constexpr std::string_view kPrefix = "* warning: ";
  // Only the exact lowercase prefix is removed; any other line comes back whole. The result is a
  // view into the caller's text, so it is valid only as long as that text is.
  if (line.substr(0, kPrefix.size()) == kPrefix) line.remove_prefix(kPrefix.size());
  return line;
}

SampleResults ExtractSampleResults(const CalcState& st) {
  SampleResults r;
  const Method& method = st.method();
  r.assemblage = st.assemblage;
  r.oldMethod = st.useOldMethod;
  r.method = method.name;
  r.methodKey = method.key;
  r.sampleName = st.sample.name;
  r.pressure = st.sample.pressure;
  r.temperature = st.sample.enteredTemperature;
  r.equilibriumCount = st.EquilibriumCount();
  // Set before the results so that r.Withheld() below already sees it.
  r.withheld = WithheldReason(st);
  if (st.pt.on) {
    r.ptOn = true;
    r.ptPair = st.run.ptPair;
    r.ptStatus = st.sample.pt.status;
    r.ptIterations = st.sample.pt.iterations;
    // NaN marks a P or T that the sample did not give. When the solve had nothing to fall back on,
    // it also replaces the pressure and temperature set just above.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    r.pressureGiven = st.sample.pt.pressureLacking ? kNone : st.sample.pt.pressureGiven;
    r.temperatureGiven = st.sample.pt.temperatureLacking ? kNone : st.sample.pt.temperatureGiven;
    if (st.sample.pt.nothingToFallBackOn) {
      r.pressure = kNone;
      r.temperature = kNone;
    }
  }

  // An invalid method leaves every equilibrium and the mean unreported, but the FMQ value is still
  // reported. Its warning is added further down, and only when the sample is not withheld.
  const bool invalid = MethodInvalid(st);
  if (!r.Withheld()) {
    r.fmqReported = true;
    r.fmqLogFO2 = st.results.fmqLogFO2;
    for (int k = 1; k <= r.equilibriumCount; ++k) {
      // method.reported is 0-based, while the results arrays are indexed by equilibrium k from 1.
      // Sigma is the square root of the k-th diagonal term of the log fO2 covariance.
      if (invalid || !method.reported[static_cast<std::size_t>(k - 1)]) continue;
      EquilibriumResult& e = r.equilibria[k - 1];
      e.reported = true;
      e.logFO2 = st.results.logFO2[k];
      e.sigma = std::sqrt(st.results.covLogFO2(k, k));
      e.deltaFmq = st.results.logFO2[k] - st.results.fmqLogFO2;
    }
    // Stays false for a withheld sample, so the mean block below is skipped for it.
    r.meanFormed = method.formsMean && !invalid;
  }
  if (r.meanFormed) {
    r.meanLogFO2 = st.results.meanLogFO2;
    r.meanSigma = st.results.meanSigma;
    r.meanDeltaFmq = st.results.meanLogFO2 - st.results.fmqLogFO2;
    r.meanFit = st.results.meanFit;
    r.fitLimit = method.fitLimit;
  }

  if (st.uncertainty.On()) {
    r.uncertaintyOn = true;
    r.monteCarloOn = st.uncertainty.monteCarlo > 0;
    const Results& res = st.results;
    r.temperatureSigma = res.withPt.sigmaT;
    r.pressureSigma = res.withPt.sigmaP;
    for (int k = 1; k <= r.equilibriumCount; ++k) r.sigmaPt[static_cast<std::size_t>(k - 1)] = res.withPt.sigma[k];
    r.meanSigmaPt = res.withPt.meanSigma;
    r.meanFitPt = res.withPt.meanFit;
    r.meanDeltaFmqSigmaPt = res.withPt.dfmqSigma;
    r.mcDraws = res.monteCarlo.draws;
    // With zero draws the failed share is 0, not a division by zero.
    r.mcFailedShare = res.monteCarlo.draws > 0
                          ? static_cast<double>(res.monteCarlo.failed) / res.monteCarlo.draws
                          : 0;
    r.mcLogFO2 = res.monteCarlo.logFO2;
    r.mcDeltaFmq = res.monteCarlo.dfmq;
    r.mcNote = res.monteCarlo.note;
  }

  // Warnings go in a fixed order: P-T lines, then the garnet warning, then the method's
  // invalidity, then the sample's own warnings.
  for (int i = 0; i < st.sample.pt.lineCount; ++i) {
    r.warnings.emplace_back(WarningSentence(st.sample.pt.lines[i]));
  }
  if (!st.sample.garnetWarning.empty()) {
    r.warnings.emplace_back(WarningSentence(st.sample.garnetWarning));
  }
  if (invalid && !r.Withheld()) r.warnings.emplace_back(WarningSentence(method.invalidity.text));
  for (int i = 0; i < st.sample.warnings.count; ++i) {
    r.warnings.emplace_back(WarningSentence(st.sample.warnings.lines[i]));
  }
  return r;
}

}  // namespace ormic
