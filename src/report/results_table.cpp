// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/results_table.h"

namespace ormic {

std::vector<ResultColumn> ResultColumns(const Assemblage& a, const ResultOptions& options) {
  // The base columns come first. With reactions R1 and R2 there are 6 fixed, 6 per-reaction, 6
  // mean and 3 closing columns, 21 in all.
  std::vector<ResultColumn> columns = {{"program", ColumnKind::kText},
                                       {"method", ColumnKind::kText},
                                       {"method_key", ColumnKind::kText},
                                       {"sample", ColumnKind::kText},
                                       {"pressure_kbar", ColumnKind::kNumber},
                                       {"temperature_C", ColumnKind::kNumber}};
  for (const Reaction& r : a.reactions) {
    // Each reaction adds its columns in the order logfO2, sigma, dFMQ, matching the order in which
    // VisitResultRow hands over an equilibrium's values.
    for (const char* value : {"_logfO2", "_sigma", "_dFMQ"}) {
      columns.push_back({std::string(r.label) + value, ColumnKind::kNumber});
    }
  }
  for (const char* name :
       {"FMQ_logfO2", "mean_logfO2", "mean_sigma", "mean_dFMQ", "mean_f", "fit_limit"}) {
    columns.push_back({name, ColumnKind::kNumber});
  }
  columns.push_back({"fit_ok", ColumnKind::kBool});
  columns.push_back({"warnings", ColumnKind::kText});
  columns.push_back({"withheld", ColumnKind::kText});
  if (options.pt) {
    columns.insert(columns.end(), {{"pt_pair", ColumnKind::kText},
                                   {"pt_status", ColumnKind::kText},
                                   {"pt_iterations", ColumnKind::kNumber},
                                   {"pressure_given_kbar", ColumnKind::kNumber},
                                   {"temperature_given_C", ColumnKind::kNumber}});
  }
  // The list is a single kTextList column, beside the joined warnings column.
  if (options.warningList) columns.push_back({"warnings_list", ColumnKind::kTextList});
  if (options.uncertainty) {
    columns.push_back({"temperature_sigma_C", ColumnKind::kNumber});
    columns.push_back({"pressure_sigma_kbar", ColumnKind::kNumber});
    for (const Reaction& r : a.reactions) {
      // There is one _sigma_pt column per reaction, in the assemblage's reaction order, matching
      // the sigmaPt values of VisitResultRow.
      columns.push_back({std::string(r.label) + "_sigma_pt", ColumnKind::kNumber});
    }
    for (const char* name : {"mean_sigma_pt", "mean_fit_pt", "mean_dFMQ_sigma_pt"}) {
      columns.push_back({name, ColumnKind::kNumber});
    }
  }
  if (options.monteCarlo) {
    columns.push_back({"mc_n", ColumnKind::kNumber});
    columns.push_back({"mc_failed", ColumnKind::kNumber});
    for (const char* quantity : {"mean_logfO2", "mean_dFMQ"}) {
      // Both quantities share one pattern, for example "mc_mean_dFMQ_sd", then one column for each
      // name in kDrawPercentNames.
      const std::string stem = std::string("mc_") + quantity + "_";
      columns.push_back({stem + "mean", ColumnKind::kNumber});
      columns.push_back({stem + "sd", ColumnKind::kNumber});
      for (std::string_view p : kDrawPercentNames) {
        columns.push_back({stem + std::string(p), ColumnKind::kNumber});
      }
    }
    columns.push_back({"mc_note", ColumnKind::kText});
  }
  return columns;
}

ResultOptions ResultOptionsFor(const CalcState& st, bool warningList) {
  ResultOptions options;
  options.pt = st.pt.on;
  // warningList comes from the caller, not from the state. Monte-Carlo columns appear when the
  // state's monteCarlo count is above zero.
  options.warningList = warningList;
  options.uncertainty = st.uncertainty.On();
  options.monteCarlo = st.uncertainty.monteCarlo > 0;
  return options;
}

std::string JoinedWarnings(const SampleResults& r) {
  // A sample without warnings gives an empty text, and each later warning is joined after "; ".
  std::string joined;
  for (const std::string& w : r.warnings) {
    if (!joined.empty()) joined += "; ";
    joined += w;
  }
  return joined;
}

}  // namespace ormic
