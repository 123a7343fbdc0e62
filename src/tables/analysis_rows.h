// SPDX-License-Identifier: GPL-3.0-or-later
// A table of mineral analyses, one row per analysis, and the sample file that
// says the same thing: consecutive rows with the same sample name form one
// sample (or, when the rows of a sample are not together, all rows of its
// name), whose pressure and temperature come from its first row that has
// them. Spreadsheets, CSV files and data frames are all run through it, so a
// table gives exactly the report of its sample file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/sample_reader.h"
#include "state/calc_state.h"

namespace ormic {

struct AnalysisRow {
  std::string sample;
  std::optional<double> pressure;     // kbar; empty when the cell is empty
  std::optional<double> temperature;  // deg C; empty when the cell is empty
  std::string phase;                  // as the sample file spells it
  std::array<double, kOxideCount> oxides{};  // wt %, in the oxide order
  // Oxides whose cells were empty (bit i - 1 for oxide i): what a blank says
  // to P and T from the analyses, for which it is not a reported zero.
  std::uint32_t blank = 0;
  double nio = 0;  // wt %, from a NiO column; 0 where not given
  // The sample's standard deviations of temperature (K, the same number as
  // deg C) and pressure (kbar), 1 sigma; empty when the cell is empty or the
  // table has no such column.
  std::optional<double> sigmaTemperature;
  std::optional<double> sigmaPressure;
};

// The cell of a row that a message names.
enum class RowField { Sample, Pressure, Temperature, Phase, Oxide, SigmaPressure, SigmaTemperature };

// Rows that no sample file can say. The caller names the cell (a spreadsheet
// cell, a CSV line and column, a data-frame row) and adds the file.
class RowError : public std::runtime_error {
 public:
  RowError(std::size_t row, RowField field, int oxide, const std::string& cause)
      : std::runtime_error(cause), row_(row), field_(field), oxide_(oxide) {}
  std::size_t row() const { return row_; }  // index into the rows
  RowField field() const { return field_; }
  int oxide() const { return oxide_; }  // 1-11 for RowField::Oxide, else 0

 private:
  std::size_t row_;
  RowField field_;
  int oxide_;
};

// Labels of the eleven oxide columns, in the oxide order (index 0 is SiO2).
extern const std::array<const char*, kOxideCount> kOxideLabels;

// The header line of a sample file written from rows.
extern const char* const kSampleFileHeader;

// The shortest decimal text that reads back as exactly `value` (finite).
std::string RoundTripText(double value);

// The samples of the rows, each the indices of its rows in their order:
// consecutive rows with the same sample name. When that leaves a group of
// other than three rows and a name's rows lie apart (a sheet sorted by phase,
// say), all rows of each name instead, in the order of the names' first rows.
std::vector<std::vector<std::size_t>> SampleGroups(const std::vector<AnalysisRow>& rows);

// Gives every row of a sample (SampleGroups) its sample's pressure and
// temperature where the sample has one value of it.
void FillSampleConditions(std::vector<AnalysisRow>& rows);

// The sample file of the rows: the header line, one block per sample of
// SampleGroups (name line, pressure and temperature, one mineral line per
// row: the eleven oxides and the phase), and the end marker. Throws RowError
// for rows that no sample file can say: a sample without a pressure or
// temperature, a later row whose pressure or temperature differs from the
// sample's, a sample of other than three rows, a name or phase with a line
// break, a sample named "*", a value that is not a finite number. No rows
// give a file with the end marker only.
//
// `facts` gets what the sample file cannot say of each sample
// (SampleReader::SetFacts): the empty cells, NiO, and the standard deviations
// of T and P, each from the sample's first row that has one (a later row that
// has one must agree). With `conditionsOptional`, for a run that takes P and T
// from the analyses, a sample may lack its pressure or temperature (written
// as 0, and said by its facts).
std::string SampleFileText(const std::vector<AnalysisRow>& rows,
                           std::vector<SampleFacts>* facts = nullptr,
                           bool conditionsOptional = false);

}  // namespace ormic
