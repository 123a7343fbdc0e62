// SPDX-License-Identifier: GPL-3.0-or-later
// P and T from the analyses in a run: the solved conditions take the place of
// the given ones everywhere, they are those of the thermobarometers on the
// analyses as entered, and a sample that cannot be solved keeps its own with
// a line that says why.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "assemblages/assemblages.h"
#include "input/sample_reader.h"
#include "numeric/number_text.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"
#include "report/sample_results.h"
#include "support/report_of_text.h"
#include "thermobar/solver.h"

namespace ormic {
namespace {

using testing_support::ReadWholeFile;

using PtRun = testing_support::TextRun;

// Each run gets a new CalcState, so runs share no state. An empty pairing is passed on as given.
PtRun RunText(const Assemblage& a, const std::string& text, bool pt, std::string pairing = {}) {
  CalcState st(a);
  st.pt.on = pt;
  st.pt.pairing = std::move(pairing);
  return testing_support::RunTextIn(st, text);
}

// getline drops the newline, so text that ends in one gives no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// This gives the shortest round-trip text, so the rewritten file carries exactly the solved
// doubles.
std::string Shortest(double v) {
  std::string text;
  AppendShortest(text, v);
  return text;
}

// The sample file with each sample's P and T replaced by the solved ones.
std::string WithConditions(const std::string& text, const std::vector<SampleResults>& solved) {
  std::vector<std::string> lines = Lines(text);
  std::size_t sample = 0;
  for (std::size_t i = 1; i + 1 < lines.size() && sample < solved.size(); i += 5, ++sample) {
    lines[i + 1] = Shortest(solved[sample].pressure) + " " + Shortest(solved[sample].temperature);
  }
  std::string joined;
  // Every line, the last included, is joined with a newline.
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

// The report without the lines that only P and T from the analyses write.
std::string WithoutPtLines(const std::string& report) {
  std::string kept;
  for (const std::string& line : Lines(report)) {
    // Every line holding the phrase is dropped, whether it is one of the run's head lines or a
    // per-sample warning.
    if (line.find("from the analyses") != std::string::npos) continue;
    kept += line + "\n";
  }
  return kept;
}

struct ExampleCase {
  const Assemblage* assemblage;
  const char* file;
};

class PtExamples : public ::testing::TestWithParam<ExampleCase> {};

// Every solved sample gives, line for line, the report of its sample file with
// the solved P and T written in.
TEST_P(PtExamples, SolvedConditionsReplaceTheGivenOnesEverywhere) {
  const std::string text = ReadWholeFile(std::string(ORMIC_SOURCE_DIR) + "/examples/" + GetParam().file);
  // With P and T on, every sample is solved from its analyses.
  const PtRun solved = RunText(*GetParam().assemblage, text, true);
  // There are five samples in the spinel file and six in the garnet file.
  ASSERT_EQ(solved.results.size(), 5u + (GetParam().assemblage == &kVantorAssemblage ? 1u : 0u));
  for (const SampleResults& r : solved.results) {
    EXPECT_EQ(r.ptStatus, "converged") << r.sampleName;
    // A temperature equal to the given one would mean the solved value was not used.
    EXPECT_NE(r.temperature, r.temperatureGiven) << r.sampleName;
  }
  // The second run, with P and T off, reads the file rewritten with the solved conditions. Equal
  // reports show the solved values reached every line.
  const PtRun given = RunText(*GetParam().assemblage, WithConditions(text, solved.results), false);
  EXPECT_EQ(WithoutPtLines(solved.report), given.report);
}

INSTANTIATE_TEST_SUITE_P(Examples, PtExamples,
                         ::testing::Values(ExampleCase{&kVantorAssemblage, "garnet_peridotite.txt"},
                                           ExampleCase{&kBrenmarAssemblage, "spinel_peridotite.txt"}));

const char kHeader[] = "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n";
const char kGarnet[] = "41.5 0.20 21.0 3.5 0.6 7.5 0.35 20.5 5.0 0.04 0 g\n";
const char kOpx[] = "57.5 0.05 0.80 0.30 0.2 4.8 0.12 35.0 0.60 0.15 0 opx\n";
const char kOlivine[] = "41.0 0 0.02 0.03 0.001 8.0 0.11 50.0 0.05 0 0 ol\n";

// The thermobarometers on the analyses as entered: total iron as FeO
// (FeO + 0.899809 Fe2O3), NiO 0, every oxide given.
thermobar::Analysis Entered(double sio2, double tio2, double al2o3, double cr2o3, double fe2o3,
                            double feo, double mno, double mgo, double cao, double na2o) {
  thermobar::Analysis a;
  a.present = true;
  // Slots follow the header's order, with Fe2O3 folded into FeO, a 0 after MnO, and K2O 0.
  a.wt = {sio2, tio2, al2o3, cr2o3, feo + 0.899809 * fe2o3, mno, 0, mgo, cao, na2o, 0};
  return a;
}

TEST(PtSample, SolvedConditionsAreThoseOfTheThermobarometersOnTheEnteredAnalyses) {
  const std::string text = std::string(kHeader) + "G\n40 1200\n" + kGarnet + kOpx + kOlivine + "*\n";
  // Each pairing is run and then solved directly on the same analyses. The results must match bit
  // for bit, not within a tolerance.
  for (const char* pairing : {"NG09:NG85", "HA84:BKN", "BKCa+NG10:NG85-T98"}) {
    SCOPED_TRACE(pairing);
    const PtRun run = RunText(kVantorAssemblage, text, true, pairing);
    ASSERT_EQ(run.results.size(), 1u);
    thermobar::SampleAnalyses sample;
    sample.host = Entered(41.5, 0.20, 21.0, 3.5, 0.6, 7.5, 0.35, 20.5, 5.0, 0.04);
    sample.opx = Entered(57.5, 0.05, 0.80, 0.30, 0.2, 4.8, 0.12, 35.0, 0.60, 0.15);
    sample.olivine = Entered(41.0, 0, 0.02, 0.03, 0.001, 8.0, 0.11, 50.0, 0.05, 0);
    // ParsePairing returns more than the pairing; only its pairing field is used here.
    const thermobar::Result expected = thermobar::SolveSample(
        sample, thermobar::ParsePairing(pairing, thermobar::Assemblage::kGarnet).pairing);
    ASSERT_EQ(expected.status, thermobar::Status::kConverged);
    const SampleResults& r = run.results[0];
    EXPECT_EQ(r.ptPair, pairing);
    EXPECT_EQ(r.pressure, expected.pressureKbar);
    EXPECT_EQ(r.temperature, expected.temperatureC);
    EXPECT_EQ(r.ptIterations, expected.iterations);
    // The given conditions are still kept alongside the solved ones.
    EXPECT_EQ(r.pressureGiven, 40);
    EXPECT_EQ(r.temperatureGiven, 1200);
  }
}

struct FallbackCase {
  const char* name;
  std::string lines;
  const char* why;  // the line under the header
};

class PtFallback : public ::testing::TestWithParam<FallbackCase> {};

// A sample that cannot be solved keeps the P and T it gives, and says why.
TEST_P(PtFallback, KeepsTheGivenConditionsAndSaysWhy) {
  // The given conditions are 40 kbar and 1200 degrees C, which the fallback must keep.
  const std::string text = std::string(kHeader) + "G\n40 1200\n" + GetParam().lines + "*\n";
  const PtRun run = RunText(kVantorAssemblage, text, true);
  const PtRun given = RunText(kVantorAssemblage, text, false);
  const std::vector<std::string> lines = Lines(run.report);
  // lines[5] is the sample's header, showing the given P and T, and lines[7] is the warning.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[5], "Sample: G          for P =  40.0 kbar   and T = 1200 deg C");
  EXPECT_EQ(lines[7], std::string("* warning: P and T from the analyses: ") + GetParam().why);
  // Without the warning, the report equals a run with P and T off, so the fallback changes nothing
  // else.
  EXPECT_EQ(WithoutPtLines(run.report), given.report);
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_EQ(run.results[0].pressure, 40);
  EXPECT_EQ(run.results[0].temperature, 1200);
}

// The first case has two garnet lines and no orthopyroxene line. The second has MgO 0 in garnet,
// which gives a value that is not finite.
INSTANTIATE_TEST_SUITE_P(
    Samples, PtFallback,
    ::testing::Values(
        FallbackCase{"NoOrthopyroxene", std::string(kGarnet) + kGarnet + kOlivine,
                     "missing oxides: no opx analysis; the given P and T were used"},
        FallbackCase{"NoMagnesiumInGarnet",
                     std::string("41.5 0.20 21.0 3.5 0.6 7.5 0.35 0 5.0 0.04 0 g\n") + kOpx + kOlivine,
                     "not finite; the given P and T were used"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PtSample, SpinelTemperatureAtTheGivenPressure) {
  const std::string text = std::string(kHeader) + "S\n15 1000\n" +
                           "0.05 0.10 45.0 22.0 0 12.0 0.12 19.0 0 0 0 sp\n"
                           "55.6 0.10 3.60 0.60 0 5.9 0.13 33.1 0.80 0.10 0 opx\n"
                           "40.9 0 0 0 0 9.3 0.13 49.4 0.07 0 0 ol\n*\n";
  const PtRun run = RunText(kBrenmarAssemblage, text, true);
  ASSERT_EQ(run.results.size(), 1u);
  thermobar::SampleAnalyses sample;
  sample.host = Entered(0.05, 0.10, 45.0, 22.0, 0, 12.0, 0.12, 19.0, 0, 0);
  sample.opx = Entered(55.6, 0.10, 3.60, 0.60, 0, 5.9, 0.13, 33.1, 0.80, 0.10);
  sample.olivine = Entered(40.9, 0, 0, 0, 0, 9.3, 0.13, 49.4, 0.07, 0);
  // The third argument holds P at the sample's 15 kbar, so T alone is solved. The run reports 0
  // iterations and keeps P at 15.
  const thermobar::Result expected = thermobar::SolveSample(sample, thermobar::kDefaultSpinelPairing, 15);
  EXPECT_EQ(run.results[0].ptPair, "BA91");
  EXPECT_EQ(run.results[0].pressure, 15);
  EXPECT_EQ(run.results[0].temperature, expected.temperatureC);
  EXPECT_EQ(run.results[0].ptIterations, 0);
  // The head line names the spinel pairing and says T is taken at each sample's P.
  EXPECT_NE(run.report.find("T from the analyses: BA91 (Ballhaus, Berry & Green 1991), at each "
                            "sample's P\n"),
            std::string::npos);
}

}  // namespace
}  // namespace ormic
