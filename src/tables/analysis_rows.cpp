// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/analysis_rows.h"

#include <cmath>
#include <string_view>

#include "numeric/number_text.h"

namespace ormic {

const std::array<const char*, kOxideCount> kOxideLabels = {
    "SiO2", "TiO2", "Al2O3", "Cr2O3", "Fe2O3", "FeO", "MnO", "MgO", "CaO", "Na2O", "K2O"};

const char* const kSampleFileHeader =
    "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O phase";

namespace {

constexpr std::size_t kRowsPerSample = 3;

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void AppendNumber(std::string& out, double value) {
  AppendShortest(out, value);
}

void CheckFinite(double value, std::size_t row, RowField field, int oxide,
                 const char* what) {
  if (!std::isfinite(value)) {
    throw RowError(row, field, oxide, std::string(what) + " is not a finite number");
  }
}

// The group's value of pressure or temperature: from its first row that has
// one; every later row that has one must agree.
double GroupValue(const std::vector<AnalysisRow>& rows, std::size_t first, std::size_t end,
                  std::optional<double> AnalysisRow::*member, RowField field,
                  const char* what) {
  std::optional<double> value;
  for (std::size_t r = first; r < end; ++r) {
    const std::optional<double>& cell = rows[r].*member;
    if (!cell) continue;
    CheckFinite(*cell, r, field, 0, what);
    if (!value) {
      value = *cell;
    } else if (*cell != *value) {
      throw RowError(r, field, 0,
                     std::string(what) + " " + RoundTripText(*cell) + " differs from " +
                         RoundTripText(*value) + " given for sample " +
                         Quoted(rows[first].sample));
    }
  }
  if (!value) {
    throw RowError(first, field, 0,
                   std::string("no ") + what + " given for sample " + Quoted(rows[first].sample));
  }
  return *value;
}

}  // namespace

std::string RoundTripText(double value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

std::string SampleFileText(const std::vector<AnalysisRow>& rows) {
  std::string out = kSampleFileHeader;
  out += '\n';
  std::size_t first = 0;
  while (first < rows.size()) {
    std::size_t end = first + 1;
    while (end < rows.size() && rows[end].sample == rows[first].sample) ++end;

    const std::string& name = rows[first].sample;
    if (HasLineBreak(name)) {
      throw RowError(first, RowField::Sample, 0, "sample name has a line break");
    }
    if (name == "*") {
      throw RowError(first, RowField::Sample, 0,
                     "sample name \"*\" would end the sample file");
    }
    if (end - first != kRowsPerSample) {
      throw RowError(end - first < kRowsPerSample ? first : first + kRowsPerSample,
                     RowField::Sample, 0,
                     "sample " + Quoted(name) + " has " + std::to_string(end - first) +
                         " analyses; a sample has exactly three (one row per mineral)");
    }
    const double pressure =
        GroupValue(rows, first, end, &AnalysisRow::pressure, RowField::Pressure, "pressure");
    const double temperature = GroupValue(rows, first, end, &AnalysisRow::temperature,
                                          RowField::Temperature, "temperature");
    out += name;
    out += '\n';
    AppendNumber(out, pressure);
    out += ' ';
    AppendNumber(out, temperature);
    out += '\n';
    for (std::size_t r = first; r < end; ++r) {
      const AnalysisRow& row = rows[r];
      for (int i = 1; i <= kOxideCount; ++i) {
        const double value = row.oxides[static_cast<std::size_t>(i - 1)];
        CheckFinite(value, r, RowField::Oxide, i, kOxideLabels[static_cast<std::size_t>(i - 1)]);
        AppendNumber(out, value);
        out += ' ';
      }
      if (HasLineBreak(row.phase)) {
        throw RowError(r, RowField::Phase, 0, "phase name has a line break");
      }
      out += row.phase;
      out += '\n';
    }
    first = end;
  }
  out += "*\n";
  return out;
}

}  // namespace ormic
