// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation state of one program: everything a run reads, computes and
// reports lives here, in fixed-capacity arrays indexed from 1. One instance
// lives as long as the program (or the test) that owns it; stored analyses,
// results and matrices carry over between samples and runs until overwritten.
#pragma once

#include <string>
#include <string_view>

#include "numeric/fixed_array.h"

namespace ormic {

enum class Program { Vantor, Brenmar };

// Largest capacity of any program; brenmar uses the first 49 slots.
inline constexpr int kMaxCapacity = 59;
inline constexpr int kVantorCapacity = 59;
inline constexpr int kBrenmarCapacity = 49;
// Name and field lists hold one entry more than the capacity.
inline constexpr int kMaxListSize = kMaxCapacity + 1;

inline constexpr int kOxideCount = 11;

using Vec = Vec1<double, kMaxCapacity>;
using Mat = Mat1<kMaxCapacity>;
using Flags = Vec1<bool, kMaxCapacity>;
using NameList = Vec1<std::string_view, kMaxListSize>;

// What a mineral model reads as its analysis and writes as its results. No
// model uses more than six end-member slots, and the report prints at most 11,
// so the per-end-member arrays hold 11. The numerical derivatives run models on
// a scratch copy of it, which leaves the base results of a line untouched.
inline constexpr int kMaxSlots = 11;

struct MineralState {
  Vec1<double, kOxideCount> analysis;  // wt %, oxide order
  Vec1<double, kOxideCount> cations;   // per formula unit, oxide order
  double analysisTotal = 0;
  double cationTotal = 0;
  int oxygenBasis = 0;
  int safeLnSites = 0;
  int endMemberCount = 0;
  Vec1<std::string_view, kMaxSlots> endMemberNames;
  Vec1<double, kMaxSlots> lnIdeal;  // ln of the ideal-mixing activity
  Vec1<double, kMaxSlots> lnGamma;  // ln of the activity coefficient
  // Each phase's share of the activity term of every equilibrium, J/mol.
  Vec1<double, 4> garnetShare;
  Vec1<double, 4> opxShare;
  Vec1<double, 4> olShare;
  Vec1<double, 4> spinelShare;
};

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

struct CalcState {
  explicit CalcState(Program p = Program::Vantor)
      : program(p),
        capacity(p == Program::Vantor ? kVantorCapacity : kBrenmarCapacity) {}

  Program program;
  int capacity;  // lookup limit and size of every vector and matrix

  // Run and sample scalars.
  bool useOldMethod = false;
  bool finished = false;
  bool suppressResults = false;
  Vec1<std::string, kMaxListSize> headerFields;
  int headerFieldCount = 0;
  std::string sampleName;
  double pressure = 0;     // kbar
  double temperature = 0;  // as read (deg C) until the sample header, then K
  double enteredTemperature = 0;  // deg C, as read
  double rt = 0;           // 8.3143 * T, J/mol
  double wGarnetR4 = 0;
  std::string garnetWarning;
  double opxFeNumber = 0;
  std::string mineralName;
  int phaseCode = 0;
  Vec1<int, 3> mineralCodes;
  SampleWarnings warnings;

  // Results of the current mineral line.
  MineralState mineral;

  // Everything the per-sample propagation may vary (layout per program).
  Vec inputs;

  // Results and uncertainties.
  Vec1<double, 4> logFO2;
  double fmqLogFO2 = 0;
  double meanLogFO2 = 0;
  double meanSigma = 0;
  double meanFit = 0;
  Mat inputCov;
  Vec1<double, 4> kSigma;
  Mat1<4> kCorrelation;
  Flags varyInput;
  Flags varyCation;
  Flags varyLnA;
  Flags varyLogFO2;
  Mat jacLnA;
  Mat jacCations;
  Mat jacLogFO2;
  Mat covLnA;
  Mat covCations;
  Mat covLogFO2;

  // Phase names (position = phase code), filled by the data set-up of
  // every run; the oxide table itself is constant (chem/oxides.h).
  NameList phaseNames;

  // Number of equilibria of the program.
  int EquilibriumCount() const { return program == Program::Vantor ? 4 : 3; }
  int InputCount() const { return capacity; }
};

}  // namespace ormic
