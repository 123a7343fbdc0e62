#include "report/results_csv.h"

#include <charconv>
#include <cmath>

namespace ormic {

namespace {

void AppendNumber(std::string& row, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  row.append(buf, r.ptr);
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

std::string_view MethodName(const CalcState& st) {
  if (!st.useOldMethod) return "Castrell, Quillan & Pennow 2016";
  return st.program == Program::Vantor ? "Gudmundsson & Wood 1995" : "Bryndzia & Wood 1990";
}

// Whether the method reports equilibrium k and the mean. The old methods report
// equilibrium 1 only; a spinel without Fe3+ invalidates the new method's.
bool Reported(const CalcState& st, int k) {
  if (st.program == Program::Brenmar && !st.useOldMethod && st.inputs[5] < 0.005) return false;
  return !st.useOldMethod || k == 1;
}

bool MeanFormed(const CalcState& st) {
  return !st.useOldMethod && Reported(st, 1);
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
  std::string row;
  row += st.program == Program::Vantor ? "vantor" : "brenmar";
  row += ',';
  AppendField(row, MethodName(st));
  row += ',';
  AppendField(row, st.sampleName);
  row += ',';
  AppendNumber(row, st.pressure);
  row += ',';
  AppendNumber(row, st.enteredTemperature);
  for (int k = 1; k <= st.EquilibriumCount(); ++k) {
    if (Reported(st, k)) {
      row += ',';
      AppendNumber(row, st.logFO2[k]);
      row += ',';
      AppendNumber(row, std::sqrt(st.covLogFO2(k, k)));
      row += ',';
      AppendNumber(row, st.logFO2[k] - st.fmqLogFO2);
    } else {
      row += ",,,";
    }
  }
  row += ',';
  AppendNumber(row, st.fmqLogFO2);
  if (MeanFormed(st)) {
    for (const double v : {st.meanLogFO2, st.meanSigma, st.meanLogFO2 - st.fmqLogFO2, st.meanFit}) {
      row += ',';
      AppendNumber(row, v);
    }
  } else {
    row += ",,,,";
  }
  std::string warnings;
  auto add = [&warnings](std::string_view w) {
    if (!warnings.empty()) warnings += "; ";
    warnings += w;
  };
  if (!st.garnetWarning.empty()) add(st.garnetWarning);
  if (st.program == Program::Brenmar && !st.useOldMethod && st.inputs[5] < 0.005) {
    add("No Fe3+ in spinel. Calculation invalid");
  }
  for (int i = 0; i < st.warnings.count; ++i) add(st.warnings.lines[i]);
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
