// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report.h"
#include "numeric/extended.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "chem/oxides.h"

namespace ormic {

namespace {

// Kept in extended precision so that FmqUncertainty divides by an extended ln 10.
constexpr Extended kLn10 = kExtendedLn10;

// Reaction texts start ten blanks after the DelFMQ column.
constexpr std::string_view kTextIndent = "          ";

// An end member missing from this list gets no activity row in the mineral table; the search is
// linear over the assemblage's names.
bool IsReportedEndMember(const Assemblage& a, std::string_view name) {
  const auto& names = a.reportedEndMembers;
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The widths 8 and 10 must match the label and number widths of the row writers below, or the
// columns drift apart.
void ColumnHeads(ReportWriter& out) {
  out.Text("Reaction", 8);
  out.Text("log(fO2)", 10);
  out.Text("+/-", 10);
  out.Text("DelFMQ", 10);
  out.LineEnd();
}

// k counts from 1: the reaction is reactions[k - 1], but logFO2[k] and covLogFO2(k, k) take k as
// is. The +/- column is the square root of the diagonal variance, and DelFMQ is logFO2 minus the
// buffer value, e.g. -8.50 - (-9.10) gives "0.60".
void EquilibriumRow(const CalcState& st, ReportWriter& out, int k) {
  const Reaction& r = st.assemblage->reactions[static_cast<std::size_t>(k - 1)];
  out.Text(r.label, 8);
  out.Number(st.results.logFO2[k], 10, 2);
  out.Number(std::sqrt(st.results.covLogFO2(k, k)), 10, 2);
  out.Number(st.results.logFO2[k] - st.results.fmqLogFO2, 10, 2);
  out.Text(kTextIndent);
  out.Text(r.text);
  out.LineEnd();
}

// The empty DelFMQ column is ten blanks, so the reaction text starts where it does in the
// equilibrium rows.
void FmqRow(const CalcState& st, ReportWriter& out) {
  out.Text("FMQ", 8);
  out.Number(st.results.fmqLogFO2, 10, 2);
  out.NumberExtended(FmqUncertainty(st.sample.rt), 10, 2);
  out.Char(' ', 10);
  out.Text(kTextIndent);
  out.Text("2mt + 3q = 3fa + 2O2");
  out.LineEnd();
}

// The brief layout shows only the buffer value, with no uncertainty and no reaction text.
void FmqValueRow(const CalcState& st, ReportWriter& out) {
  out.Text("FMQ", 8);
  out.Number(st.results.fmqLogFO2, 10, 2);
  out.LineEnd();
}

void MeanRow(const CalcState& st, ReportWriter& out) {
  out.Text("avfo2", 8);
  out.Number(st.results.meanLogFO2, 10, 2);
  out.Number(st.results.meanSigma, 10, 2);
  out.Number(st.results.meanLogFO2 - st.results.fmqLogFO2, 10, 2);
  out.Text("          with  f =");
  out.Number(st.results.meanFit, 6, 2);
  out.Text("   (limit ");
  out.Text(st.method().fitLimitText);
  out.Text(")");
  out.LineEnd();
}

// With the uncertainties of P and T: the mean (equilibrium 1 without one)
// with them, and the Monte-Carlo check of it.
void UncertaintyRows(const CalcState& st, ReportWriter& out) {
  // Invalid analyses give no P,T or MC rows even when uncertainties are on, in both layouts.
  if (!st.uncertainty.On() || MethodInvalid(st)) return;
  const Results& r = st.results;
  const bool mean = st.method().formsMean;
  // Without a mean the row shows equilibrium 1, logFO2[1] under the one-based indexing, yet it
  // still takes its sigma from withPt.meanSigma.
  const double value = mean ? r.meanLogFO2 : r.logFO2[1];
  out.Text("P,T", 8);
  out.Number(value, 10, 2);
  out.Number(r.withPt.meanSigma, 10, 2);
  out.Number(value - r.fmqLogFO2, 10, 2);
  out.Text("   +/-");
  out.Number(r.withPt.dfmqSigma, 6, 2);
  out.Text("   with sT =");
  out.Number(r.withPt.sigmaT, 4, 0);
  out.Text(" K, sP =");
  out.Number(r.withPt.sigmaP, 5, 1);
  out.Text(" kbar");
  out.LineEnd();
  const MonteCarloResult& mc = r.monteCarlo;
  // No MC row unless draws were made; the count of successes written below is draws - failed.
  if (mc.draws == 0) return;
  out.Text("MC", 8);
  out.Number(mc.logFO2.mean, 10, 2);
  out.Number(mc.logFO2.sd, 10, 2);
  out.Number(mc.dfmq.mean, 10, 2);
  out.Text("   +/-");
  out.Number(mc.dfmq.sd, 6, 2);
  out.Text("   16-84 %");
  out.Number(mc.logFO2.percentile[1], 7, 2);
  out.Text(" to");
  out.Number(mc.logFO2.percentile[3], 7, 2);
  out.Text(", ");
  out.Text(std::to_string(mc.draws - mc.failed));
  out.Text(" of ");
  out.Text(std::to_string(mc.draws));
  out.Text(" draws");
  out.LineEnd();
  if (!mc.note.empty()) {
    out.Text("* note: ");
    out.Text(mc.note);
    out.LineEnd();
  }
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
  // Five empty lines after the rule's own line end separate this sample from the next.
  for (int i = 0; i < 5; ++i) out.LineEnd();
}

// The old methods: equilibrium 1 and the value of the buffer; the closing
// rule ends no line.
void BriefResults(const CalcState& st, ReportWriter& out) {
  // The brief layout checks no invalidity and writes no garnet warning; UncertaintyRows still
  // tests MethodInvalid on its own.
  EquilibriumRow(st, out, 1);
  FmqValueRow(st, out);
  UncertaintyRows(st, out);
  WarningLines(st, out);
  out.Rule(38);
}

void FullResults(const CalcState& st, ReportWriter& out) {
  FmqRow(st, out);
  out.LineEnd();
  // For invalid analyses the method's invalidity text replaces the equilibria, the mean and the
  // uncertainty rows, while the warnings and the closing rule still follow.
  if (MethodInvalid(st)) {
    out.Text(st.method().invalidity.text);
    out.LineEnd();
  } else {
    for (int k = 1; k <= st.EquilibriumCount(); ++k) EquilibriumRow(st, out, k);
    out.LineEnd();
    if (st.method().formsMean) MeanRow(st, out);
    UncertaintyRows(st, out);
    if (!st.sample.garnetWarning.empty()) {
      out.Text(st.sample.garnetWarning);
      out.LineEnd();
    }
  }
  WarningLines(st, out);
  ClosingRule(out);
}

}  // namespace

bool MethodInvalid(const CalcState& st) {
  const Invalidity& v = st.method().invalidity;
  // A phase of 0 means the method sets no condition.
  if (v.phase == 0) return false;
  // The inputs are laid out by phase, then oxide: phase 2 with oxide j is at kOxideCount + j. The
  // test is strict, so a value equal to `below` passes.
  return st.inputs[(v.phase - 1) * kOxideCount + v.oxide] < v.below;
}

// With rt = 10000, 1700 / (10000 × 2.302585) ≈ 0.0738.
Extended FmqUncertainty(double rt) { return 1700.0_ext / (rt * kLn10); }

void WriteReportHead(const CalcState& st, ReportWriter& out, std::string_view ptLine,
                     std::string_view uncertaintyLine) {
  const Assemblage& a = *st.assemblage;
  if (a.leadingEmptyLine) out.LineEnd();
  out.Text(a.reportTitle);
  out.LineEnd();
  out.Text("Using method and data of ");
  out.Text(st.method().name);
  out.LineEnd();
  if (!ptLine.empty()) {
    out.Text(ptLine);
    out.LineEnd();
  }
  if (!uncertaintyLine.empty()) {
    out.Text(uncertaintyLine);
    out.LineEnd();
  }
  // The head always ends with an empty line, whichever optional lines were written.
  out.LineEnd();
}

void WritePtLines(const CalcState& st, ReportWriter& out) {
  const SamplePt& pt = st.sample.pt;
  for (int i = 0; i < pt.lineCount; ++i) {
    // Each line end comes before its text: the first one ends the sample header's closing rule,
    // and the last text is ended by the next writer.
    out.LineEnd();
    out.Text(pt.lines[i]);
  }
}

void WriteSampleHeader(const CalcState& st, ReportWriter& out) {
  if (st.assemblage->ruleBeforeSampleHeader) out.Rule(92);
  out.LineEnd();
  out.Text("Sample: ");
  out.Text(st.sample.name);
  out.Text("          for P = ");
  // The widths 5 and 4 fit values such as 30.0 kbar (" 30.0") and 1045 deg C ("1045"); a wider
  // value just takes more room.
  out.Number(st.sample.pressure, 5, 1);
  out.Text(" kbar   and T = ");
  out.Number(st.sample.temperature, 4, 0);
  out.Text(" deg C");
  out.LineEnd();
  // Left unended, like the other sections; the next writer's leading LineEnd ends it.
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
  // The total adds the unrounded values, so it can differ in the last place from the sum of the
  // shown columns.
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
  // The sigma of the total comes from the diagonal variances only.
  double varianceSum = 0;
  for (int i = 1; i <= kOxideCount; ++i) {
    out.Number(std::sqrt(st.line.covCations(i, i)), 7, 3);
    varianceSum += st.line.covCations(i, i);
  }
  // Without this flag the row ends after the oxide columns.
  if (st.assemblage->cationSigmaTotal) out.Number(std::sqrt(varianceSum), 7, 3);
  out.LineEnd();

  // Rows are capped at kMaxSlots whatever endMemberCount says.
  const int rows = std::min(m.endMemberCount, kMaxSlots);
  for (int j = 1; j <= rows; ++j) {
    const std::string_view name = m.endMemberNames[j];
    if (!IsReportedEndMember(*st.assemblage, name)) continue;
    out.Text("ln a (");
    out.Text(name);
    out.Text(")");
    // The '=' signs pad the label so that names up to six characters line up, e.g. "fa" gets four.
    out.Char('=', 6 - static_cast<int>(name.size()));
    // ln a is the ideal part plus the activity coefficient term.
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
  ColumnHeads(out);
  if (st.method().layout == ResultsLayout::kBrief) {
    BriefResults(st, out);
  } else {
    FullResults(st, out);
  }
}

}  // namespace ormic
