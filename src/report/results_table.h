// SPDX-License-Identifier: GPL-3.0-or-later
// The results table of a run, one row per reported sample: its columns and
// the values of a row in their order. The --csv table, the Python module's
// frames and the page's table all take their columns from here.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "report/sample_results.h"

namespace ormic {

enum class ColumnKind { kText, kNumber };

struct ResultColumn {
  std::string name;
  ColumnKind kind = ColumnKind::kNumber;
};

// Column groups a run adds to the table.
struct ResultOptions {
  bool pt = false;  // P and T from the analyses
};

// program, method, sample, pressure_kbar, temperature_C (the values used),
// with P and T from the analyses pt_pair, pt_status, pt_iterations,
// pressure_given_kbar, temperature_given_C, then R1_logfO2, R1_sigma,
// R1_dFMQ, ... for every reaction of the assemblage, FMQ_logfO2,
// mean_logfO2, mean_sigma, mean_dFMQ, mean_f and warnings.
std::vector<ResultColumn> ResultColumns(const Assemblage& a, const ResultOptions& options = {});

// The warnings of a sample joined by "; ", as the table holds them.
std::string JoinedWarnings(const SampleResults& r);

// Hands the values of a sample's row to `v` in the order of ResultColumns:
// v.Text(text), v.Number(value), or v.Missing() for a value the method does
// not give (an equilibrium it does not report, a mean it does not form).
template <class Visitor>
void VisitResultRow(const SampleResults& r, Visitor& v) {
  v.Text(r.assemblage->name);
  v.Text(r.method);
  v.Text(r.sampleName);
  v.Number(r.pressure);
  v.Number(r.temperature);
  if (r.ptOn) {
    v.Text(r.ptPair);
    v.Text(r.ptStatus);
    v.Number(r.ptIterations);
    v.Number(r.pressureGiven);
    v.Number(r.temperatureGiven);
  }
  for (int k = 1; k <= r.equilibriumCount; ++k) {
    const EquilibriumResult& e = r.equilibrium(k);
    if (e.reported) {
      v.Number(e.logFO2);
      v.Number(e.sigma);
      v.Number(e.deltaFmq);
    } else {
      v.Missing();
      v.Missing();
      v.Missing();
    }
  }
  v.Number(r.fmqLogFO2);
  if (r.meanFormed) {
    v.Number(r.meanLogFO2);
    v.Number(r.meanSigma);
    v.Number(r.meanDeltaFmq);
    v.Number(r.meanFit);
  } else {
    for (int i = 0; i < 4; ++i) v.Missing();
  }
  v.Text(JoinedWarnings(r));
}

}  // namespace ormic
