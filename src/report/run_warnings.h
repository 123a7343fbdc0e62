// SPDX-License-Identifier: GPL-3.0-or-later
// The warning about a run in which no line names one of the phases the
// assemblage computes with: most often a file of another program (a spinel
// file run by vantor). Its report stays what the reading loop makes of it;
// the shells show this text beside it, in the words given here. And the
// count of a run's samples whose results are withheld, with the reasons, for
// the shells that sum a run up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "run/run_observer.h"
#include "state/calc_state.h"

namespace ormic {

struct PhaseWarning {
  // "no sample has a garnet (g) line, so none has results: is this a brenmar
  // file?"; empty when every phase was named.
  std::string text;
  // A phase that no line of the run named was not given before it either:
  // every sample of the run is withheld.
  bool noResults = false;
};

// The warning about the run that has just ended in `st`. `programs` are the
// assemblages the shell knows besides the state's own (the registry, where a
// shell has it): one whose every stored phase the run named is named as the
// likely program of the file; otherwise the minerals of the names that are
// no phase of the state's own assemblage are.
PhaseWarning MissingPhaseWarning(const CalcState& st,
                                 std::span<const Assemblage* const> programs = {});

// The first line of the box that shows a run's warnings: "The run ended
// with a warning." or "The run ended with 2 warnings."; empty without one.
std::string RunWarningsHeadline(std::size_t count);

// Counts the samples of the runs it follows and, by reason (WithheldReason),
// those whose results are withheld.
class WithheldCount final : public SampleObserver {
 public:
  void OnRunStart(const std::string& /*reportPath*/) override;
  void OnSampleResults(const CalcState& st) override;

  std::int64_t samples() const { return samples_; }
  std::int64_t withheld() const { return withheld_; }
  // "6 of 6 samples withheld: no spinel analysis in this sample or before
  // it"; with several reasons each with its count, in the order first met:
  // "3 of 40 samples withheld: garnet SiO2 below 20 wt % (2); no olivine
  // analysis in this sample or before it (1)". Empty when none is.
  std::string Note() const;

 private:
  std::int64_t samples_ = 0;
  std::int64_t withheld_ = 0;
  std::vector<std::pair<std::string, std::int64_t>> reasons_;
};

}  // namespace ormic
