// SPDX-License-Identifier: GPL-3.0-or-later
// Layout of the report: head, sample header, mineral table and results section
// of both programs under both methods, the lines that join, and the warning
// lines about a sample's mineral lines.
#include "assemblages/assemblages.h"
#include "report/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chem/oxides.h"
#include "run/run_error.h"
#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"
#include "stats/weighted_mean.h"

namespace ormic {
namespace {

// Dash rules: 38 wide for the results section and 92 for the sample header. A rule left open joins
// the next one on a single line, which gives the 130-dash (38+92) and 184-dash (92+92) lines
// tested below.
const std::string kRule38(38, '-');
const std::string kRule92(92, '-');

// The method flag is set before DataSetup runs, and the caller owns the heap-allocated state.
std::unique_ptr<CalcState> State(const Assemblage* p, bool oldMethod = false) {
  auto st = std::make_unique<CalcState>(*p);
  st->useOldMethod = oldMethod;
  DataSetup(*st);
  return st;
}

// Runs one write call against a fresh in-memory writer and copies its text out, so the result
// stays valid after the writer is gone.
template <class Fn>
std::string Written(Fn write) {
  ReportWriter out;
  out.CreateInMemory();
  write(out);
  return std::string(out.text());
}

// Always keeps the piece after the last newline. Text ending in a newline therefore yields a final
// empty string, and text without one yields a single element; the expected shapes below count on
// this.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', start)) {
    lines.push_back(text.substr(start, p - start));
    start = p + 1;
  }
  lines.push_back(text.substr(start));  // after the last line end
  return lines;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

// The size check comes first so the subtraction cannot wrap for a suffix longer than s.
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ---------------------------------------------------------------------------
// Report head and sample header

TEST(ReportHeadTest, ProgramLineMethodLineAndEmptyLine) {
  // Expected head per program and method: the method line changes with oldMethod, the spinel
  // program puts an empty line first, and every head ends with an empty line.
  struct Row {
    const Assemblage* program;
    bool oldMethod;
    std::string text;
  } rows[] = {
      {&kVantorAssemblage, false,
       "Output from program Vantor (Quillan, modified Jan 2016)\n"
       "Using method and data of Castrell, Quillan & Pennow 2016\n\n"},
      {&kVantorAssemblage, true,
       "Output from program Vantor (Quillan, modified Jan 2016)\n"
       "Using method and data of Gudmundsson & Wood 1995\n\n"},
      // The spinel program's report starts with an empty line.
      {&kBrenmarAssemblage, false,
       "\nOutput from program brenmar (Quillan, modified Jan 2016)\n"
       "Using method and data of Castrell, Quillan & Pennow 2016\n\n"},
      {&kBrenmarAssemblage, true,
       "\nOutput from program brenmar (Quillan, modified Jan 2016)\n"
       "Using method and data of Bryndzia & Wood 1990\n\n"},
  };
  for (const Row& r : rows) {
    auto st = State(r.program, r.oldMethod);
    EXPECT_EQ(Written([&](ReportWriter& out) { WriteReportHead(*st, out); }), r.text);
  }
}

struct HeaderCase {
  const char* label;
  const Assemblage* program;
  std::string name;
  double pressure;
  double temperature;  // as read, deg C
  std::string text;
};

class SampleHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

// Only WriteSampleHeader runs. The text is an opening rule (for the spinel program, a line end
// instead), the sample line, and a closing rule with no line end after it.
TEST_P(SampleHeaderTest, RuleNameLineAndOpenRule) {
  const HeaderCase& c = GetParam();
  auto st = State(c.program);
  st->sample.name = c.name;
  st->sample.pressure = c.pressure;
  st->sample.temperature = c.temperature;
  EXPECT_EQ(Written([&](ReportWriter& out) { WriteSampleHeader(*st, out); }), c.text);
}

// The name goes out as read, spaces and tab included. An empty name still leaves the ten spaces
// before "for P".
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleHeaderTest,
    ::testing::Values(
        HeaderCase{"Garnet", &kVantorAssemblage, "KV-01 coarse", 15, 1000,
                   kRule92 + "\nSample: KV-01 coarse          for P =  15.0 kbar   and T = 1000 "
                             "deg C\n" + kRule92},
        HeaderCase{"NameAsRead", &kVantorAssemblage, " *\t", 35.25, 965.4,
                   kRule92 + "\nSample:  *\t          for P =  35.3 kbar   and T =  965 deg C\n" +
                       kRule92},
        HeaderCase{"WideValues", &kVantorAssemblage, "", 123.45, 10000.5,
                   kRule92 + "\nSample:           for P = 123.5 kbar   and T = 10001 deg C\n" +
                       kRule92},
        HeaderCase{"NegativeValues", &kVantorAssemblage, "x", -5, -20,
                   kRule92 + "\nSample: x          for P =  -5.0 kbar   and T =  -20 deg C\n" +
                       kRule92},
        // The spinel program ends the current line instead of a first rule.
        HeaderCase{"Spinel", &kBrenmarAssemblage, "SP-11", 15, 1010,
                   "\nSample: SP-11          for P =  15.0 kbar   and T = 1010 deg C\n" +
                       kRule92}),
    [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// Mineral table

void FillMineral(CalcState& st, int phaseCode) {
  // Fills the current mineral line with fixed numbers shared by the table tests; only phaseCode
  // changes between callers.
  MineralState& m = st.line.mineral;
  // The analysis sums to 99.44, which is the total the wt % row prints.
  const double analysis[] = {41.6, 0.12, 22.3, 1.9, 0.55, 6.9, 0.33, 20.4, 5.3, 0.04, 0.0};
  const double cations[] = {2.9876, 0.0064, 1.8934, 0.1078, 0.0298, 0.4155,
                            0.0210, 2.1807, 0.4088, 0.0056, 0.0};
  for (int i = 1; i <= kOxideCount; ++i) {
    m.analysis[i] = analysis[i - 1];
    m.cations[i] = cations[i - 1];
    // Only the diagonal is set: entry i gets (0.001 i) squared, whose root prints as 0.001 up to
    // 0.011 in the cat +/- row.
    st.line.covCations(i, i) = (i * 0.001) * (i * 0.001);
  }
  m.analysisTotal = 12.34;  // stale: the table sums the analysis itself
  m.cationTotal = 8.0123;
  // phaseCode chooses the name line: 1 gives g under the garnet program and sp under the spinel
  // program, and 3 gives ol.
  st.line.phaseCode = phaseCode;
  m.endMemberCount = 6;
  const char* names[] = {"py", "al", "gr", "sk", "mt", "hc"};
  // ln a is ln ideal plus ln gamma, and its +/- is the root of the covLnA diagonal. For py, -1.2 +
  // 0.05 = -1.15 with root(0.0009) = 0.03; for mt, -3.0 + 0.5 = -2.50 with 0.05. Which of the six
  // rows print depends on the program.
  const double ideal[] = {-1.2, -2.5, -0.7, -30.0, -3.0, -1.0};
  const double gamma[] = {0.05, 0.1, 0.2, 0.0, 0.5, -0.25};
  const double var[] = {0.0009, 0.0016, 0.01, 0.0, 0.0025, 0.0036};
  for (int j = 1; j <= 6; ++j) {
    m.endMemberNames[j] = names[j - 1];
    m.lnIdeal[j] = ideal[j - 1];
    m.lnGamma[j] = gamma[j - 1];
    st.line.covLnA(j, j) = var[j - 1];
  }
}

// Each row is an eight-character label followed by 7-wide columns. With the total that makes 8 +
// 12 * 7 = 92; the cat +/- row has eleven columns and makes 85.
const std::string kOxidesLine =
    "oxides     SiO2   TiO2  Al2O3  Cr2O3  Fe2O3    FeO    MnO    MgO    CaO   Na2O    K2O  "
    "Total";
const std::string kWtLine =
    "wt %      41.60   0.12  22.30   1.90   0.55   6.90   0.33  20.40   5.30   0.04   0.00  "
    "99.44";
const std::string kCationsLine =
    "cations   2.988  0.006  1.893  0.108  0.030  0.416  0.021  2.181  0.409  0.006  0.000  "
    "8.012";
const std::string kCatSigmaLine =
    "cat +/-   0.001  0.002  0.003  0.004  0.005  0.006  0.007  0.008  0.009  0.010  0.011";

// Of the six end members, the garnet program prints only py, al and sk, in slot order, and its cat
// +/- row has no total column.
TEST(MineralTableTest, GarnetProgramTable) {
  auto st = State(&kVantorAssemblage);
  FillMineral(*st, 1);
  const std::string want = "\ng\n" + kOxidesLine + "\n" + kWtLine + "\n" + kCationsLine +
                           "\n" + kCatSigmaLine + "\n" +
                           "ln a (py)   =   -1.15 (+/- 0.03)\n"
                           "ln a (al)   =   -2.40 (+/- 0.04)\n"
                           "ln a (sk)   =  -30.00 (+/- 0.00)\n";
  EXPECT_EQ(Written([&](ReportWriter& out) { WriteMineralTable(*st, out); }), want);
  EXPECT_EQ(kOxidesLine.size(), 92u);
  EXPECT_EQ(kWtLine.size(), 92u);
  EXPECT_EQ(kCationsLine.size(), 92u);
}

// The spinel program adds the root of the summed cation variances under the
// total and reports its own end-member names.
TEST(MineralTableTest, SpinelProgramTable) {
  auto st = State(&kBrenmarAssemblage);
  FillMineral(*st, 1);
  // 0.022 is the root of 0.000506, the sum of (0.001 i) squared for i = 1 to 11; it fills the cat
  // +/- row to 92 characters.
  const std::string want = "\nsp\n" + kOxidesLine + "\n" + kWtLine + "\n" + kCationsLine +
                           "\n" + kCatSigmaLine + "  0.022\n" +
                           "ln a (mt)   =   -2.50 (+/- 0.05)\n"
                           "ln a (hc)   =   -1.25 (+/- 0.06)\n";
  EXPECT_EQ(Written([&](ReportWriter& out) { WriteMineralTable(*st, out); }), want);
}

// Tries twenty-one names in batches of kMaxSlots, filling the slots from 1 each time. The expected
// rows are built in the same loop, so the test checks which names a program prints and that they
// keep slot order; names outside its list, such as gr, print nothing.
TEST(MineralTableTest, ReportedEndMemberNamesOfEachProgram) {
  const char* all[] = {"sk", "py", "al", "fa", "fo", "fs", "en", "mt", "sp", "hc",
                       "gr", "uv", "mgts", "di", "hed", "jd", "cats", "acm", "alm", "andr", "mc"};
  for (const Assemblage* const p : {&kVantorAssemblage, &kBrenmarAssemblage}) {
    auto st = State(p);
    FillMineral(*st, 2);
    std::string rows;
    const std::vector<std::string> reported =
        p == &kVantorAssemblage
            ? std::vector<std::string>{"sk", "py", "al", "fa", "fo", "fs", "en"}
            : std::vector<std::string>{"fa", "fo", "fs", "en", "mt", "sp", "hc"};
    // Eleven slots at a time, in slot order.
    for (std::size_t first = 0; first < std::size(all); first += kMaxSlots) {
      std::string want;
      int count = 0;
      for (std::size_t k = first; k < std::size(all) && count < kMaxSlots; ++k) {
        ++count;
        st->line.mineral.endMemberNames[count] = all[k];
        st->line.mineral.lnIdeal[count] = -1;
        st->line.mineral.lnGamma[count] = 0;
        // Zero variance and an ln a of -1 make every printed row the same apart from its name.
        st->line.covLnA(count, count) = 0;
        for (const std::string& r : reported) {
          if (r == all[k]) want += "ln a (" + r + ")   =   -1.00 (+/- 0.00)\n";
        }
      }
      st->line.mineral.endMemberCount = count;
      const std::string text = Written([&](ReportWriter& out) { WriteMineralTable(*st, out); });
      // Only the text from the first ln a row is compared; a batch with no reported name must have
      // no such row at all.
      const std::size_t rowsStart = text.find("ln a (");
      EXPECT_EQ(rowsStart == std::string::npos ? "" : text.substr(rowsStart), want)
          << (p == &kVantorAssemblage ? "vantor" : "brenmar") << " from " << all[first];
    }
  }
}

TEST(MineralTableTest, OnlySlotsUpToTheEndMemberCount) {
  auto st = State(&kVantorAssemblage);
  FillMineral(*st, 3);
  st->line.mineral.endMemberCount = 2;  // "sk" in slot 4 is left from another model
  const std::string text = Written([&](ReportWriter& out) { WriteMineralTable(*st, out); });
  // al in slot 2 still prints; a row from slot 4 would mean the count was ignored.
  EXPECT_NE(text.find("ln a (al)"), std::string::npos);
  EXPECT_EQ(text.find("ln a (sk)"), std::string::npos);
  EXPECT_TRUE(StartsWith(text, "\nol\n"));
}

TEST(MineralTableTest, CodeWithoutNameGivesAnEmptyNameLine) {
  // Codes without a phase name, for each program, still write the name line, empty, so the table
  // starts with two line ends.
  for (const auto& [program, code] : {std::pair{&kVantorAssemblage, 59}, std::pair{&kVantorAssemblage, 5},
                                      std::pair{&kBrenmarAssemblage, 49},
                                      std::pair{&kBrenmarAssemblage, 4}}) {
    auto st = State(program);
    FillMineral(*st, code);
    const std::string text = Written([&](ReportWriter& out) { WriteMineralTable(*st, out); });
    EXPECT_TRUE(StartsWith(text, "\n\n" + kOxidesLine + "\n")) << code;
  }
}

TEST(MineralTableTest, NotFiniteValuesKeepTheirColumns) {
  auto st = State(&kVantorAssemblage);
  FillMineral(*st, 1);
  // A NaN cation, an infinite total and a negative-zero analysis each keep their 7-wide column ("
  // Nan", "   +Inf", "-0.00"); the -0.0 leaves the 99.44 sum unchanged.
  st->line.mineral.cations[kSi] = std::numeric_limits<double>::quiet_NaN();
  st->line.mineral.cationTotal = std::numeric_limits<double>::infinity();
  st->line.mineral.analysis[kK2O] = -0.0;
  const std::vector<std::string> lines =
      SplitLines(Written([&](ReportWriter& out) { WriteMineralTable(*st, out); }));
  // Index 0 is the empty line from the table's leading line end, 1 is the name and 2 the oxides
  // row.
  EXPECT_EQ(lines[3],
            "wt %      41.60   0.12  22.30   1.90   0.55   6.90   0.33  20.40   5.30   0.04  "
            "-0.00  99.44");
  EXPECT_EQ(lines[4],
            "cations     Nan  0.006  1.893  0.108  0.030  0.416  0.021  2.181  0.409  0.006  "
            "0.000   +Inf");
}

// ---------------------------------------------------------------------------
// Results section

void FillResults(CalcState& st) {
  // Each equilibrium row shows logFO2, the root of its variance, and logFO2 minus fmqLogFO2. R1
  // gives -9.50, root(0.0441) = 0.21 and -9.504 + 8 = -1.50; R2 gives -10.13, 0.25 and -2.13. Only
  // the first EquilibriumCount entries are set: four under the garnet program and three under the
  // spinel one.
  const double logFO2[] = {-9.504, -10.126, -8.5, -9.0};
  const double var[] = {0.0441, 0.0625, 0.36, 0.01};
  for (int k = 1; k <= st.EquilibriumCount(); ++k) {
    st.results.logFO2[k] = logFO2[k - 1];
    st.results.covLogFO2(k, k) = var[k - 1];
  }
  st.results.fmqLogFO2 = -8.0;
  st.sample.temperature = 1273;
  st.sample.rt = 8.3143 * 1273;  // the FMQ uncertainty is then 0.0698
  // The mean row prints -9.30, 0.12, -9.3 + 8 = -1.30 and f = 1.23. inputs[kFe2O3] is the stored
  // spinel Fe2O3, which each results case overrides.
  st.results.meanLogFO2 = -9.3;
  st.results.meanSigma = 0.12;
  st.results.meanFit = 1.234;
  st.inputs[kFe2O3] = 0.5;
}

const std::string kHeads = "Reaction  log(fO2)       +/-    DelFMQ\n";
// kFmqRow is the new method's FMQ row with its uncertainty and reaction; kFmqValueRow is the old
// method's row, with the value only.
const std::string kFmqRow =
    "     FMQ     -8.00      0.07                    2mt + 3q = 3fa + 2O2\n";
const std::string kFmqValueRow = "     FMQ     -8.00\n";
const std::string kGarnetR1 =
    "      R1     -9.50      0.21     -1.50          2ski = 4fa + fs + O2\n";
const std::string kGarnetRows =
    kGarnetR1 +
    "      R2    -10.13      0.25     -2.13          2ski + fo = 5fa + en + O2\n"
    "      R3     -8.50      0.60     -0.50          6ski + 2py = 2alm + 12fa + 3en + 3O2\n"
    "      R4     -9.00      0.10     -1.00          2py + 2andr + 2fs = 2gr + 4fa + 3en + O2\n";
const std::string kSpinelR1 =
    "      R1     -9.50      0.21     -1.50          2mt + 3fs = 6fa + O2\n";
const std::string kSpinelRows =
    kSpinelR1 +
    "      R2    -10.13      0.25     -2.13          2mt + 3en = 3fa + 3fo + O2\n"
    "      R3     -8.50      0.60     -0.50          2mt + 3en + 6herc = 6sp + 6fa + O2\n";
const std::string kGarnetMean =
    "   avfo2     -9.30      0.12     -1.30          with  f =  1.23   (limit 1.61)\n";
const std::string kSpinelMean =
    "   avfo2     -9.30      0.12     -1.30          with  f =  1.23   (limit 1.73)\n";
const std::string kGarnetWarningLine = "* warning: garnet Fe3 estimated from temperature\n";
// The new method ends a section with the rule and five empty lines; the old method writes kRule38
// with no line end.
const std::string kClosing = kRule38 + "\n\n\n\n\n\n";
const std::string kOpening = "\n" + kRule38 + "\n" + kHeads;
const std::string kWarnings =
    "* warning: unknown phase name \"Ol\"; line not used\n"
    "* warning: no ol line in this sample; the stored ol analysis was used\n";

// storedSpinelFe2O3 replaces the inputs[kFe2O3] that FillResults set. Under the new method the
// spinel program still gives results at 0.005, while 0.0049 brings the No Fe3+ message in place of
// the rows and the mean.
struct ResultsCase {
  const char* label;
  const Assemblage* program;
  bool oldMethod;
  bool garnetWarning;
  bool sampleWarnings;
  double storedSpinelFe2O3;
  std::string text;
};

class ResultsSectionTest : public ::testing::TestWithParam<ResultsCase> {};

TEST_P(ResultsSectionTest, Lines) {
  const ResultsCase& c = GetParam();
  auto st = State(c.program, c.oldMethod);
  FillResults(*st);
  st->inputs[kFe2O3] = c.storedSpinelFe2O3;
  // Warnings are put into the sample's state as if the run had found them. The expected texts fix
  // their order: mean row, garnet warning, sample warnings, closing rule.
  if (c.garnetWarning) st->sample.garnetWarning = kGarnetWarning;
  if (c.sampleWarnings) {
    st->sample.warnings.Add() = "* warning: unknown phase name \"Ol\"; line not used";
    st->sample.warnings.Add() = "* warning: no ol line in this sample; the stored ol analysis was used";
  }
  EXPECT_EQ(Written([&](ReportWriter& out) { WriteResults(*st, out); }), c.text);
}

// Under the old method only R1 and the FMQ value follow the heading, and a set garnet warning is
// not written. The No Fe3+ message replaces the equilibrium rows and the mean row, while the FMQ
// row stays.
INSTANTIATE_TEST_SUITE_P(
    Methods, ResultsSectionTest,
    ::testing::Values(
        ResultsCase{"GarnetNewMethod", &kVantorAssemblage, false, false, false, 0.5,
                    kOpening + kFmqRow + "\n" + kGarnetRows + "\n" + kGarnetMean + kClosing},
        ResultsCase{"GarnetNewMethodWithGarnetWarning", &kVantorAssemblage, false, true, false, 0.5,
                    kOpening + kFmqRow + "\n" + kGarnetRows + "\n" + kGarnetMean +
                        kGarnetWarningLine + kClosing},
        ResultsCase{"GarnetNewMethodWarningsAfterGarnetWarning", &kVantorAssemblage, false, true,
                    true, 0.5,
                    kOpening + kFmqRow + "\n" + kGarnetRows + "\n" + kGarnetMean +
                        kGarnetWarningLine + kWarnings + kClosing},
        ResultsCase{"GarnetNewMethodWarningsAfterMean", &kVantorAssemblage, false, false, true, 0.5,
                    kOpening + kFmqRow + "\n" + kGarnetRows + "\n" + kGarnetMean + kWarnings +
                        kClosing},
        // The old method leaves its closing rule open and has no garnet warning.
        ResultsCase{"GarnetOldMethod", &kVantorAssemblage, true, true, false, 0.5,
                    kOpening + kGarnetR1 + kFmqValueRow + kRule38},
        ResultsCase{"GarnetOldMethodWarningsAfterFmq", &kVantorAssemblage, true, true, true, 0.5,
                    kOpening + kGarnetR1 + kFmqValueRow + kWarnings + kRule38},
        ResultsCase{"SpinelNewMethod", &kBrenmarAssemblage, false, false, false, 0.005,
                    kOpening + kFmqRow + "\n" + kSpinelRows + "\n" + kSpinelMean + kClosing},
        ResultsCase{"SpinelNewMethodWarningsAfterMean", &kBrenmarAssemblage, false, false, true, 0.5,
                    kOpening + kFmqRow + "\n" + kSpinelRows + "\n" + kSpinelMean + kWarnings +
                        kClosing},
        ResultsCase{"SpinelWithoutFerricIron", &kBrenmarAssemblage, false, false, false, 0.0049,
                    kOpening + kFmqRow + "\nNo Fe3+ in spinel. Calculation invalid\n" +
                        kClosing},
        ResultsCase{"SpinelWithoutFerricIronWarningsAfterMessage", &kBrenmarAssemblage, false,
                    false, true, 0.0,
                    kOpening + kFmqRow + "\nNo Fe3+ in spinel. Calculation invalid\n" +
                        kWarnings + kClosing},
        // The old method makes no ferric-iron check.
        ResultsCase{"SpinelOldMethod", &kBrenmarAssemblage, true, false, false, 0.0,
                    kOpening + kSpinelR1 + kFmqValueRow + kRule38},
        ResultsCase{"SpinelOldMethodWarningsAfterFmq", &kBrenmarAssemblage, true, false, true, 0.5,
                    kOpening + kSpinelR1 + kFmqValueRow + kWarnings + kRule38}),
    [](const auto& info) { return info.param.label; });

// 1700 / (R T ln 10) at 1273 K, worked out to 22 digits; a double evaluation
// is off by about 3e-18.
TEST(ResultsSectionTest, FmqUncertaintyIsEvaluatedInExtendedPrecision) {
  // This is the rt of FillResults. The expected value is built from integers, so it carries no
  // double rounding.
  const double rt = 8.3143 * 1273;
  // 0.0697556095642190457274 as 697556095642190457274 / 10^22, split so that
  // both parts are exact.
  const Extended want = ExtendedQuotient(6975560956421904572, 100000000000000000) / 1000;
  const Extended diff = FmqUncertainty(rt) - want;
  // A tolerance of 1e-19 is well under the 3e-18 that a double evaluation is off by, so only an
  // extended evaluation passes.
  EXPECT_LT(static_cast<double>(diff < 0 ? -diff : diff), 1e-19);
}

// A singular covariance of the log fO2 values prints "Nan" for the mean, its
// uncertainty, its DelFMQ and f.
TEST(ResultsSectionTest, SingularCovarianceGivesNanInTheMeanRow) {
  for (const Assemblage* const p : {&kVantorAssemblage, &kBrenmarAssemblage}) {
    auto st = State(p);
    FillResults(*st);
    const int n = st->EquilibriumCount();
    for (int i = 1; i <= n; ++i) {
      // With every entry equal the matrix has rank one, so WeightedMean works on a singular
      // covariance.
      for (int j = 1; j <= n; ++j) st->results.covLogFO2(i, j) = 0.01;  // perfectly correlated
    }
    // Recomputes the mean from the new covariance, replacing the values that FillResults set.
    WeightedMean(st->results.logFO2, st->results.covLogFO2, st->results.meanLogFO2, st->results.meanSigma, st->results.meanFit, n);
    const std::string text = Written([&](ReportWriter& out) { WriteResults(*st, out); });
    const std::string limit = p == &kVantorAssemblage ? "1.61" : "1.73";
    // Each of the three value fields prints Nan in 10 columns and f prints it in 6; the limit is
    // not affected and keeps the program's own value.
    EXPECT_NE(text.find("\n   avfo2       Nan       Nan       Nan          with  f =   Nan   "
                        "(limit " + limit + ")\n"),
              std::string::npos)
        << text;
  }
}

TEST(ResultsSectionTest, NotFiniteResultsKeepTheirRows) {
  auto st = State(&kVantorAssemblage);
  FillResults(*st);
  // An infinite logFO2 gives +Inf in both its value and DelFMQ columns. A negative variance gives
  // Nan only under +/-, and R3's value and DelFMQ still print.
  st->results.logFO2[2] = std::numeric_limits<double>::infinity();
  st->results.covLogFO2(3, 3) = -1;  // its root is not a number
  const std::vector<std::string> lines =
      SplitLines(Written([&](ReportWriter& out) { WriteResults(*st, out); }));
  // Indices 0 to 4 are the empty line, rule, heading, FMQ row and empty line, so R2 is at 6; the
  // assertion keeps the indexing in range.
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[6], "      R2      +Inf      0.25      +Inf          2ski + fo = 5fa + en + O2");
  EXPECT_EQ(lines[7],
            "      R3     -8.50       Nan     -0.50          6ski + 2py = 2alm + 12fa + 3en + 3O2");
}

// ---------------------------------------------------------------------------
// Whole reports: where the pieces meet

const std::string kGarnet = "41.6 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00";
// A garnet Fe2O3 of 0 is what brings the garnet warning in the whole-report tests.
const std::string kGarnetNoFe2O3 = "41.6 0.12 22.3 1.9 0 6.9 0.33 20.4 5.3 0.04 0.00";
// SiO2 of 19.9 is under the garnet limit of 20, so a sample with this line is suppressed.
const std::string kLowSilicaGarnet = "19.9 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00";
const std::string kOpx = "57.3 0.06 0.9 0.32 0.35 4.6 0.11 35.1 0.55 0.12 0.00";
const std::string kOl = "40.9 0.01 0.03 0.04 0.00 8.1 0.12 50.4 0.04 0.00 0.00";
const std::string kCpx = "54.2 0.2 2.4 1.1 0.6 2.3 0.08 16.9 20.1 1.2 0.00";
const std::string kSpinel = "0.10 0.12 52.4 14.8 0.00 11.6 0.12 20.1 0.00 0.00 0.00";
// A spinel SiO2 of 20.01 withholds the results and exactly 20 does not, so these two lines sit on
// either side of that boundary.
const std::string kHighSilicaSpinel = "20.01 0.12 52.4 14.8 0.00 11.6 0.12 20.1 0.00 0.00 0.00";
const std::string kSilica20Spinel = "20 0.12 52.4 14.8 0.00 11.6 0.12 20.1 0.00 0.00 0.00";
const std::string kSpOpx = "55.1 0.10 4.4 0.5 0.4 5.7 0.13 32.9 0.8 0.1 0.00";
const std::string kSpOl = "40.8 0.00 0.02 0.03 0.00 9.5 0.13 49.2 0.05 0.00 0.00";

// One sample as the reader takes it: a name line, a pressure and temperature line, then one line
// per mineral with its phase name last.
std::string Sample(const std::string& name, const std::vector<std::string>& minerals,
                   const std::string& pt = "45 1200") {
  std::string s = name + "\n" + pt + "\n";
  for (const std::string& m : minerals) s += m + "\n";
  return s;
}

// Wraps the samples in the oxide header line and the closing * line, then runs the whole pipeline
// on a fresh state with no plot collector. A RunError becomes a test failure, and whatever was
// written before it is still returned.
std::string RunReport(const Assemblage* p, bool oldMethod, const std::string& samples) {
  auto st = std::make_unique<CalcState>(*p);
  st->useOldMethod = oldMethod;
  SampleReader in;
  in.OpenText("SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n" + samples + "*\n");
  ReportWriter out;
  out.CreateInMemory();
  try {
    RunPipeline(*st, in, out);
  } catch (const RunError& e) {
    ADD_FAILURE() << DescribeRunError(e);
  }
  return std::string(out.text());
}

std::string GarnetSample(const std::string& name) {
  return Sample(name, {kGarnet + " g", kOpx + " opx", kOl + " ol"});
}

std::string SpinelSample(const std::string& name) {
  return Sample(name, {kSpinel + " sp", kSpOpx + " opx", kSpOl + " ol"}, "15 1000");
}

// Index of the first line that starts with the prefix, or -1.
int Find(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    if (StartsWith(lines[static_cast<std::size_t>(i)], prefix)) return i;
  }
  return -1;
}

