// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/analysis_rows.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "numeric/number_text.h"

namespace ormic {

const std::array<const char*, kOxideCount> kOxideLabels = {
    "SiO2", "TiO2", "Al2O3", "Cr2O3", "Fe2O3", "FeO", "MnO", "MgO", "CaO", "Na2O", "K2O"};

const char* const kSampleFileHeader =
    "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O phase";

namespace {

// Every sample is three mineral lines; SampleGroups and SampleFileText test group sizes against
// this.
constexpr std::size_t kRowsPerSample = 3;

// Either CR or LF would split a line of the sample file.
bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void AppendNumber(std::string& out, double value) {
  AppendShortest(out, value);
}

// oxide is only passed on to the RowError so that a message can name the column; callers pass 0
// for other fields.
void CheckFinite(double value, std::size_t row, RowField field, int oxide,
                 const char* what) {
  if (!std::isfinite(value)) {
    throw RowError(row, field, oxide, std::string(what) + " is not a finite number");
  }
}

// The group's value of pressure or temperature: from its first row that has
// one; every later row that has one must agree.
double GroupValue(const std::vector<AnalysisRow>& rows, const std::vector<std::size_t>& group,
                  std::optional<double> AnalysisRow::*member, RowField field,
                  const char* what, bool* lacking = nullptr) {
  std::optional<double> value;
  for (const std::size_t r : group) {
    const std::optional<double>& cell = rows[r].*member;
    if (!cell) continue;
    // Checking before comparing makes a NaN cell throw here, since a NaN would never equal the
    // first value.
    CheckFinite(*cell, r, field, 0, what);
    if (!value) {
      value = *cell;
    } else if (*cell != *value) {
      throw RowError(r, field, 0,
                     std::string(what) + " " + RoundTripText(*cell) + " differs from " +
                         RoundTripText(*value) + " given for sample " +
                         Quoted(rows[group.front()].sample));
    }
  }
  // Only a caller that passes a flag accepts a group without a value, and it gets 0 for it.
  if (!value && lacking != nullptr) {
    *lacking = true;
    return 0;
  }
  if (!value) {
    throw RowError(group.front(), field, 0,
                   std::string("no ") + what + " given for sample " +
                       Quoted(rows[group.front()].sample));
  }
  return *value;
}

// Whether the rows of the group are not one run of consecutive rows.
bool Scattered(const std::vector<std::size_t>& group) {
  // The indices in a group ascend, so the span equals the size only for a run: {2, 3, 4} spans 3,
  // while {0, 5, 6} spans 7.
  return group.back() - group.front() + 1 != group.size();
}

}  // namespace

std::vector<std::vector<std::size_t>> SampleGroups(const std::vector<AnalysisRow>& rows) {
  std::vector<std::vector<std::size_t>> consecutive;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (consecutive.empty() || rows[r].sample != rows[consecutive.back().front()].sample) {
      consecutive.emplace_back();
    }
    consecutive.back().push_back(r);
  }
  // No rows give no runs, which all_of accepts, so they give no groups.
  const bool complete = std::all_of(consecutive.begin(), consecutive.end(),
                                    [](const auto& g) { return g.size() == kRowsPerSample; });
  if (complete) return consecutive;

  std::unordered_map<std::string_view, std::size_t> byName;
  std::vector<std::vector<std::size_t>> named;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The keys view the rows' own strings; each maps to the index of its group, in the order the
    // names first appear.
    const auto [it, added] = byName.try_emplace(rows[r].sample, named.size());
    if (added) named.emplace_back();
    named[it->second].push_back(r);
  }
  // Every name in one place: the sheet is sorted by sample, and a group of
  // other than three rows is what it seems.
  if (named.size() == consecutive.size()) return consecutive;
  // Fewer groups by name than by run means some name's rows were split across separate runs.
  return named;
}

void FillSampleConditions(std::vector<AnalysisRow>& rows) {
  for (const std::vector<std::size_t>& group : SampleGroups(rows)) {
    for (std::optional<double> AnalysisRow::*member :
         {&AnalysisRow::pressure, &AnalysisRow::temperature}) {
      std::optional<double> value;
      bool agree = true;
      for (const std::size_t r : group) {
        const std::optional<double>& cell = rows[r].*member;
        if (!cell) continue;
        if (!value) value = *cell;
        agree = agree && *cell == *value;
      }
      // A sample with no value, or with values that disagree, is left as it is, for SampleFileText
      // to report.
      if (!value || !agree) continue;
      for (const std::size_t r : group) rows[r].*member = value;
    }
  }
}

