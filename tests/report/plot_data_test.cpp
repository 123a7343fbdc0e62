// SPDX-License-Identifier: GPL-3.0-or-later
// The values of the ΔFMQ plot, collected while a run computes: which value
// stands for a sample under each method, which equilibria appear, and which
// samples are left out. The collected values are checked against the numbers
// the report prints for the same run.
#include "assemblages/assemblages.h"
#include "report/plot_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "run/run_error.h"
#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"

namespace ormic {
namespace {

const std::string kHeader = "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n";
const std::string kGarnet = "41.6 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00 g\n";
const std::string kGarnet2 = "41.8 0.1 21.5 3.0 0.7 7.0 0.35 20.9 5.0 0.04 0 g\n";
const std::string kLowSilicaGarnet = "19.9 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00 g\n";
const std::string kOpx = "57.3 0.06 0.9 0.32 0.35 4.6 0.11 35.1 0.55 0.12 0.00 opx\n";
const std::string kOl = "40.9 0.01 0.03 0.04 0.00 8.1 0.12 50.4 0.04 0.00 0.00 ol\n";
const std::string kSpinel = "0.10 0.12 52.4 14.8 2.0 11.6 0.12 20.1 0.00 0.00 0.00 sp\n";
const std::string kSpinelNoFe3 = "0.10 0.12 52.4 14.8 0.001 11.6 0.12 20.1 0.00 0.00 0.00 sp\n";
const std::string kHighSilicaSpinel = "20.5 0.12 52.4 14.8 2.0 11.6 0.12 20.1 0.00 0.00 0.00 sp\n";
const std::string kSpOpx = "55.1 0.10 4.4 0.5 0.4 5.7 0.13 32.9 0.8 0.1 0.00 opx\n";
const std::string kSpOl = "40.8 0.00 0.02 0.03 0.00 9.5 0.13 49.2 0.05 0.00 0.00 ol\n";

// Garnet: two reported samples around a suppressed one (garnet SiO2 < 20).
const std::string kGarnetFile = kHeader +
                                "G-1 first\n35 1100\n" + kGarnet + kOpx + kOl +
                                "G-2 suppressed\n40 1150\n" + kLowSilicaGarnet + kOpx + kOl +
                                "G-3 third\n52.5 1250\n" + kGarnet2 + kOpx + kOl + "*\n";
// Spinel: a reported sample, one without Fe3+ in spinel, a suppressed one
// (spinel SiO2 > 20) and another reported one.
const std::string kSpinelFile = kHeader +
                                "S-1\n15 1000\n" + kSpinel + kSpOpx + kSpOl +
                                "S-2 no Fe3+\n16 1020\n" + kSpinelNoFe3 + kSpOpx + kSpOl +
                                "S-3 suppressed\n17 1040\n" + kHighSilicaSpinel + kSpOpx + kSpOl +
                                "S-4\n18.5 1060\n" + kSpinel + kSpOpx + kSpOl + "*\n";

struct Run {
  Run(const Assemblage* p, bool oldMethod) : plot(*p, oldMethod) {}
  std::string report;
  PlotCollector plot;
};

std::unique_ptr<Run> RunFile(const Assemblage* p, bool oldMethod, const std::string& text) {
  auto run = std::make_unique<Run>(p, oldMethod);
  CalcState st(*p);
  st.useOldMethod = oldMethod;
  SampleReader in;
  in.OpenText(text);
  ReportWriter out;
  out.CreateInMemory();
  run->plot.OnRunStart("/data/xeno_o.txt");
  try {
    RunPipeline(st, in, out, &run->plot);
  } catch (const RunError& e) {
    ADD_FAILURE() << DescribeRunError(e);
  }
  run->plot.OnRunEnd();
  run->report = std::string(out.text());
  return run;
}

// What the report prints for one sample; NaN where it prints nothing.
struct Printed {
  std::string name;
  double pressure = NAN;
  double mainDeltaFmq = NAN;
  double mainSigma = NAN;
  double equilibrium[4] = {NAN, NAN, NAN, NAN};
};

double Field(const std::string& line, std::size_t at, std::size_t width) {
  return std::strtod(line.substr(at, width).c_str(), nullptr);
}

// The samples of a report that have a results section, with their numbers.
std::vector<Printed> ReadReport(const std::string& report, bool oldMethod) {
  std::vector<Printed> samples;
  Printed current;
  bool results = false;
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(start, end - start);
    start = end + 1;
    const std::size_t sample = line.find("Sample: ");
    if (sample != std::string::npos) {
      const std::size_t forP = line.find("          for P = ");
      current = Printed{};
      current.name = line.substr(sample + 8, forP - sample - 8);
      current.pressure = Field(line, forP + 18, 5);
      results = false;
    } else if (line.rfind("Reaction", 0) == 0) {
      results = true;
      samples.push_back(current);
    } else if (results && line.size() > 38 && line.rfind("      R", 0) == 0) {
      const int k = line[7] - '0';
      samples.back().equilibrium[k - 1] = Field(line, 28, 10);
      if (oldMethod && k == 1) {
        samples.back().mainDeltaFmq = Field(line, 28, 10);
        samples.back().mainSigma = Field(line, 18, 10);
      }
    } else if (results && line.rfind("   avfo2", 0) == 0) {
      samples.back().mainDeltaFmq = Field(line, 28, 10);
      samples.back().mainSigma = Field(line, 18, 10);
    }
  }
  return samples;
}

// The collected value against the report's two decimals; both absent alike.
void ExpectPrinted(double collected, double printed, const char* what) {
  if (std::isnan(printed)) {
    EXPECT_TRUE(std::isnan(collected)) << what << " = " << collected << ", not printed";
  } else {
    EXPECT_NEAR(collected, printed, 0.0051) << what;
  }
}

struct MethodCase {
  const Assemblage* program;
  bool oldMethod;
  const std::string* file;
  std::vector<std::string> names;  // the samples that have a results section
  std::vector<int> mainless;       // positions (0-based) of samples without a value
};

TEST(PlotDataTest, EachReportedSampleWithTheValuesItsMethodReports) {
  const MethodCase cases[] = {
      {&kVantorAssemblage, false, &kGarnetFile, {"G-1 first", "G-3 third"}, {}},
      {&kVantorAssemblage, true, &kGarnetFile, {"G-1 first", "G-3 third"}, {}},
      {&kBrenmarAssemblage, false, &kSpinelFile, {"S-1", "S-2 no Fe3+", "S-4"}, {1}},
      {&kBrenmarAssemblage, true, &kSpinelFile, {"S-1", "S-2 no Fe3+", "S-4"}, {}},
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(std::string(c.program == &kVantorAssemblage ? "vantor" : "brenmar") +
                 (c.oldMethod ? " old method" : " new method"));
    const auto run = RunFile(c.program, c.oldMethod, *c.file);
    const PlotData& data = run->plot.data();
    EXPECT_TRUE(run->plot.complete());
    EXPECT_EQ(data.assemblage, c.program);
    EXPECT_EQ(data.oldMethod, c.oldMethod);
    EXPECT_EQ(data.showsMean(), !c.oldMethod);
    EXPECT_EQ(data.reportPath, "/data/xeno_o.txt");
    EXPECT_EQ(data.equilibriumCount, c.program == &kVantorAssemblage ? 4 : 3);

    const std::vector<Printed> printed = ReadReport(run->report, c.oldMethod);
    ASSERT_EQ(printed.size(), c.names.size()) << run->report;
    ASSERT_EQ(data.samples.size(), c.names.size());
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      SCOPED_TRACE(c.names[i]);
      const PlotSample& s = data.samples[i];
      EXPECT_EQ(s.name, c.names[i]);
      EXPECT_EQ(printed[i].name, c.names[i]);
      EXPECT_NEAR(s.pressure, printed[i].pressure, 0.051);
      ExpectPrinted(s.deltaFmq, printed[i].mainDeltaFmq, "main ΔFMQ");
      ExpectPrinted(s.sigma, printed[i].mainSigma, "main sigma");
      const char* const equilibrium[4] = {"R1", "R2", "R3", "R4"};
      for (int k = 1; k <= 4; ++k) {
        ExpectPrinted(s.equilibriumDeltaFmq[k - 1], printed[i].equilibrium[k - 1],
                      equilibrium[k - 1]);
      }
      const bool mainless =
          std::find(c.mainless.begin(), c.mainless.end(), static_cast<int>(i)) !=
          c.mainless.end();
      EXPECT_EQ(std::isnan(s.deltaFmq), mainless);
    }
  }
}