// Counts overlapping occurrences, because the search resumes one character after each match.
int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) {
    ++n;
  }
  return n;
}

// Shape of a one-sample report. Entries that are empty, are rules, or are longer than 20
// characters must match whole; the rest match only as prefixes, so the numbers are left to other
// tests and widths are checked separately.
TEST(WholeReportTest, OneGarnetSampleUnderTheNewMethod) {
  const std::vector<std::string> l = SplitLines(RunReport(&kVantorAssemblage, false,
                                                          GarnetSample("S1")));
  const std::vector<std::string> shape = {
      "Output from program Vantor (Quillan, modified Jan 2016)",
      "Using method and data of Castrell, Quillan & Pennow 2016",
      "",
      kRule92,
      "Sample: S1          for P =  45.0 kbar   and T = 1200 deg C",
      kRule92,
      "g", "oxides  ", "wt %    ", "cations ", "cat +/- ", "ln a (py)   =", "ln a (al)   =",
      "ln a (sk)   =",
      "",
      "opx", "oxides  ", "wt %    ", "cations ", "cat +/- ", "ln a (fs)   =", "ln a (en)   =",
      "",
      "ol", "oxides  ", "wt %    ", "cations ", "cat +/- ", "ln a (fa)   =", "ln a (fo)   =",
      "",
      kRule38,
      "Reaction  log(fO2)       +/-    DelFMQ",
      "     FMQ",
      "",
      "      R1", "      R2", "      R3", "      R4",
      "",
      "   avfo2",
      kRule38,
      "", "", "", "", "",
      "",  // after the last line end
  };
  ASSERT_EQ(l.size(), shape.size());
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i].empty() || shape[i][0] == '-' || shape[i].size() > 20) {
      EXPECT_EQ(l[i], shape[i]) << "line " << i + 1;
    } else {
      EXPECT_TRUE(StartsWith(l[i], shape[i])) << "line " << i + 1 << ": " << l[i];
    }
  }
  // Indices 7-9, 16-18 and 24-26 are the oxides, wt % and cations rows of the three tables, each
  // 92 wide. Under this program the cat +/- rows are 85 wide and the ln a rows 32.
  for (const int i : {7, 8, 9, 16, 17, 18, 24, 25, 26}) EXPECT_EQ(l[i].size(), 92u) << i + 1;
  for (const int i : {10, 19, 27}) EXPECT_EQ(l[i].size(), 85u) << i + 1;
  for (const int i : {11, 12, 13, 20, 21, 28, 29}) EXPECT_EQ(l[i].size(), 32u) << i + 1;
}

