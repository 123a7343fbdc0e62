// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report.h"
#include "numeric/extended.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "chem/oxides.h"

namespace ormic {

namespace {

constexpr Extended kLn10 = kExtendedLn10;
constexpr std::string_view kNewMethod =
    "Using method and data of Castrell, Quillan & Pennow 2016";

struct Reaction {
  std::string_view label;
  std::string_view text;
};

constexpr Reaction kGarnetReactions[] = {
    {"R1", "          2ski = 4fa + fs + O2"},
    {"R2", "          2ski + fo = 5fa + en + O2"},
    {"R3", "          6ski + 2py = 2alm + 12fa + 3en + 3O2"},
    {"R4", "          2py + 2andr + 2fs = 2gr + 4fa + 3en + O2"},
};

constexpr Reaction kSpinelReactions[] = {
    {"R1", "          2mt + 3fs = 6fa + O2"},
    {"R2", "          2mt + 3en = 3fa + 3fo + O2"},
    {"R3", "          2mt + 3en + 6herc = 6sp + 6fa + O2"},
};

bool IsReportedEndMember(Program program, std::string_view name) {
  static constexpr std::string_view kGarnetProgram[] = {"sk", "py", "al", "fa",
                                                        "fo", "fs", "en"};
  static constexpr std::string_view kSpinelProgram[] = {"mt", "fa", "fs", "fo",
                                                        "sp", "en", "hc"};
  const auto& names = program == Program::Vantor ? kGarnetProgram : kSpinelProgram;
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

void ColumnHeads(ReportWriter& out) {
  out.Text("Reaction", 8);
  out.Text("log(fO2)", 10);
  out.Text("+/-", 10);
  out.Text("DelFMQ", 10);
  out.LineEnd();
}

void EquilibriumRow(const CalcState& st, ReportWriter& out, int k, const Reaction& r) {
  out.Text(r.label, 8);
  out.Number(st.results.logFO2[k], 10, 2);
  out.Number(std::sqrt(st.results.covLogFO2(k, k)), 10, 2);
  out.Number(st.results.logFO2[k] - st.results.fmqLogFO2, 10, 2);
  out.Text(r.text);
  out.LineEnd();
}

void FmqRow(const CalcState& st, ReportWriter& out) {
  out.Text("FMQ", 8);
  out.Number(st.results.fmqLogFO2, 10, 2);
  out.NumberExtended(FmqUncertainty(st.sample.rt), 10, 2);
  out.Char(' ', 10);
  out.Text("          2mt + 3q = 3fa + 2O2");
  out.LineEnd();
}

void FmqValueRow(const CalcState& st, ReportWriter& out) {
  out.Text("FMQ", 8);
  out.Number(st.results.fmqLogFO2, 10, 2);
  out.LineEnd();
}

void MeanRow(const CalcState& st, ReportWriter& out, std::string_view limit) {
  out.Text("avfo2", 8);
  out.Number(st.results.meanLogFO2, 10, 2);
  out.Number(st.results.meanSigma, 10, 2);
  out.Number(st.results.meanLogFO2 - st.results.fmqLogFO2, 10, 2);
  out.Text("          with  f =");
  out.Number(st.results.meanFit, 6, 2);
  out.Text(limit);
  out.LineEnd();
}

void WarningLines(const CalcState& st, ReportWriter& out) {
  for (int i = 0; i < st.sample.warnings.count; ++i) {
    out.Text(st.sample.warnings.lines[i]);
    out.LineEnd();
  }
}

void ClosingRule(ReportWriter& out) {
  out.Rule(38);
  out.LineEnd();
  for (int i = 0; i < 5; ++i) out.LineEnd();
}

void GarnetResults(const CalcState& st, ReportWriter& out) {
  ColumnHeads(out);
  if (st.useOldMethod) {
    EquilibriumRow(st, out, 1, kGarnetReactions[0]);
    FmqValueRow(st, out);
    WarningLines(st, out);
    out.Rule(38);
    return;
  }
  FmqRow(st, out);
  out.LineEnd();
  for (int k = 1; k <= 4; ++k) EquilibriumRow(st, out, k, kGarnetReactions[k - 1]);
  out.LineEnd();
  MeanRow(st, out, "   (limit 1.61)");
  if (!st.sample.garnetWarning.empty()) {
    out.Text(st.sample.garnetWarning);
    out.LineEnd();
  }
  WarningLines(st, out);
  ClosingRule(out);
}

void SpinelResults(const CalcState& st, ReportWriter& out) {
  ColumnHeads(out);
  if (st.useOldMethod) {
    EquilibriumRow(st, out, 1, kSpinelReactions[0]);
    FmqValueRow(st, out);
    WarningLines(st, out);
    out.Rule(38);
    return;
  }
  FmqRow(st, out);
  out.LineEnd();
  if (SpinelWithoutFe3(st)) {
    out.Text("No Fe3+ in spinel. Calculation invalid");
    out.LineEnd();
  } else {
    for (int k = 1; k <= 3; ++k) EquilibriumRow(st, out, k, kSpinelReactions[k - 1]);
    out.LineEnd();
    MeanRow(st, out, "   (limit 1.73)");
  }
  WarningLines(st, out);
  ClosingRule(out);
}

}  // namespace

bool SpinelWithoutFe3(const CalcState& st) {
  return st.program == Program::Brenmar && !st.useOldMethod && st.inputs[kFe2O3] < 0.005;
}

Extended FmqUncertainty(double rt) { return 1700.0_ext / (rt * kLn10); }

void WriteReportHead(const CalcState& st, ReportWriter& out) {
  if (st.program == Program::Vantor) {
    out.Text("Output from program Vantor (Quillan, modified Jan 2016)");
    out.LineEnd();
    out.Text(st.useOldMethod ? "Using method and data of Gudmundsson & Wood 1995"
                             : kNewMethod);
  } else {
    out.Text("Output from program brenmar (Quillan, modified Jan 2016)");
    out.LineEnd();
    out.Text(st.useOldMethod ? "Using method and data of Bryndzia & Wood 1990"
                             : kNewMethod);
  }
  out.LineEnd();
  out.LineEnd();
}

void WriteSampleHeader(const CalcState& st, ReportWriter& out) {
  if (st.program == Program::Vantor) {
    out.Rule(92);
  }
  out.LineEnd();
  out.Text("Sample: ");
  out.Text(st.sample.name);
  out.Text("          for P = ");
  out.Number(st.sample.pressure, 5, 1);
  out.Text(" kbar   and T = ");
  out.Number(st.sample.temperature, 4, 0);
  out.Text(" deg C");
  out.LineEnd();
  out.Rule(92);
}

void WriteMineralTable(const CalcState& st, ReportWriter& out) {
  const MineralState& m = st.line.mineral;
  out.LineEnd();
  out.Text(st.run.phaseNames[st.line.phaseCode]);
  out.LineEnd();

  out.Text("oxides  ", 8);
  for (int i = 1; i <= kOxideCount; ++i) out.Text(kOxideTable[i].label, 7);
  out.Text("Total", 7);
  out.LineEnd();

  out.Text("wt %    ", 8);
  double sum = 0;
  for (int i = 1; i <= kOxideCount; ++i) {
    out.Number(m.analysis[i], 7, 2);
    sum += m.analysis[i];
  }
  out.Number(sum, 7, 2);
  out.LineEnd();

  out.Text("cations ", 8);
  for (int i = 1; i <= kOxideCount; ++i) out.Number(m.cations[i], 7, 3);
  out.Number(m.cationTotal, 7, 3);
  out.LineEnd();

  out.Text("cat +/- ", 8);
  double varianceSum = 0;
  for (int i = 1; i <= kOxideCount; ++i) {
    out.Number(std::sqrt(st.line.covCations(i, i)), 7, 3);
    varianceSum += st.line.covCations(i, i);
  }
  if (st.program == Program::Brenmar) out.Number(std::sqrt(varianceSum), 7, 3);
  out.LineEnd();

  const int rows = std::min(m.endMemberCount, kMaxSlots);
  for (int j = 1; j <= rows; ++j) {
    const std::string_view name = m.endMemberNames[j];
    if (!IsReportedEndMember(st.program, name)) continue;
    out.Text("ln a (");
    out.Text(name);
    out.Text(")");
    out.Char('=', 6 - static_cast<int>(name.size()));
    out.Number(m.lnIdeal[j] + m.lnGamma[j], 8, 2);
    out.Text(" (+/-");
    out.Number(std::sqrt(st.line.covLnA(j, j)), 5, 2);
    out.Text(")");
    out.LineEnd();
  }
}

void WriteResults(const CalcState& st, ReportWriter& out) {
  out.LineEnd();
  out.Rule(38);
  out.LineEnd();
  if (st.program == Program::Vantor) {
    GarnetResults(st, out);
  } else {
    SpinelResults(st, out);
  }
}

}  // namespace ormic
