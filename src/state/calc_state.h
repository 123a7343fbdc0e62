// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation state of one program: everything a run reads, computes and
// reports lives here, in fixed-capacity arrays indexed from 1. One instance
// lives as long as the program (or the test) that owns it; stored analyses,
// results and matrices carry over between samples and runs until overwritten.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "numeric/fixed_array.h"
#include "state/assemblage.h"
#include "state/draw_summary.h"
#include "state/mineral_state.h"

namespace ormic {

// Largest capacity of any assemblage (vantor's 59; brenmar uses 49): the
// size of every vector and matrix of the calculation.
inline constexpr int kMaxCapacity = 59;
// Name and field lists hold one entry more than the capacity.
inline constexpr int kMaxListSize = kMaxCapacity + 1;

using Vec = Vec1<double, kMaxCapacity>;
using Mat = Mat1<kMaxCapacity>;
using Flags = Vec1<bool, kMaxCapacity>;
using NameList = Vec1<std::string_view, kMaxListSize>;

// Report lines that tell the user a sample did not give one line of each
// phase of its assemblage, or gave a phase name that runs no model.
struct SampleWarnings {
  static constexpr int kMax = 6;
  std::string lines[kMax];
  int count = 0;
  int phaseLines[4] = {0, 0, 0, 0};  // lines of phase codes 1-3 in the sample

  void Clear() {
    count = 0;
    for (int& n : phaseLines) n = 0;
  }
  // Three unknown names and three missing phases are the most a sample of
  // three lines can give; a further line would overwrite the last one.
  std::string& Add() { return lines[count < kMax ? count++ : kMax - 1]; }
};

// What the mineral lines of one run named: which phases of the assemblage
// (by phase code) and the first few other names, for the warning about a
// file of another program.
struct RunPhases {
  static constexpr std::size_t kMaxOtherNames = 8;
  std::array<bool, kMaxPhases + 1> named{};
  std::vector<std::string> otherNames;

  void Clear() {
    named.fill(false);
    otherNames.clear();
  }
  // A line's phase code (1..phaseCount) and its name as looked up.
  void Note(int code, int phaseCount, const std::string& name) {
    if (code >= 1 && code <= phaseCount) {
      named[static_cast<std::size_t>(code)] = true;
    } else if (otherNames.size() < kMaxOtherNames &&
               std::find(otherNames.begin(), otherNames.end(), name) == otherNames.end()) {
      otherNames.push_back(name);
    }
  }
};

// What one run reads once: the method switch's effect, the header line and
// the phase names of the program.
struct RunState {
  bool finished = false;
  Vec1<std::string, kMaxListSize> headerFields;
  int headerFieldCount = 0;
  // Phase names (position = phase code), filled by the data set-up of
  // every run; the oxide table itself is constant (chem/oxides.h).
  NameList phaseNames;
  RunPhases phases;
  std::string ptPair;  // the pairing of P and T from the analyses ("NG09:NG85")
};

// P and T from the analyses, set before a run (as the method switch).
struct PtSettings {
  bool on = false;
  std::string pairing;  // "NG09:NG85", "BA91"; empty: the assemblage's default
  // A run-wide pressure (kbar) for the spinel assemblage where a table gives
  // none; NaN: 15 kbar.
  double pressure = std::numeric_limits<double>::quiet_NaN();
};

// The uncertainties of P and T and the Monte-Carlo check, set before a run.
struct UncertaintySettings {
  static constexpr int kMaxDraws = 100000;  // draws per sample at most
  // Run-wide 1 sigma of T (K, the same number in deg C) and P (kbar) for
  // every sample without its own; NaN: not given.
  double sigmaT = std::numeric_limits<double>::quiet_NaN();
  double sigmaP = std::numeric_limits<double>::quiet_NaN();
  int monteCarlo = 0;       // draws per sample; 0: no check
  std::uint64_t seed = 1;
  int threads = 0;          // for the draws; 0: every core
  bool fromTable = false;   // set by a run whose table gives sigma columns
  // Asked for without a sigma (with P and T from the analyses, whose errors
  // the thermobarometers give).
  bool withPt = false;

