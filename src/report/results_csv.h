// SPDX-License-Identifier: GPL-3.0-or-later
// The results table of a run: one CSV row per sample, written beside
// the report (xeno_o.txt -> xeno_o.csv) for further calculation. Values are
// the calculated doubles in their shortest round-trip form, not the report's
// rounding. Fields follow RFC 4180 (CRLF line ends, quotes where needed).
#pragma once

#include <string>
#include <string_view>

#include "run/run_observer.h"
#include "report/report_writer.h"
#include "report/results_table.h"

namespace ormic {

// xeno_o.txt -> xeno_o.csv
std::string CsvPathForReport(std::string_view reportPath);

// The header row of an assemblage's table, without its line end.
std::string CsvHeader(const Assemblage& a, const ResultOptions& options = {});
// The row of the current sample (reported or withheld), without its line end.
std::string CsvRow(const CalcState& st);

// Writes the table of each run it follows.
class CsvResults : public SampleObserver {
 public:
  explicit CsvResults(const Assemblage& a, const ResultOptions& options = {})
      : assemblage_(&a), options_(options) {}
  // The columns follow the state's run: its options as the run starts (a
  // table's own sigma columns are known by then).
  explicit CsvResults(const CalcState& st) : assemblage_(st.assemblage), state_(&st) {}
  void OnRunStart(const std::string& reportPath) override;
  void OnSampleResults(const CalcState& st) override;
  void OnRunEnd() override;

  const std::string& path() const { return path_; }

 private:
  ReportWriter out_;
  const Assemblage* assemblage_;
  ResultOptions options_;
  const CalcState* state_ = nullptr;
  std::string path_;
};

}  // namespace ormic
