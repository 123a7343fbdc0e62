// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/run_warnings.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "report/sample_results.h"
#include "tables/table_rows.h"

namespace ormic {

namespace {

// "a garnet (g)", "an olivine (ol)".
std::string WithArticle(std::string_view mineral, std::string_view name) {
  const bool vowel = !mineral.empty() && std::string_view("aeiou").find(mineral[0]) != std::string_view::npos;
  std::string text = vowel ? "an " : "a ";
  text.append(mineral).append(" (").append(name).append(")");
  return text;
}

// "a, b or c" (or "a, b and c").
std::string Alternatives(const std::vector<std::string>& items, const char* last = " or ") {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? last : ", ";
    text += items[i];
  }
  return text;
}

// Whether the run named a phase of that name: one of the assemblage's own, or
// another name of its lines.
bool Named(const CalcState& st, std::string_view name) {
  const Assemblage& a = *st.assemblage;
  for (int code = 1; code <= a.PhaseCount(); ++code) {
    if (a.PhaseOf(code)->name == name && st.run.phases.named[static_cast<std::size_t>(code)]) {
      return true;
    }
  }
  const auto& others = st.run.phases.otherNames;
  return std::find(others.begin(), others.end(), name) != others.end();
}

// The likely cause: ": is this a brenmar file?", or the minerals of the
// other names (": the samples have spinel (sp) lines: is this a file of
// another program?"), or nothing.
std::string LikelyCause(const CalcState& st, std::span<const Assemblage* const> programs) {
  const Assemblage& a = *st.assemblage;
  for (const Assemblage* other : programs) {
    if (other == &a || other->name == a.name || other->storedPhases == 0) continue;
    bool all = true;
    for (int code = 1; code <= other->storedPhases && all; ++code) {
      all = Named(st, other->PhaseOf(code)->name);
    }
    if (all) return std::string(": is this a ").append(other->name).append(" file?");
  }
  // Names of the assemblage's own minerals spelled as tables may (sample
  // files spell them exactly), and names of minerals it has not.
  std::vector<std::string> spelled;
  std::vector<std::string> spelling;
  std::vector<std::string> minerals;
  for (const std::string& name : st.run.phases.otherNames) {
    const std::string_view mineral = MineralOfPhaseName(name);
    if (mineral.empty()) continue;
    const auto own = std::find_if(a.phases.begin(), a.phases.end(),
                                  [&](const Phase& p) { return p.mineral == mineral; });
    if (own != a.phases.end()) {
      spelled.push_back(name);
      spelling.emplace_back(own->name);
    } else {
      minerals.push_back(std::string(mineral).append(" (").append(name).append(")"));
    }
  }
  if (!spelled.empty()) {
    return ": the lines name " + Alternatives(spelled, " and ") +
           "; sample files spell them " + Alternatives(spelling, " and ");
  }
  if (minerals.empty()) return {};
  return ": the samples have " + Alternatives(minerals, " and ") +
         " lines: is this a file of another program?";
}

}  // namespace

PhaseWarning MissingPhaseWarning(const CalcState& st, std::span<const Assemblage* const> programs) {
  const Assemblage& a = *st.assemblage;
  PhaseWarning w;
  // A run without a sample named nothing and misses nothing.
  const auto& named = st.run.phases.named;
  if (st.run.phases.otherNames.empty() && std::none_of(named.begin(), named.end(), [](bool n) { return n; })) {
    return w;
  }
  std::vector<std::string> missing;
  std::vector<std::string> storedBefore;
  for (int code = 1; code <= a.storedPhases; ++code) {
    if (st.run.phases.named[static_cast<std::size_t>(code)]) continue;
    const Phase& p = *a.PhaseOf(code);
    missing.push_back(WithArticle(p.mineral, p.name));
    if (st.storedGiven[static_cast<std::size_t>(code)]) {
      storedBefore.emplace_back(p.mineral);
    } else {
      w.noResults = true;
    }
  }
  if (missing.empty()) return w;
  w.text = "no sample has " + Alternatives(missing) + " line";
  if (w.noResults) {
    w.text += ", so none has results";
  } else {
    w.text += "; the " + Alternatives(storedBefore, " and ") + " stored by an earlier run was used";
  }
  w.text += LikelyCause(st, programs);
  return w;
}

std::string RunWarningsHeadline(std::size_t count) {
  if (count == 0) return {};
  if (count == 1) return "The run ended with a warning.";
  return "The run ended with " + std::to_string(count) + " warnings.";
}

void WithheldCount::OnRunStart(const std::string& /*reportPath*/) {
  samples_ = 0;
  withheld_ = 0;
  reasons_.clear();
}

void WithheldCount::OnSampleResults(const CalcState& st) {
  ++samples_;
  std::string reason = WithheldReason(st);
  if (reason.empty()) return;
  ++withheld_;
  for (auto& [text, count] : reasons_) {
    if (text == reason) {
      ++count;
      return;
    }
  }
  reasons_.emplace_back(std::move(reason), 1);
}

std::string WithheldCount::Note() const {
  if (withheld_ == 0) return {};
  std::string note = std::to_string(withheld_) + " of " + std::to_string(samples_) +
                     (samples_ == 1 ? " sample" : " samples") + " withheld: ";
  for (std::size_t i = 0; i < reasons_.size(); ++i) {
    if (i > 0) note += "; ";
    note += reasons_[i].first;
    if (reasons_.size() > 1) note += " (" + std::to_string(reasons_[i].second) + ")";
  }
  return note;
}

}  // namespace ormic