TEST(WholeReportTest, OneSpinelSampleUnderTheNewMethod) {
  const std::string text = RunReport(&kBrenmarAssemblage, false, SpinelSample("P1"));
  const std::vector<std::string> l = SplitLines(text);
  ASSERT_GE(l.size(), 13u);
  EXPECT_EQ(l[0], "");  // the report's own first line
  EXPECT_EQ(l[1], "Output from program brenmar (Quillan, modified Jan 2016)");
  EXPECT_EQ(l[2], "Using method and data of Castrell, Quillan & Pennow 2016");
  EXPECT_EQ(l[3], "");
  EXPECT_EQ(l[4], "");  // the sample header ends the current line first
  EXPECT_EQ(l[5], "Sample: P1          for P =  15.0 kbar   and T = 1000 deg C");
  EXPECT_EQ(l[6], kRule92);
  EXPECT_EQ(l[7], "sp");
  EXPECT_EQ(l[11].size(), 92u);  // "cat +/- " with the root of the summed variances
  EXPECT_TRUE(StartsWith(l[12], "ln a (sp)   ="));
  EXPECT_TRUE(StartsWith(l[13], "ln a (hc)   ="));
  EXPECT_TRUE(StartsWith(l[14], "ln a (mt)   ="));
  // Only three equilibria: R3 comes two lines after R1, and an empty line stands before the mean.
  const int r1 = Find(l, "      R1");
  ASSERT_GT(r1, 0);
  EXPECT_TRUE(StartsWith(l[static_cast<std::size_t>(r1) + 2], "      R3"));
  EXPECT_EQ(l[static_cast<std::size_t>(r1) + 3], "");
  EXPECT_TRUE(StartsWith(l[static_cast<std::size_t>(r1) + 4], "   avfo2"));
  EXPECT_TRUE(EndsWith(text, "(limit 1.73)\n" + kRule38 + "\n\n\n\n\n\n"));
}

