// SPDX-License-Identifier: GPL-3.0-or-later
// The results of a run as the window and the page show them on screen: some
// of the results table's columns (the sample, P, T, ΔFMQ of each equilibrium
// and of the weighted mean with its 1σ, f against its limit, the warnings
// and why results were withheld, as far as the table has them), whether a
// sample's f lies within its method's limit, and a one-line summary of the
// run's warnings. Both shells take all of it from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/results_table.h"

namespace ormic {

struct ScreenColumn {
  std::string heading;  // "ΔFMQ R1 ± 1σ"
  int value = -1;       // the results column shown (its index in ResultColumns)
  int sigma = -1;       // the column of its ±1σ; -1: none
  int decimals = -1;    // digits after the point; -1: the value as the table has it
  bool fit = false;     // the weighted mean's f, shown against its method's limit
};

// A run's first rows shown on screen at most; the results table (the CSV
// file) always has them all.
inline constexpr std::size_t kScreenRowLimit = 50000;

// The columns shown, in this order, of those ResultColumns(a) has: sample,
// pressure_kbar, temperature_C, RK_dFMQ with RK_sigma for every reaction,
// mean_dFMQ with mean_sigma, mean_f, warnings, withheld.
// With the groups of a run's options (ResultOptionsFor), after the fit: the
// sigma of T and P used, ΔFMQ of the mean with its sigma with P and T, and
// the Monte-Carlo 16 and 84 % points of ΔFMQ with the check's note.
std::vector<ScreenColumn> ScreenColumns(const Assemblage& a, const ResultOptions& options = {});

// Whether the weighted mean's f is within the limit of the sample's method
// (the 95 % point of f); nothing where the method forms no mean.
std::optional<bool> FitWithinLimit(const SampleResults& r);

// The line that tells that a session's next run uses what earlier runs
// stored, after `samples` samples (reported or not) since the session began
// or was reset: "Stored analyses from earlier runs are in use (1,234 samples
// so far): ..."; empty for none.
std::string SessionNote(std::int64_t samples);


// The report's warning for a mineral line whose phase name the program does
// not know ("* warning: unknown phase name "g"; line not used"), written
// into `w` (its room reused), and the name such a warning gives (nothing for
// any other warning; a report line or the sentence of the results table).
void SetUnknownPhaseWarning(std::string& w, std::string_view name);
std::optional<std::string_view> UnknownPhaseOf(std::string_view reportLine);

// Counts the warnings of a run's samples by their text, for one line above
// the results: "12 warnings in 6 samples: no ol line in this sample; the
// stored ol analysis was used (6 samples); garnet Fe3 estimated from
// temperature (6 samples)". The most frequent kinds first (the earlier
// first among equals), at most kShownKinds of them, then how many other
// warnings there are. When lines named a phase that the run's program does
// not know but another of `programs` does, the line ends by asking whether
// the file is that program's: "... — is this a vantor file? ("g" is a phase
// of vantor)". (A desktop program knows no other program, and asks nothing.)
class WarningTally {
 public:
  static constexpr std::size_t kShownKinds = 3;

  void Add(const SampleResults& r);
  void Clear() { *this = WarningTally(); }
  std::size_t warnings() const { return warnings_; }
  // The summary; empty when no sample had a warning.
  std::string Summary(std::span<const Assemblage* const> programs = {}) const;

 private:
  struct Kind {
    std::string text;
    std::size_t samples = 0;   // that have it
    std::size_t warnings = 0;  // of this kind
  };
  // Warnings of kinds beyond this many are counted, not told apart.
  static constexpr std::size_t kMaxKinds = 64;
  std::vector<Kind> kinds_;  // in the order they first came
  const Assemblage* program_ = nullptr;     // the run's
  std::vector<std::string> unknownPhases_;  // each once, in the order they came
  std::size_t warnings_ = 0;
  std::size_t samples_ = 0;  // with at least one warning
};

}  // namespace ormic
