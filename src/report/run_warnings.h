// SPDX-License-Identifier: GPL-3.0-or-later
// The warning about a run in which no line names one of the phases the
// assemblage computes with: most often a file of another program (a spinel
// file run by vantor). Its report stays what the reading loop makes of it;
// the shells show this text beside it, in the words given here.
#pragma once

#include <span>
#include <string>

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

}  // namespace ormic