// Under the old method the garnet program leaves its 38-dash rule open and the next sample's
// 92-dash rule follows at once, so together they form one line of 130 dashes.
TEST(WholeReportTest, GarnetOldMethodJoinsRulesIntoOneLineOf130) {
  const std::string text =
      RunReport(&kVantorAssemblage, true, GarnetSample("S1") + GarnetSample("S2"));
  const std::vector<std::string> l = SplitLines(text);
  const int joined = Find(l, std::string(130, '-'));
  ASSERT_GT(joined, 0) << text;
  EXPECT_EQ(l[static_cast<std::size_t>(joined)], std::string(130, '-'));
  EXPECT_TRUE(StartsWith(l[static_cast<std::size_t>(joined) + 1], "Sample: S2 "));
  EXPECT_EQ(Count(text, "      R2"), 0);
  EXPECT_EQ(Count(text, "avfo2"), 0);
  // The last rule stays open.
  EXPECT_EQ(l.back(), kRule38);
  // Because the FMQ value row sits directly above the rule, no warning or empty line came between
  // them.
  EXPECT_TRUE(StartsWith(l[l.size() - 2], "     FMQ"));
}

// The spinel header starts with a line end, which closes the old method's open rule before the
// next sample; the report's last rule still has no line end.
TEST(WholeReportTest, SpinelOldMethodEndsTheRuleBeforeTheNextSample) {
  const std::string text =
      RunReport(&kBrenmarAssemblage, true, SpinelSample("P1") + SpinelSample("P2"));
  EXPECT_NE(text.find("\n" + kRule38 + "\nSample: P2 "), std::string::npos) << text;
  EXPECT_TRUE(EndsWith(text, "\n" + kRule38));
  // The FMQ value row follows the R1 row directly, with no empty line between.
  EXPECT_NE(text.find("          2mt + 3fs = 6fa + O2\n     FMQ"), std::string::npos);
  EXPECT_EQ(Count(text, "avfo2"), 0);
}

