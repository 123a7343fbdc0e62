// SPDX-License-Identifier: GPL-3.0-or-later
// The results table of a run, one row per sample: its columns and the values
// of a row in their order. The --csv table, the Python module's frames and
// the page's table all take their columns from here; a shell that wants more
// than the --csv columns asks for an optional group of them (ResultOptions).
#pragma once

#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/sample_results.h"

namespace ormic {

enum class ColumnKind {
  kText,
  kNumber,
  kBool,      // true, false, or missing
  kTextList,  // a list of texts
};

struct ResultColumn {
  std::string name;
  ColumnKind kind = ColumnKind::kNumber;
};

// Optional groups of columns.
struct ResultOptions {
  // P and T from the analyses: pt_pair, pt_status, pt_iterations,
  // pressure_given_kbar and temperature_given_C after withheld.
  bool pt = false;
  // warnings_list: the sample's warnings as a list (Python), beside the
  // joined `warnings`.
  bool warningList = false;
  // The uncertainties with P and T: temperature_sigma_C,
  // pressure_sigma_kbar, R1_sigma_pt ..., mean_sigma_pt, mean_fit_pt and
  // mean_dFMQ_sigma_pt.
  bool uncertainty = false;
  // The Monte-Carlo check: mc_n, mc_failed (the share of the draws), then
  // mc_mean_logfO2_ and mc_mean_dFMQ_ with mean, sd, p2_5, p16, p50, p84
  // and p97_5 each, and mc_note.
  bool monteCarlo = false;
};

// The optional groups a run of this state gives (P and T from the analyses,
// the uncertainties, the Monte-Carlo check); warningList as asked.
ResultOptions ResultOptionsFor(const CalcState& st, bool warningList = false);

// program, method, method_key, sample, pressure_kbar, temperature_C (the
// values used), then R1_logfO2, R1_sigma, R1_dFMQ, ... for every reaction of
// the assemblage, FMQ_logfO2, mean_logfO2, mean_sigma, mean_dFMQ, mean_f,
// fit_limit, fit_ok, warnings and withheld; then the groups asked for, in
// the order of ResultOptions. The columns of the groups come after all
// others, so that a column's place does not depend on the options.
std::vector<ResultColumn> ResultColumns(const Assemblage& a, const ResultOptions& options = {});

// The warnings of a sample joined by "; ", as the table holds them.
std::string JoinedWarnings(const SampleResults& r);

// Hands the values of a sample's row to `v` in the order of ResultColumns:
// v.Text(text), v.Number(value), v.Bool(value), v.TextList(texts), or
// v.Missing() for a value the sample does not have (an equilibrium the method
// does not report, a mean it does not form, any result of a withheld sample).
template <class Visitor>
void VisitResultRow(const SampleResults& r, Visitor& v, const ResultOptions& options = {}) {
  v.Text(r.assemblage->name);
  v.Text(r.method);
  v.Text(r.methodKey);
  v.Text(r.sampleName);
  // P and T a sample does not have (a table's, with P and T from the
  // analyses) are empty fields.
  const auto condition = [&v](double value) {
    if (std::isnan(value)) {
      v.Missing();
    } else {
      v.Number(value);
    }
  };
  condition(r.pressure);
  condition(r.temperature);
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
  if (r.fmqReported) {
    v.Number(r.fmqLogFO2);
  } else {
    v.Missing();
  }
  if (r.meanFormed) {
    v.Number(r.meanLogFO2);
    v.Number(r.meanSigma);
    v.Number(r.meanDeltaFmq);
    v.Number(r.meanFit);
    v.Number(r.fitLimit);
    if (std::isnan(r.meanFit)) {
      v.Missing();
    } else {
      v.Bool(r.FitOk());
    }
  } else {
    for (int i = 0; i < 6; ++i) v.Missing();
  }
  v.Text(JoinedWarnings(r));
  v.Text(r.withheld);
  if (r.ptOn) {
    v.Text(r.ptPair);
    v.Text(r.ptStatus);
    v.Number(r.ptIterations);
    condition(r.pressureGiven);
    condition(r.temperatureGiven);
  }
  if (options.warningList) v.TextList(std::span<const std::string>(r.warnings));
  const bool results = !r.Withheld();
  const auto value = [&](bool has, double x) {
    if (has && !std::isnan(x)) {
      v.Number(x);
    } else {
      v.Missing();
    }
  };
  if (r.uncertaintyOn) {
    value(results, r.temperatureSigma);
    value(results, r.pressureSigma);
    for (int k = 1; k <= r.equilibriumCount; ++k) {
      value(r.equilibrium(k).reported, r.sigmaPt[static_cast<std::size_t>(k - 1)]);
    }
    value(r.meanFormed, r.meanSigmaPt);
    value(r.meanFormed, r.meanFitPt);
    value(r.meanFormed || r.equilibrium(1).reported, r.meanDeltaFmqSigmaPt);
  }
  if (r.monteCarloOn) {
    const bool drawn = results && r.mcDraws > 0;
    value(drawn, r.mcDraws);
    value(drawn, r.mcFailedShare);
    for (const DrawSummary* s : {&r.mcLogFO2, &r.mcDeltaFmq}) {
      value(drawn, s->mean);
      value(drawn, s->sd);
      for (double p : s->percentile) value(drawn, p);
    }
    v.Text(r.mcNote);
  }
}

}  // namespace ormic
