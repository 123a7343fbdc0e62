// SPDX-License-Identifier: GPL-3.0-or-later
// The uncertainties of a sample's P and T in its results: their standard
// deviations (given, run-wide or from the thermobarometers), the first-order
// propagation with T and P as two more varied inputs, and the Monte-Carlo
// check of the weighted mean and its distance from the buffer.
#pragma once

#include <cstdint>
#include <string>

#include "input/sample_reader.h"
#include "oxybar/pt.h"
#include "state/calc_state.h"

namespace ormic {

// The sample's mineral lines as read (analysis and phase code), to prepare
// them again at other conditions: ferric iron from T and the Fe-number form
// depend on them.
struct SampleLines {
  Vec1<double, kOxideCount> analysis[3];
  int phaseCode[3] = {0, 0, 0};
};

// Prepares again, at the state's conditions and as the pipeline does
// (preparation, the phase's model, which may set its ferric iron, the rule
// for an Fe2O3 of 0), the sample's lines whose preparation depends on them,
// and stores them as their phases' stored analyses; the others keep theirs.
// Changes st.line and the sample's preparation notes (opxFeNumber,
// garnetWarning).
void StoreLinesAt(CalcState& st, const SampleLines& lines);

// The errors of one sample's P and T and where they come from.
struct PtErrors {
  double sigmaT = 0;  // K
  double sigmaP = 0;  // kbar
  double covTP = 0;
  bool solved = false;  // from the thermobarometers
  // With P and T from the analyses: the calibrations' own errors (published,
  // else the sample's or run-wide sigma), the couplings a = dT/dP of the
  // thermometer and b = dP/dT of the barometer, and dT/dx and dP/dx of the
  // solved P and T against the analyses by stored input position, with the
  // analytical sigma of each oxide as the thermobarometers read it.
  double calibrationT = 0;
  double calibrationP = 0;
  double couplingA = 0;
  double couplingB = 0;
  double gradT[kMaxCapacity + 1] = {};
  double gradP[kMaxCapacity + 1] = {};
  double rawSigma[kMaxCapacity + 1] = {};
};

// The sample's P-T errors: from the solve when it succeeded (basis), else
// the sample's own sigma (facts) or the run-wide one, else 0. Reads the
// sample's conditions in kelvin and kbar.
PtErrors ErrorsOfPt(const CalcState& st, const SampleFacts* facts, const PtBasis* basis);

// st.results.withPt from the propagation of st.results.covLogFO2 and the
// derivatives against T and P; after SampleUncertainties.
void PropagateWithPt(CalcState& st, const PtErrors& errors, const SampleLines& lines);

// st.results.monteCarlo: st.uncertainty.monteCarlo draws of the sample
// (ordinal `sample` in the run), each on its own stream of the seed, shared
// among the threads; after PropagateWithPt.
void MonteCarloCheck(CalcState& st, const PtErrors& errors, const PtBasis* basis,
                     const SampleLines& lines, std::int64_t sample);

// The report head's line of a run with uncertainties ("" without).
std::string UncertaintyHeadLine(const CalcState& st);

// The run-wide settings as a shell takes them: "" when usable, else what is
// wrong with them. ParseSigma reads a standard deviation ("50", "2.5");
// ParseDraws a number of draws; ParseSeed an unsigned 64-bit integer.
bool ParseSigma(std::string_view text, double& value, std::string* error);
bool ParseDraws(std::string_view text, int& value, std::string* error);
bool ParseSeed(std::string_view text, std::uint64_t& value, std::string* error);

// Threads the draws of one sample use under the settings.
int DrawThreads(const UncertaintySettings& settings);

}  // namespace ormic