// The closing's six line ends plus the one the spinel header begins with leave six empty lines.
TEST(WholeReportTest, SpinelNewMethodSeparatesSamplesBySixEmptyLines) {
  const std::string text =
      RunReport(&kBrenmarAssemblage, false, SpinelSample("P1") + SpinelSample("P2"));
  EXPECT_NE(text.find("\n" + kRule38 + "\n\n\n\n\n\n\nSample: P2 "), std::string::npos);
}

// The garnet header begins with its rule, so only the closing's five empty lines stand between the
// samples.
TEST(WholeReportTest, GarnetNewMethodSeparatesSamplesByFiveEmptyLines) {
  const std::string text =
      RunReport(&kVantorAssemblage, false, GarnetSample("S1") + GarnetSample("S2"));
  EXPECT_NE(text.find("\n" + kRule38 + "\n\n\n\n\n\n" + kRule92 + "\nSample: S2 "),
            std::string::npos);
}

// A sample whose first line is a garnet with SiO2 below 20 writes no table and
// no results: its open rule of 92 joins the next sample's first rule.
TEST(WholeReportTest, SuppressedGarnetFirstJoinsRulesIntoOneLineOf184) {
  // S2's Ol line is the kind that draws an unknown-name warning in a reported sample. Under both
  // methods only S1 and S3 get tables and results.
  for (const bool oldMethod : {false, true}) {
    const std::string text = RunReport(
        &kVantorAssemblage, oldMethod,
        GarnetSample("S1") +
            Sample("S2", {kLowSilicaGarnet + " g", kOpx + " opx", kOl + " Ol"}) +
            GarnetSample("S3"));
    const std::vector<std::string> l = SplitLines(text);
    const int s2 = Find(l, "Sample: S2 ");
    ASSERT_GT(s2, 0);
    // S2's header leaves its closing 92-dash rule open and S3's opening rule follows it, giving
    // 184 dashes, with S3's sample line directly after.
    EXPECT_EQ(l[static_cast<std::size_t>(s2) + 1], std::string(184, '-'));
    EXPECT_TRUE(StartsWith(l[static_cast<std::size_t>(s2) + 2], "Sample: S3 "));
    EXPECT_EQ(Count(text, "Sample: "), 3);
    EXPECT_EQ(Count(text, "\ng\n"), 2);
    EXPECT_EQ(Count(text, "Reaction"), 2);
    // A suppressed sample gets no warning lines either.
    EXPECT_EQ(Count(text, "* warning"), 0) << text;
  }
}