// A spinel file run by vantor: its report has results sections, computed
// with the zeros of a garnet no line gave; the plot has no point of them.
TEST(PlotDataTest, SamplesWithNothingToComputeFromHaveNoPoint) {
  const auto run = RunFile(&kVantorAssemblage, false, kSpinelFile);
  EXPECT_EQ(ReadReport(run->report, false).size(), 4u);
  EXPECT_TRUE(run->plot.complete());
  EXPECT_TRUE(run->plot.data().samples.empty());
}

// A run starts the collection afresh; until it ends the collection is not
// complete.
TEST(PlotDataTest, EachRunStartsAfresh) {
  PlotCollector plot(kVantorAssemblage, false);
  CalcState st(kVantorAssemblage);
  st.storedGiven.fill(true);  // as after lines of every phase
  st.sample.name = "first";
  plot.OnRunStart("a_o.txt");
  plot.OnSampleResults(st);
  plot.OnSampleResults(st);
  EXPECT_FALSE(plot.complete());
  plot.OnRunEnd();
  EXPECT_TRUE(plot.complete());
  ASSERT_EQ(plot.data().samples.size(), 2u);

  st.useOldMethod = true;
  st.sample.name = "second";
  plot.OnRunStart("b_o.txt");
  EXPECT_FALSE(plot.complete());
  EXPECT_TRUE(plot.data().samples.empty());
  plot.OnSampleResults(st);
  EXPECT_EQ(plot.data().reportPath, "b_o.txt");
  ASSERT_EQ(plot.data().samples.size(), 1u);
  EXPECT_EQ(plot.data().samples[0].name, "second");
  EXPECT_TRUE(plot.data().oldMethod);  // the method of the run's samples
}