std::string RoundTripText(double value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

std::string SampleFileText(const std::vector<AnalysisRow>& rows,
                           std::vector<SampleFacts>* facts, bool conditionsOptional) {
  // On a throw, facts keeps what was pushed before it, including this sample's entry when one of
  // its oxides fails.
  if (facts != nullptr) facts->clear();
  std::string out = kSampleFileHeader;
  out += '\n';
  for (const std::vector<std::size_t>& group : SampleGroups(rows)) {
    const std::size_t first = group.front();
    const std::string& name = rows[first].sample;
    if (HasLineBreak(name)) {
      throw RowError(first, RowField::Sample, 0, "sample name has a line break");
    }
    // A line holding only "*" is the end marker written at the close, so this name would cut the
    // file short.
    if (name == "*") {
      throw RowError(first, RowField::Sample, 0,
                     "sample name \"*\" would end the sample file");
    }
    if (group.size() != kRowsPerSample) {
      std::string cause = "sample " + Quoted(name) + " has " + std::to_string(group.size()) +
                          (group.size() == 1 ? " analysis" : " analyses") +
                          "; a sample has exactly three (one row per mineral)";
      // Rows of one name in several places, more than one sample has: most
      // likely two samples of the same name.
      if (group.size() > kRowsPerSample && Scattered(group)) {
        cause += "; the rows of this name lie apart: give each sample a name of its own";
      }
      // Too few rows are reported at the sample's first row, and too many at its fourth, the first
      // row beyond three.
      throw RowError(group.size() < kRowsPerSample ? first : group[kRowsPerSample],
                     RowField::Sample, 0, cause);
    }
    SampleFacts sampleFacts;
    // Without conditionsOptional no flag is passed, so a missing pressure or temperature throws.
    const double pressure =
        GroupValue(rows, group, &AnalysisRow::pressure, RowField::Pressure, "pressure",
                   conditionsOptional ? &sampleFacts.pressureLacking : nullptr);
    const double temperature =
        GroupValue(rows, group, &AnalysisRow::temperature, RowField::Temperature, "temperature",
                   conditionsOptional ? &sampleFacts.temperatureLacking : nullptr);
    for (std::size_t k = 0; k < kRowsPerSample; ++k) {
      sampleFacts.lines[k].blank = rows[group[k]].blank;
      sampleFacts.lines[k].nio = rows[group[k]].nio;
    }
    // The standard deviations are always optional. GroupValue only ever sets the flag, so it is
    // cleared before the second use.
    bool sigmaLacking = false;
    const double sigmaT =
        GroupValue(rows, group, &AnalysisRow::sigmaTemperature, RowField::SigmaTemperature,
                   "standard deviation of temperature", &sigmaLacking);
    if (!sigmaLacking) sampleFacts.sigmaT = sigmaT;
    sigmaLacking = false;
    const double sigmaP =
        GroupValue(rows, group, &AnalysisRow::sigmaPressure, RowField::SigmaPressure,
                   "standard deviation of pressure", &sigmaLacking);
    if (!sigmaLacking) sampleFacts.sigmaP = sigmaP;
    if (facts != nullptr) facts->push_back(sampleFacts);
    out += name;
    out += '\n';
    AppendNumber(out, pressure);
    out += ' ';
    AppendNumber(out, temperature);
    out += '\n';
    for (const std::size_t r : group) {
      const AnalysisRow& row = rows[r];
      for (int i = 1; i <= kOxideCount; ++i) {
        // oxides is 0-based, while i runs 1..11 to match the 1-based oxide number that the
        // RowError carries.
        const double value = row.oxides[static_cast<std::size_t>(i - 1)];
        CheckFinite(value, r, RowField::Oxide, i, kOxideLabels[static_cast<std::size_t>(i - 1)]);
        AppendNumber(out, value);
        // Each oxide value is followed by a space, so the phase name ends the line after the
        // eleventh value.
        out += ' ';
      }
      if (HasLineBreak(row.phase)) {
        throw RowError(r, RowField::Phase, 0, "phase name has a line break");
      }
      out += row.phase;
      out += '\n';
    }
  }
  out += "*\n";
  return out;
}

}  // namespace ormic