TEST(WholeReportTest, SuppressedLastSampleLeavesItsRuleOfNinetyTwoOpen) {
  const std::string text = RunReport(
      &kVantorAssemblage, false,
      GarnetSample("S1") + Sample("S2", {kLowSilicaGarnet + " g", kOpx + " opx", kOl + " ol"}));
  // S1's closing supplies the empty lines, and S2's header ends the report on its rule with no
  // line end.
  EXPECT_TRUE(EndsWith(text, "\n\n" + kRule92 + "\nSample: S2          for P =  45.0 kbar   and "
                             "T = 1200 deg C\n" + kRule92))
      << text;
}

// Here the low-silica garnet is S2's second line. Its opx table is already written and ends with a
// line end, so S3's rule starts on its own line and no 184-dash line forms.
TEST(WholeReportTest, SuppressedGarnetAfterATableStartsTheNextSampleOnAFreshLine) {
  const std::string text = RunReport(
      &kVantorAssemblage, false,
      GarnetSample("S1") + Sample("S2", {kOpx + " opx", kLowSilicaGarnet + " g", kOl + " ol"}) +
          GarnetSample("S3"));
  const std::vector<std::string> l = SplitLines(text);
  const int s2 = Find(l, "Sample: S2 ");
  const int s3 = Find(l, "Sample: S3 ");
  ASSERT_GT(s2, 0);
  ASSERT_GT(s3, s2);
  // The table's leading line end closes the header's rule, so the opx name line comes straight
  // after it.
  EXPECT_EQ(l[static_cast<std::size_t>(s2) + 2], "opx");
  EXPECT_TRUE(StartsWith(l[static_cast<std::size_t>(s3) - 2], "ln a (en)"));
  EXPECT_EQ(l[static_cast<std::size_t>(s3) - 1], kRule92);
  EXPECT_EQ(Count(text, "\nol\n"), 2);  // S2's olivine table is not written
  // Only S1 and S3 have results.
  EXPECT_EQ(Count(text, "avfo2"), 2);
}

