// SPDX-License-Identifier: GPL-3.0-or-later
// The uncertainties of P and T in the results: none gives the existing numbers
// bit for bit, a given sigma T adds exactly what the derivative against T
// says (and far less to the distance from the buffer than to log fO2), P and
// T from the analyses bring their own errors, and the Monte-Carlo check agrees
// with the first order on clean samples, says why where it does not, and
// gives the same bits whatever the number of threads.
#include <gtest/gtest.h>

#include <cmath>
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

namespace ormic {
namespace {

using testing_support::ReadWholeFile;

using RunOut = testing_support::TextRun;

RunOut RunText(const Assemblage& a, const std::string& text, const UncertaintySettings& u,
               bool pt = false) {
  CalcState st(a);
  st.uncertainty = u;
  st.pt.on = pt;
  return testing_support::RunTextIn(st, text);
}

UncertaintySettings Sigmas(double t, double p, int draws = 0, int threads = 1) {
  UncertaintySettings u;
  u.withPt = true;
  u.sigmaT = t;
  u.sigmaP = p;
  u.monteCarlo = draws;
  u.threads = threads;
  return u;
}

std::string Example(const char* file) {
  return ReadWholeFile(std::string(ORMIC_SOURCE_DIR) + "/examples/" + file);
}

// The report without the lines the uncertainties add.
std::string WithoutUncertaintyLines(const std::string& report) {
  std::istringstream in(report);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Uncertainties with P and T: ", 0) == 0 || line.rfind("     P,T ", 0) == 0 ||
        line.rfind("      MC ", 0) == 0) {
      continue;
    }
    kept += line;
    if (!in.eof()) kept += "\n";
  }
  return kept;
}

const char kHeader[] = "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n";
// A garnet lherzolite with well-determined ferric iron.
const char kGarnet[] = "41.5 0.20 21.0 3.5 1.6 6.6 0.35 20.5 5.0 0.04 0 g\n";
const char kOpx[] = "57.5 0.05 0.80 0.30 0.6 4.4 0.12 35.0 0.60 0.15 0 opx\n";
const char kOlivine[] = "41.0 0 0.02 0.03 0.001 8.0 0.11 50.0 0.05 0 0 ol\n";

std::string GarnetSample(const std::string& conditions) {
  return std::string(kHeader) + "G\n" + conditions + "\n" + kGarnet + kOpx + kOlivine + "*\n";
}

TEST(PtUncertainty, NoErrorOfPAndTGivesTheExistingNumbersBitForBit) {
  for (const auto& [a, file] : {std::pair{&kVantorAssemblage, "garnet_peridotite.txt"},
                                std::pair{&kBrenmarAssemblage, "spinel_peridotite.txt"}}) {
    SCOPED_TRACE(file);
    const std::string text = Example(file);
    const RunOut plain = RunText(*a, text, UncertaintySettings{});
    const RunOut zero = RunText(*a, text, Sigmas(0, 0));
    ASSERT_EQ(zero.results.size(), plain.results.size());
    for (const SampleResults& r : zero.results) {
      SCOPED_TRACE(r.sampleName);
      ASSERT_TRUE(r.uncertaintyOn);
      EXPECT_EQ(r.temperatureSigma, 0);
      for (int k = 1; k <= r.equilibriumCount; ++k) {
        EXPECT_EQ(r.sigmaPt[static_cast<std::size_t>(k - 1)], r.equilibrium(k).sigma) << k;
      }
      EXPECT_EQ(r.meanSigmaPt, r.meanSigma);
      EXPECT_EQ(r.meanFitPt, r.meanFit);
      EXPECT_EQ(r.meanDeltaFmqSigmaPt, r.meanSigma);
    }
    // The report is the plain one with the head line and one line per sample.
    EXPECT_EQ(WithoutUncertaintyLines(zero.report), plain.report);
    EXPECT_NE(zero.report, plain.report);
  }
}