// Values the calculation could not give stay what they are: the plot skips
// them, the collection keeps the sample.
TEST(PlotDataTest, NotFiniteValuesArePassedOn) {
  CalcState st(kVantorAssemblage);
  st.storedGiven.fill(true);
  st.sample.name = "odd";
  st.sample.pressure = 30;
  st.results.fmqLogFO2 = -10;
  for (int k = 1; k <= 4; ++k) {
    st.results.logFO2[k] = -11 + k;
    st.results.covLogFO2(k, k) = 0.04;
  }
  st.results.logFO2[2] = INFINITY;
  st.results.covLogFO2(3, 3) = -1;  // no square root
  st.results.meanLogFO2 = NAN;
  st.results.meanSigma = 0.3;
  PlotCollector plot(kVantorAssemblage, false);
  plot.OnRunStart("x_o.txt");
  plot.OnSampleResults(st);
  ASSERT_EQ(plot.data().samples.size(), 1u);
  const PlotSample& s = plot.data().samples[0];
  EXPECT_TRUE(std::isnan(s.deltaFmq));
  EXPECT_DOUBLE_EQ(s.sigma, 0.3);
  EXPECT_DOUBLE_EQ(s.equilibriumDeltaFmq[0], 0);
  EXPECT_EQ(s.equilibriumDeltaFmq[1], INFINITY);
  EXPECT_DOUBLE_EQ(s.equilibriumDeltaFmq[2], 2);  // its value stands; its sigma does not
  EXPECT_DOUBLE_EQ(s.equilibriumDeltaFmq[3], 3);
}

}  // namespace
}  // namespace ormic