// High spinel SiO2 still writes all three tables; only the results section and the warnings are
// left out, even for P1's Ol line.
TEST(WholeReportTest, SpinelWithHighSilicaWithholdsOnlyTheResults) {
  const std::string text = RunReport(
      &kBrenmarAssemblage, false,
      Sample("P1", {kHighSilicaSpinel + " sp", kSpOpx + " opx", kSpOl + " Ol"}, "15 1000") +
          Sample("P2", {kSilica20Spinel + " sp", kSpOpx + " opx", kSpOl + " ol"}, "15 1000"));
  const std::vector<std::string> l = SplitLines(text);
  const int p2 = Find(l, "Sample: P2 ");
  ASSERT_GT(p2, 0);
  // This empty line comes from the spinel header's leading line end.
  EXPECT_EQ(l[static_cast<std::size_t>(p2) - 1], "");
  // The last table ended its line; no results section follows it.
  EXPECT_TRUE(StartsWith(l[static_cast<std::size_t>(p2) - 2], "ln a ("));
  EXPECT_EQ(Count(text, "Reaction"), 1);               // SiO2 of exactly 20 is reported
  EXPECT_EQ(Count(text, "\nsp\n"), 2);
  EXPECT_EQ(Count(text, "* warning"), 0);
}

// S1's garnet warning follows its mean row, which ends with the limit, and it appears only once,
// before S2.
TEST(WholeReportTest, GarnetWarningBelongsToItsOwnSample) {
  const std::string text = RunReport(
      &kVantorAssemblage, false,
      Sample("S1", {kGarnetNoFe2O3 + " g", kOpx + " opx", kOl + " ol"}) + GarnetSample("S2"));
  const std::size_t warning = text.find("\n* warning: garnet Fe3 estimated from temperature\n");
  ASSERT_NE(warning, std::string::npos);
  EXPECT_EQ(Count(text, "* warning"), 1);
  EXPECT_LT(warning, text.find("Sample: S2"));
  // The 15 characters before the warning's leading line end are the end of the mean row.
  EXPECT_EQ(text.substr(warning - 15, 15), "   (limit 1.61)");
}

// Runs each program and method twice on one CalcState, then compares against RunReport's fresh
// state, so nothing the first run stored may change the report. The different header line used
// here gives the same report too.
TEST(WholeReportTest, SecondRunOfTheSameFileGivesTheSameReport) {
  for (const Assemblage* const p : {&kVantorAssemblage, &kBrenmarAssemblage}) {
    for (const bool oldMethod : {false, true}) {
      const std::string samples =
          p == &kVantorAssemblage ? GarnetSample("S1") + GarnetSample("S2")
                               : SpinelSample("P1") + SpinelSample("P2");
      auto st = std::make_unique<CalcState>(*p);
      st->useOldMethod = oldMethod;
      std::string reports[2];
      for (std::string& report : reports) {
        SampleReader in;
        in.OpenText("header\n" + samples + "*\n");
        ReportWriter out;
        out.CreateInMemory();
        RunPipeline(*st, in, out);
        report = std::string(out.text());
      }
      EXPECT_EQ(reports[1], reports[0]);
      EXPECT_EQ(reports[0], RunReport(p, oldMethod, samples));
    }
  }
}

