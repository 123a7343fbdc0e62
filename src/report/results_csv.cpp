// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/results_csv.h"

#include "report/sample_results.h"
#include "numeric/number_text.h"

namespace ormic {

namespace {

void AppendNumber(std::string& row, double v) {
  AppendShortest(row, v);
}

void AppendField(std::string& row, std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) {
    row.append(text);
    return;
  }
  row.push_back('"');
  for (const char c : text) {
    if (c == '"') row.push_back('"');
    row.push_back(c);
  }
  row.push_back('"');
}

}  // namespace

std::string CsvPathForReport(std::string_view reportPath) {
  std::string path(reportPath);
  constexpr std::string_view kTxt = ".txt";
  if (path.size() >= kTxt.size() && path.compare(path.size() - kTxt.size(), kTxt.size(), kTxt) == 0) {
    path.resize(path.size() - kTxt.size());
  }
  return path + ".csv";
}

std::string CsvHeader(Program program) {
  std::string h = "program,method,sample,pressure_kbar,temperature_C";
  const int n = program == Program::Vantor ? 4 : 3;
  for (int k = 1; k <= n; ++k) {
    const std::string r = "R" + std::to_string(k);
    h += "," + r + "_logfO2," + r + "_sigma," + r + "_dFMQ";
  }
  h += ",FMQ_logfO2,mean_logfO2,mean_sigma,mean_dFMQ,mean_f,warnings";
  return h;
}

std::string CsvRow(const CalcState& st) {
  const SampleResults r = ExtractSampleResults(st);
  std::string row;
  row += r.program == Program::Vantor ? "vantor" : "brenmar";
  row += ',';
  AppendField(row, r.method);
  row += ',';
  AppendField(row, r.sampleName);
  row += ',';
  AppendNumber(row, r.pressure);
  row += ',';
  AppendNumber(row, r.temperature);
  for (int k = 1; k <= r.equilibriumCount; ++k) {
    const EquilibriumResult& e = r.equilibrium(k);
    if (e.reported) {
      for (const double v : {e.logFO2, e.sigma, e.deltaFmq}) {
        row += ',';
        AppendNumber(row, v);
      }
    } else {
      row += ",,,";
    }
  }
  row += ',';
  AppendNumber(row, r.fmqLogFO2);
  if (r.meanFormed) {
    for (const double v : {r.meanLogFO2, r.meanSigma, r.meanDeltaFmq, r.meanFit}) {
      row += ',';
      AppendNumber(row, v);
    }
  } else {
    row += ",,,,";
  }
  std::string warnings;
  for (const std::string& w : r.warnings) {
    if (!warnings.empty()) warnings += "; ";
    warnings += w;
  }
  row += ',';
  AppendField(row, warnings);
  return row;
}

void CsvResults::OnRunStart(const std::string& reportPath) {
  path_ = CsvPathForReport(reportPath);
  out_.Create(path_);
  out_.Text(CsvHeader(program_));
  out_.Text("\r\n");
}

void CsvResults::OnSampleResults(const CalcState& st) {
  out_.Text(CsvRow(st));
  out_.Text("\r\n");
}

void CsvResults::OnRunEnd() { out_.Close(); }

}  // namespace ormic