TEST(PtUncertainty, SigmaTAddsWhatTheDerivativeAgainstTSays) {
  // The derivative by hand: the sample run again at T + h (h = 0.001 T in K,
  // the step of the propagation). A garnet without Fe2O3 has its ferric iron
  // from T, which the derivative must follow too.
  const struct {
    const char* what;
    const char* garnet;
  } cases[] = {
      {"Fe2O3 measured", kGarnet},
      {"Fe2O3 from T", "41.5 0.20 21.0 3.5 0 8.0 0.35 20.5 5.0 0.04 0 g\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sample = [&](const std::string& conditions) {
      return std::string(kHeader) + "G\n" + conditions + "\n" + c.garnet + kOpx + kOlivine + "*\n";
    };
    const double t = 1200 + 273;
    const double h = 0.001 * t;
    const RunOut at = RunText(kVantorAssemblage, sample("40 1200"), UncertaintySettings{});
    std::string shifted;
    AppendShortest(shifted, 1200 + h);
    const RunOut above = RunText(kVantorAssemblage, sample("40 " + shifted), UncertaintySettings{});
    const double sigmaT = 50;
    const RunOut with = RunText(kVantorAssemblage, sample("40 1200"), Sigmas(sigmaT, 0));
    ASSERT_EQ(with.results.size(), 1u);
    const SampleResults& base = at.results[0];
    const SampleResults& r = with.results[0];
    for (int k = 1; k <= r.equilibriumCount; ++k) {
      const double d = (above.results[0].equilibrium(k).logFO2 - base.equilibrium(k).logFO2) / h;
      const double hand = std::sqrt(std::pow(base.equilibrium(k).sigma, 2) + std::pow(d * sigmaT, 2));
      EXPECT_NEAR(r.sigmaPt[static_cast<std::size_t>(k - 1)], hand, 1e-6 * hand) << k;
    }
    // log fO2 moves with T nearly as the buffer does: the distance from the
    // buffer moves far less, and the propagated sigmas say so in the same
    // ratio.
    const double dLog = (above.results[0].meanLogFO2 - base.meanLogFO2) / h;
    const double dFmq = (above.results[0].meanDeltaFmq - base.meanDeltaFmq) / h;
    EXPECT_GT(std::fabs(dLog), 0.005);  // about 0.01 log units per K
    EXPECT_LT(std::fabs(dFmq), 0.25 * std::fabs(dLog));
    // The mean's sigma with P and T: its own (as reported) plus what they add.
    const double addedLog = std::pow(r.meanSigmaPt, 2) - std::pow(r.meanSigma, 2);
    const double addedFmq = std::pow(r.meanDeltaFmqSigmaPt, 2) - std::pow(r.meanSigma, 2);
    // (The run at T + h also moves the mean's weights, which the propagation
    // keeps: the equilibria above are exact, the mean within 5 %.)
    EXPECT_NEAR(std::sqrt(addedLog), std::fabs(dLog) * sigmaT, 0.05 * std::fabs(dLog) * sigmaT);
    EXPECT_NEAR(std::sqrt(std::max(addedFmq, 0.0)), std::fabs(dFmq) * sigmaT, 0.02);
    EXPECT_LT(addedFmq, 0.1 * addedLog);
    EXPECT_GE(r.meanSigmaPt, r.meanSigma);
  }
}

TEST(PtUncertainty, PAndTFromTheAnalysesBringTheirOwnErrors) {
  // Garnet: NG09 publishes 35 K; the analyses add to it and give P an error
  // of its own; a run-wide sigma P stands in for NG85, which publishes none.
  const RunOut solved = RunText(kVantorAssemblage, GarnetSample("40 1200"), Sigmas(NAN, NAN), true);
  const RunOut standIn = RunText(kVantorAssemblage, GarnetSample("40 1200"), Sigmas(NAN, 2), true);
  ASSERT_EQ(solved.results.size(), 1u);
  const SampleResults& r = solved.results[0];
  EXPECT_EQ(r.ptStatus, "converged");
  EXPECT_GT(r.temperatureSigma, 35);
  EXPECT_GT(r.pressureSigma, 0.5);
  EXPECT_GT(standIn.results[0].pressureSigma, r.pressureSigma);
  EXPECT_GT(r.meanSigmaPt, r.meanSigma);
  EXPECT_NE(solved.report.find("NG09 sigma 35 K published; NG85 publishes none and no sigma P "
                               "is given: 0"),
            std::string::npos);
  EXPECT_NE(standIn.report.find("NG85 publishes none: sigma P 2.0 kbar stands in"),
            std::string::npos);
  // Spinel: T at the sample's P, whose sigma is given.
  const RunOut spinel = RunText(kBrenmarAssemblage, Example("spinel_peridotite.txt"), Sigmas(NAN, 3), true);
  for (const SampleResults& s : spinel.results) {
    EXPECT_EQ(s.pressureSigma, 3) << s.sampleName;
    EXPECT_GT(s.temperatureSigma, 10) << s.sampleName;
  }
}