// ---------------------------------------------------------------------------
// Warning lines about a sample's mineral lines

std::string ResultsTail(const std::string& text, const std::string& after) {
  // rfind takes the last occurrence, which in the multi-sample cases is the last sample's row.
  const std::size_t p = text.rfind(after);
  return p == std::string::npos ? "" : text.substr(p);
}

// after is the start of the row the warnings follow: the mean row, the old method's FMQ row, or
// the No Fe3+ message. warnings lists the expected lines in order.
struct WarningCase {
  const char* label;
  const Assemblage* program;
  bool oldMethod;
  std::string samples;
  std::string after;  // the row the warnings follow (start of its line)
  std::vector<std::string> warnings;
};

class SampleWarningTest : public ::testing::TestWithParam<WarningCase> {};

// The text after the row's own line must be exactly the warnings and then the closing. The sample
// is the last one, so the old method's rule has nothing after it.
TEST_P(SampleWarningTest, LinesInOrderBeforeTheClosingRule) {
  const WarningCase& c = GetParam();
  const std::string text = RunReport(c.program, c.oldMethod, c.samples);
  std::string block;
  for (const std::string& w : c.warnings) block += w + "\n";
  const std::string tail = ResultsTail(text, "\n" + c.after);
  ASSERT_FALSE(tail.empty()) << text;
  // Searching from 1 skips the line end that starts tail and finds the end of the row itself.
  const std::size_t rowEnd = tail.find('\n', 1);
  const std::string closing = c.oldMethod ? kRule38 : kRule38 + "\n\n\n\n\n\n";
  EXPECT_EQ(tail.substr(rowEnd + 1), block + closing) << text;
  // The total count shows that no warning appeared in another sample, such as S1.
  EXPECT_EQ(Count(text, "* warning"), static_cast<int>(c.warnings.size()));
}

const std::string kUnknownOl = "* warning: unknown phase name \"Ol\"; line not used";
// A mineral line with nothing after its numbers gives an empty name in this warning.
const std::string kUnknownEmpty = "* warning: unknown phase name \"\"; line not used";
const std::string kNoG = "* warning: no g line in this sample; the stored g analysis was used";
const std::string kNoOpx =
    "* warning: no opx line in this sample; the stored opx analysis was used";
const std::string kNoOl = "* warning: no ol line in this sample; the stored ol analysis was used";
const std::string kNoSp = "* warning: no sp line in this sample; the stored sp analysis was used";
const std::string kTwiceG =
    "* warning: g given more than once in this sample; the last one was used";
const std::string kTwiceOl =
    "* warning: ol given more than once in this sample; the last one was used";
const std::string kTwiceSp =
    "* warning: sp given more than once in this sample; the last one was used";

// Expected order: the garnet warning, then unknown names in reading order, then one "no line"
// warning per missing phase, then "more than once" warnings; the old method leaves out only the
// garnet warning. Three sp lines give one repeat warning. A cpx line, or a name preceded by "," or
// a tab, draws no warning, while Sp and Ol are reported as unknown.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleWarningTest,
    ::testing::Values(
        WarningCase{"TypoAndRepeatedGarnet", &kVantorAssemblage, false,
                    GarnetSample("S1") +
                        Sample("S2", {kGarnetNoFe2O3 + " g", kOl + " Ol", kGarnet + " g"}),
                    "   avfo2",
                    {"* warning: garnet Fe3 estimated from temperature", kUnknownOl, kNoOpx,
                     kNoOl, kTwiceG}},
        WarningCase{"TypoUnderOldMethod", &kVantorAssemblage, true,
                    GarnetSample("S1") +
                        Sample("S2", {kGarnetNoFe2O3 + " g", kOl + " Ol", kGarnet + " g"}),
                    "     FMQ", {kUnknownOl, kNoOpx, kNoOl, kTwiceG}},
        WarningCase{"UnknownNamesInReadingOrder", &kVantorAssemblage, false,
                    Sample("S1", {kOl + " olivine", kOpx + " opx", kGarnet}), "   avfo2",
                    {"* warning: unknown phase name \"olivine\"; line not used", kUnknownEmpty,
                     kNoG, kNoOl}},
        WarningCase{"ClinopyroxeneRunsAModel", &kVantorAssemblage, false,
                    GarnetSample("S1") +
                        Sample("S2", {kGarnet + " g", kOpx + " opx", kCpx + " cpx"}),
                    "   avfo2", {kNoOl}},
        WarningCase{"EveryPhaseOnceGivesNone", &kVantorAssemblage, false,
                    Sample("S1", {kOl + " ol", kGarnet + " ,g", kOpx + "\topx"}), "   avfo2", {}},
        WarningCase{"SpinelTypo", &kBrenmarAssemblage, false,
                    Sample("P1", {kSpinel + " sp", kSpOpx + " opx", kSpOl + " ol"}, "15 1000") +
                        Sample("P2", {kSpinel + " Sp", kSpOpx + " opx", kSpOl + " ol"}, "15 1000"),
                    "   avfo2",
                    {"* warning: unknown phase name \"Sp\"; line not used", kNoSp}},
        WarningCase{"SpinelRepeated", &kBrenmarAssemblage, true,
                    SpinelSample("P1") +
                        Sample("P2", {kSpinel + " sp", kSpOl + " ol", kSpOl + " ol"}, "15 1000"),
                    "     FMQ", {kNoOpx, kTwiceOl}},
        // Stored spinel Fe2O3 of 0 (the first sample of the program's life has
        // no spinel line): the message, then the warnings.
        WarningCase{"AfterNoFerricIronMessage", &kBrenmarAssemblage, false,
                    Sample("P1", {kSpOpx + " opx", kSpOl + " ol", kSpOl + " ol"}, "15 1000"),
                    "No Fe3+ in spinel. Calculation invalid", {kNoSp, kTwiceOl}},
        WarningCase{"SpinelThreeTimes", &kBrenmarAssemblage, false,
                    Sample("P1", {kSpinel + " sp", kSpinel + " sp", kSpinel + " sp"}, "15 1000"),
                    "   avfo2", {kNoOpx, kNoOl, kTwiceSp}}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace ormic