  bool SigmaGiven() const { return !std::isnan(sigmaT) || !std::isnan(sigmaP); }
  // Whether the results carry their uncertainties with P and T.
  bool On() const { return withPt || SigmaGiven() || fromTable || monteCarlo > 0; }
};

// How the P and T of a sample came about when they are taken from its
// analyses.
struct SamplePt {
  bool solved = false;      // true: the values used are the solve's
  std::string status;       // "converged", "not converged", ...
  int iterations = 0;
  double pressureGiven = 0;      // kbar, as read
  double temperatureGiven = 0;   // deg C, as read
  // A table's sample that gives no pressure or temperature (set before the
  // solve), and a failed solve with nothing given to fall back on: the
  // sample has no results.
  bool pressureLacking = false;
  bool temperatureLacking = false;
  bool nothingToFallBackOn = false;
  // Lines under the sample header: why the given P and T were used, oxides
  // taken as 0, calibration ranges left.
  static constexpr int kMaxLines = 6;
  std::string lines[kMaxLines];
  int lineCount = 0;
  void Clear() {
    solved = false;
    status.clear();
    iterations = 0;
    nothingToFallBackOn = false;
    lineCount = 0;
  }
  void Add(std::string line) {
    if (lineCount < kMaxLines) lines[lineCount++] = std::move(line);
  }
};

// The sample being computed: its name and conditions, the phase codes of its
// three lines and its warnings. Each sample sets them anew.
struct SampleState {
  std::string name;
  double pressure = 0;     // kbar
  double temperature = 0;  // as read (deg C) until the sample header, then K
  double enteredTemperature = 0;  // deg C, as read
  double rt = 0;           // 8.3143 * T, J/mol
  // The constant terms of the equilibria, by reaction (see Reaction).
  Vec1<double, kMaxReactions> reactionConstants;
  std::string garnetWarning;
  double opxFeNumber = 0;
  bool suppressResults = false;
  int withheldBy = 0;  // the phase code of the line that withheld the results
  Vec1<int, 3> mineralCodes;
  SampleWarnings warnings;
  SamplePt pt;
};

// The current mineral line: its phase name and code, the working mineral
// (which the equilibria re-run the models on as well, so that what a model
// leaves in it carries over) and the uncertainties of its table.
struct LineState {
  std::string name;
  int phaseCode = 0;
  MineralState mineral;
  Mat covLnA;
  Mat covCations;
};

// The uncertainties of a sample's results with those of its P and T added.
struct PtUncertainty {
  double sigmaT = 0;  // K, 1 sigma
  double sigmaP = 0;  // kbar
  double covTP = 0;   // K kbar
  Vec1<double, kMaxReactions> sigma;  // of each log fO2
  double meanSigma = 0;  // of the weighted mean (scaled by f above 1)
  double meanFit = 0;    // f of the weighted mean with these covariances
  double meanSigmaLinear = 0;  // meanSigma before the scaling by f
  double dfmqSigma = 0;  // of the mean minus the buffer (equilibrium 1 without a mean)
};

// The Monte-Carlo check of one sample: the weighted mean log fO2 (equilibrium
// 1 where the method forms no mean) and its distance from the buffer over the
// draws that gave values.
struct MonteCarloResult {
  int draws = 0;
  int failed = 0;
  DrawSummary logFO2;
  DrawSummary dfmq;
  std::string note;  // why the check and the first-order figures part, if they do
};

// What is reported of a sample: log fO2 of every equilibrium with its
// covariances, the buffer and the weighted mean.
struct Results {
  Vec1<double, kMaxReactions> logFO2;
  double fmqLogFO2 = 0;
  double meanLogFO2 = 0;
  double meanSigma = 0;
  double meanFit = 0;
  Mat covLogFO2;
  PtUncertainty withPt;   // when the run asks for it
  MonteCarloResult monteCarlo;
};

// Scratch of the propagation: the input covariances, which inputs and
// outputs are varied, and the derivative matrices.
struct Scratch {
  Mat inputCov;
  Flags varyInput;
  Flags varyCation;
  Flags varyLnA;
  Flags varyLogFO2;
  Mat jacLnA;
  Mat jacCations;
  Mat jacLogFO2;
};

struct CalcState {
  explicit CalcState(const Assemblage& a) : assemblage(&a), capacity(a.InputCount()) {
    for (int code = 0; code <= kMaxPhases; ++code) {
      firstParameter[code] = a.FirstParameter(code);
      shareTerms[code] = GatherShareTerms(a, code);
    }
    const int stored = a.storedPhases * kOxideCount;
    for (int j = 1; j <= capacity; ++j) {
      inputPhase[j] = j <= stored ? (j - 1) / kOxideCount + 1
                                  : a.parameters[static_cast<std::size_t>(j - stored - 1)].phase;
    }
  }

  const Assemblage* assemblage;
  int capacity;  // lookup limit and size of every vector and matrix
  int firstParameter[kMaxPhases + 1];  // by phase code, see Assemblage
  PhaseShareTerms shareTerms[kMaxPhases + 1];  // by phase code
  int inputPhase[kMaxCapacity + 1] = {};  // the phase whose model reads input j (0: none)
  bool useOldMethod = false;  // the method switch
  PtSettings pt;              // P and T from the analyses
  UncertaintySettings uncertainty;

  const Method& method() const { return assemblage->MethodOf(useOldMethod); }

  RunState run;
  SampleState sample;
  LineState line;
  // Everything the per-sample propagation may vary (layout per program):
  // first the stored analyses of the phases, which carry over from sample
  // to sample and run to run until a line of their phase replaces them, then
  // the sample's interaction parameters and reaction constants.
  Vec inputs;
  // By phase code: whether a line has given the stored analysis since the
  // state was made (else it is the zeros the state starts with).
  std::array<bool, kMaxPhases + 1> storedGiven{};
  Results results;
  Scratch work;

  // Number of equilibria of the assemblage.
  int EquilibriumCount() const { return assemblage->ReactionCount(); }
  int InputCount() const { return capacity; }
};

}  // namespace ormic