// The mean's first-order sigma with P and T before the scaling by its fit,
// which the draws do not know of.
double Linear(const SampleResults& r) {
  const double own = r.meanSigma / (r.meanFit > 1 ? r.meanFit : 1);
  return std::sqrt(own * own + std::pow(r.meanSigmaPt, 2) - std::pow(r.meanSigma, 2));
}

TEST(MonteCarlo, AgreesWithTheFirstOrderOnCleanSamples) {
  const RunOut spinel =
      RunText(kBrenmarAssemblage, Example("spinel_peridotite.txt"), Sigmas(50, 2, 2000, 2));
  const RunOut garnet = RunText(kVantorAssemblage, GarnetSample("40 1200"), Sigmas(50, 2, 2000, 2));
  std::vector<SampleResults> all = spinel.results;
  all.insert(all.end(), garnet.results.begin(), garnet.results.end());
  for (const SampleResults& r : all) {
    SCOPED_TRACE(r.sampleName);
    EXPECT_EQ(r.mcDraws, 2000);
    EXPECT_EQ(r.mcFailedShare, 0);
    EXPECT_NEAR(r.mcLogFO2.sd / Linear(r), 1, 0.1);
    EXPECT_NEAR(r.mcLogFO2.mean, r.meanLogFO2, 0.25 * Linear(r));
    EXPECT_EQ(r.mcNote, "");
    EXPECT_LT(r.mcLogFO2.percentile[0], r.mcLogFO2.percentile[1]);
    EXPECT_LT(r.mcLogFO2.percentile[3], r.mcLogFO2.percentile[4]);
  }
  EXPECT_NE(spinel.report.find("      MC "), std::string::npos);
}

TEST(MonteCarlo, SaysWhyItPartsFromTheFirstOrder) {
  // Ferric iron near its detection limit: log fO2 is far from linear in it.
  const std::string text = std::string(kHeader) + "G\n40 1200\n" +
                           "41.5 0.20 21.0 3.5 0.15 7.9 0.35 20.5 5.0 0.04 0 g\n" + kOpx + kOlivine +
                           "*\n";
  const RunOut run = RunText(kVantorAssemblage, text, Sigmas(50, 2, 2000, 2));
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_NE(run.results[0].mcNote.find("not linear in the inputs"), std::string::npos)
      << run.results[0].mcNote;
  EXPECT_NE(run.report.find("* note: sd of the draws "), std::string::npos);
  // Draws that give no value (T below 0 K here) are counted and said.
  const RunOut wild = RunText(kVantorAssemblage, GarnetSample("40 1200"), Sigmas(1500, 0, 500, 2));
  EXPECT_GT(wild.results[0].mcFailedShare, 0.05);
  EXPECT_NE(wild.results[0].mcNote.find("draws gave no value"), std::string::npos);
}

TEST(MonteCarlo, SameSeedSameBitsWhateverTheThreads) {
  const std::string text = Example("garnet_peridotite.txt");
  const std::string one = RunText(kVantorAssemblage, text, Sigmas(50, 2, 300, 1)).report;
  for (int threads : {2, 3, 7}) {
    EXPECT_EQ(RunText(kVantorAssemblage, text, Sigmas(50, 2, 300, threads)).report, one) << threads;
  }
  UncertaintySettings other = Sigmas(50, 2, 300, 2);
  other.seed = 2;
  EXPECT_NE(RunText(kVantorAssemblage, text, other).report, one);
  // With P and T from the analyses every draw solves them again.
  const RunOut a = RunText(kVantorAssemblage, text, Sigmas(NAN, 2, 200, 1), true);
  const RunOut b = RunText(kVantorAssemblage, text, Sigmas(NAN, 2, 200, 4), true);
  EXPECT_EQ(a.report, b.report);
  for (const SampleResults& r : a.results) EXPECT_EQ(r.mcFailedShare, 0) << r.sampleName;
}

}  // namespace
}  // namespace ormic
