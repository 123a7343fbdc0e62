// SPDX-License-Identifier: GPL-3.0-or-later
// What a method reports of one sample, taken from the calculation state after
// its results section: which equilibria and whether a weighted mean, with
// every value at full precision, or why its results are withheld. The
// results table and the plot both read their values from here.
#pragma once

#include <array>
#include <cmath>
#include <limits>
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
  std::string_view method;     // the method's name
  std::string_view methodKey;  // "2016"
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
  // Why the sample has no results, or empty: the report withholds them (a
  // line's SiO2 outside its phase's bounds), or a phase its calculation uses
  // was given by no line of this sample or of any before it in the state
  // (numbers from the zeros a state starts with).
  std::string withheld;
  int equilibriumCount = 0;
  std::array<EquilibriumResult, kMaxReactions> equilibria;  // [k - 1] for equilibrium k
  bool fmqReported = false;
  double fmqLogFO2 = 0;
  // The weighted mean: only the new method forms one, and an invalid sample
  // (a spinel without Fe3+) has it no more than its equilibria.
  bool meanFormed = false;
  double meanLogFO2 = 0;
  double meanSigma = 0;
  double meanDeltaFmq = 0;
  double meanFit = 0;
  double fitLimit = 0;  // of mean_f, with the mean
  // With the uncertainties of P and T (UncertaintySettings::On): the sigma of
  // T (K, the same in deg C) and P (kbar) used, and the sigma of every
  // equilibrium, of the mean (equilibrium 1 without one) and of the mean's
  // distance from the buffer with them; the fit of the mean with them.
  bool uncertaintyOn = false;
  double temperatureSigma = 0;
  double pressureSigma = 0;
  std::array<double, kMaxReactions> sigmaPt{};
  double meanSigmaPt = 0;
  double meanFitPt = 0;
  double meanDeltaFmqSigmaPt = 0;
  // The Monte-Carlo check: draws, the share that failed, the summaries of
  // the mean log fO2 and its distance from the buffer, and why the check
  // and the first-order figures part.
  bool monteCarloOn = false;
  int mcDraws = 0;
  double mcFailedShare = 0;
  DrawSummary mcLogFO2;
  DrawSummary mcDeltaFmq;
  std::string mcNote;
  // The sample's warnings as sentences, without the report's "* warning: ".
  std::vector<std::string> warnings;

  const EquilibriumResult& equilibrium(int k) const { return equilibria[k - 1]; }
  bool Withheld() const { return !withheld.empty(); }
  // Whether the fit of the mean is within the method's limit (f <= limit).
  bool FitOk() const { return meanFit <= fitLimit; }
};

// Why the current sample's results are withheld, or empty (see
// SampleResults::withheld).
std::string WithheldReason(const CalcState& st);

// A report's warning line as a sentence: "* warning: garnet Fe3 estimated
// from temperature" -> "garnet Fe3 estimated from temperature".
std::string_view WarningSentence(std::string_view line);

SampleResults ExtractSampleResults(const CalcState& st);

}  // namespace ormic
