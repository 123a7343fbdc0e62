// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/results_screen.h"

#include <algorithm>

namespace ormic {

namespace {

// Linear search that returns the first column of that name, or -1 when there is none.
int ColumnIndex(const std::vector<ResultColumn>& columns, std::string_view name) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Any count but 1 takes the plural, so 0 gives "0 samples".
std::string Counted(std::size_t n, std::string_view what) {
  std::string text = std::to_string(n);
  text += ' ';
  text += what;
  if (n != 1) text += 's';
  return text;
}

// 1234567 -> "1,234,567"
std::string Grouped(std::int64_t n) {
  // Commas go before each digit that has a multiple of three digits after it. For -1234567 the
  // digits are "1234567", so commas come before indexes 1 and 4, giving "-1,234,567".
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string grouped = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

std::string SessionNote(std::int64_t samples) {
  // Zero or a negative count gives the empty string, so no note is shown.
  if (samples <= 0) return {};
  return "Stored analyses from earlier runs are in use (" + Grouped(samples) +
         (samples == 1 ? " sample" : " samples") +
         " so far): a sample that lacks a phase takes the analysis stored last for it.";
}

std::vector<ScreenColumn> ScreenColumns(const Assemblage& a, const ResultOptions& options) {
  const std::vector<ResultColumn> columns = ResultColumns(a, options);
  std::vector<ScreenColumn> shown;
  // A value column that ResultColumns lacks drops the screen column entirely. A sigma name that is
  // empty or absent leaves sigma at -1.
  const auto add = [&](std::string heading, std::string_view value, std::string_view sigma,
                       int decimals, bool fit = false) {
    const int at = ColumnIndex(columns, value);
    if (at < 0) return;
    shown.push_back({std::move(heading), at, sigma.empty() ? -1 : ColumnIndex(columns, sigma),
                     decimals, fit});
  };
  add("Sample", "sample", {}, -1);
  add("P (kbar)", "pressure_kbar", {}, -1);
  add("T (°C)", "temperature_C", {}, -1);
  for (const Reaction& r : a.reactions) {
    const std::string label(r.label);
    add("ΔFMQ " + label + " ± 1σ", label + "_dFMQ", label + "_sigma", 2);
  }
  add("ΔFMQ mean ± 1σ", "mean_dFMQ", "mean_sigma", 2);
  // Only this column sets fit, so f is shown against its limit.
  add("f (limit)", "mean_f", {}, 2, true);
  if (options.uncertainty) {
    add("σT (K)", "temperature_sigma_C", {}, 0);
    add("σP (kbar)", "pressure_sigma_kbar", {}, 1);
    // This shows mean_dFMQ a second time, here paired with the sigma that includes P and T, not
    // with mean_sigma.
    add("ΔFMQ mean ± 1σ with P, T", "mean_dFMQ", "mean_dFMQ_sigma_pt", 2);
  }
  if (options.monteCarlo) {
    add("ΔFMQ Monte-Carlo 16 %", "mc_mean_dFMQ_p16", {}, 2);
    add("ΔFMQ Monte-Carlo 84 %", "mc_mean_dFMQ_p84", {}, 2);
    add("Monte-Carlo note", "mc_note", {}, -1);
  }
  add("Warnings", "warnings", {}, -1);
  add("Withheld", "withheld", {}, -1);
  return shown;
}

std::optional<bool> FitWithinLimit(const SampleResults& r) {
  if (!r.meanFormed) return std::nullopt;
  return r.FitOk();
}


namespace {
// The warning is split around the name, so that SetUnknownPhaseWarning and UnknownPhaseOf build
// and parse exactly the same text.
constexpr std::string_view kUnknownPhaseBefore = "* warning: unknown phase name \"";
constexpr std::string_view kUnknownPhaseAfter = "\"; line not used";
}  // namespace

// Assigning into w, rather than returning a new string, reuses w's room.
void SetUnknownPhaseWarning(std::string& w, std::string_view name) {
  w = kUnknownPhaseBefore;
  w += name;
  w += kUnknownPhaseAfter;
}

std::optional<std::string_view> UnknownPhaseOf(std::string_view line) {
  // A report line or the sentence of the results.
  constexpr std::string_view kPrefix = "* warning: ";
  // A report line carries the "* warning: " prefix and the results' sentence does not. For the
  // sentence, that prefix is dropped from the part before the name. In both forms the name between
  // the quotes, such as "g", is returned.
  const bool reportLine = line.substr(0, kPrefix.size()) == kPrefix;
  const std::string_view before =
      reportLine ? kUnknownPhaseBefore : kUnknownPhaseBefore.substr(kPrefix.size());
  // The length check comes before slicing, so the slice for the name cannot run negative. A quoted
  // empty name gives an empty view.
  if (line.size() < before.size() + kUnknownPhaseAfter.size() ||
      line.substr(0, before.size()) != before ||
      line.substr(line.size() - kUnknownPhaseAfter.size()) != kUnknownPhaseAfter) {
    return std::nullopt;
  }
  // The result views into line and stays valid only while line's text does.
  return line.substr(before.size(), line.size() - before.size() - kUnknownPhaseAfter.size());
}


void WarningTally::Add(const SampleResults& r) {
  // The run's program is taken from the first sample added, even one without warnings.
  if (program_ == nullptr) program_ = r.assemblage;
  if (r.warnings.empty()) return;
  ++samples_;
  for (std::size_t i = 0; i < r.warnings.size(); ++i) {
    ++warnings_;
    // Unknown phase names are kept once each, at most kMaxKinds of them. Each is copied out of the
    // view.
    if (const auto phase = UnknownPhaseOf(r.warnings[i]);
        phase && unknownPhases_.size() < kMaxKinds &&
        std::find(unknownPhases_.begin(), unknownPhases_.end(), *phase) == unknownPhases_.end()) {
      unknownPhases_.emplace_back(*phase);
    }
    const std::string_view text = WarningSentence(r.warnings[i]);
    auto kind = std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) { return k.text == text; });
    if (kind == kinds_.end()) {
      // Once kMaxKinds kinds exist, a warning of a new kind still counts in warnings_ but in no
      // kind. Summary's "other warnings" therefore includes it.
      if (kinds_.size() >= kMaxKinds) continue;
      kinds_.push_back({std::string(text)});
      kind = kinds_.end() - 1;
    }
    ++kind->warnings;
    // A kind counts a sample once, however often the sample has it.
    bool again = false;
    // Only the sample's earlier warnings are checked. For warnings A, B, A, kind A gets warnings 2
    // and samples 1.
    for (std::size_t j = 0; j < i && !again; ++j) again = WarningSentence(r.warnings[j]) == text;
    if (!again) ++kind->samples;
  }
}

std::string WarningTally::Summary(std::span<const Assemblage* const> programs) const {
  if (warnings_ == 0) return {};
  std::vector<const Kind*> order;
  for (const Kind& k : kinds_) order.push_back(&k);
  // A stable sort on samples, descending, keeps the order of first arrival among kinds with equal
  // counts.
  std::stable_sort(order.begin(), order.end(),
                   [](const Kind* a, const Kind* b) { return a->samples > b->samples; });
  std::string line = Counted(warnings_, "warning") + " in " + Counted(samples_, "sample") + ": ";
  std::size_t told = 0;
  for (std::size_t i = 0; i < order.size() && i < kShownKinds; ++i) {
    if (i > 0) line += "; ";
    line += order[i]->text + " (" + Counted(order[i]->samples, "sample") + ")";
    told += order[i]->warnings;
  }
  // told counts only the warnings of the kinds shown. For example, 12 warnings with 10 of them
  // shown give "; and 2 other warnings".
  if (told < warnings_) line += "; and " + Counted(warnings_ - told, "other warning");
  // A phase of another program: the file may be that program's.
  for (const std::string& phase : unknownPhases_) {
    for (const Assemblage* other : programs) {
      // The run's own program and null entries are skipped. The first phase found in another
      // program ends the summary, so at most one question is asked.
      if (other == program_ || other == nullptr) continue;
      const bool known = std::any_of(other->phases.begin(), other->phases.end(),
                                     [&](const Phase& p) { return p.name == phase; });
      if (known) {
        const std::string name(other->name);
        return line + " — is this a " + name + " file? (\"" + phase + "\" is a phase of " + name + ")";
      }
    }
  }
  return line;
}

}  // namespace ormic
