// SPDX-License-Identifier: GPL-3.0-or-later
// The results as the shells show them on screen: which columns of the table,
// f against its method's limit, and the one-line summary of a run's warnings
// (counted from real runs, a garnet file run as brenmar among them).
#include "report/results_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assemblages/assemblages.h"
#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"

namespace ormic {
namespace {

const std::string kHeader = "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n";
const std::string kGarnet = "41.6 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00 g\n";
const std::string kGarnetNoFe3 = "41.6 0.12 22.3 1.9 0 6.9 0.33 20.4 5.3 0.04 0.00 g\n";
const std::string kOpx = "57.3 0.06 0.9 0.32 0.35 4.6 0.11 35.1 0.55 0.12 0.00 opx\n";
const std::string kOl = "40.9 0.01 0.03 0.04 0.00 8.1 0.12 50.4 0.04 0.00 0.00 ol\n";
const std::string kCpx = "54.5 0.2 3.5 1.0 0 2.5 0.1 17.5 19.5 1.2 0 cpx\n";

struct Collected : SampleObserver {
  void OnSampleResults(const CalcState& st) override {
    results.push_back(ExtractSampleResults(st));
    tally.Add(results.back());
  }
  std::vector<SampleResults> results;
  WarningTally tally;
};

Collected RunText(const Assemblage& a, bool oldMethod, const std::string& text) {
  Collected c;
  CalcState st(a);
  st.useOldMethod = oldMethod;
  SampleReader in;
  in.OpenText(text);
  ReportWriter out;
  out.CreateInMemory();
  RunPipeline(st, in, out, &c);
  return c;
}

std::vector<std::string> Headings(const Assemblage& a) {
  std::vector<std::string> headings;
  const std::vector<ResultColumn> columns = ResultColumns(a);
  for (const ScreenColumn& c : ScreenColumns(a)) {
    // Each names its value column (and its sigma's) by index into the table.
    std::string h = c.heading + "=" + columns.at(static_cast<std::size_t>(c.value)).name;
    if (c.sigma >= 0) h += "±" + columns.at(static_cast<std::size_t>(c.sigma)).name;
    if (c.fit) h += " fit";
    headings.push_back(h);
  }
  return headings;
}

TEST(ScreenColumns, TheTablesColumnsTheScreenShows) {
  EXPECT_EQ(Headings(kBrenmarAssemblage),
            (std::vector<std::string>{
                "Sample=sample", "P (kbar)=pressure_kbar", "T (°C)=temperature_C",
                "ΔFMQ R1 ± 1σ=R1_dFMQ±R1_sigma", "ΔFMQ R2 ± 1σ=R2_dFMQ±R2_sigma",
                "ΔFMQ R3 ± 1σ=R3_dFMQ±R3_sigma", "ΔFMQ mean ± 1σ=mean_dFMQ±mean_sigma",
                "f (limit)=mean_f fit", "Warnings=warnings"}));
  EXPECT_EQ(Headings(kVantorAssemblage).size(), 10u);
}

TEST(FitWithinLimit, AgainstTheLimitOfTheMethod) {
  const std::string file = kHeader + "A\n35 1100\n" + kGarnet + kOpx + kOl + "*\n";
  const SampleResults r = RunText(kVantorAssemblage, false, file).results.at(0);
  ASSERT_TRUE(r.meanFormed);
  const double limit = kVantorAssemblage.MethodOf(false).fitLimit;
  EXPECT_EQ(FitWithinLimit(r), r.meanFit <= limit);
  SampleResults above = r;
  above.meanFit = limit + 0.01;
  EXPECT_EQ(FitWithinLimit(above), false);
  above.meanFit = limit;
  EXPECT_EQ(FitWithinLimit(above), true);
  // The old method forms no mean.
  EXPECT_EQ(FitWithinLimit(RunText(kVantorAssemblage, true, file).results.at(0)), std::nullopt);
}

TEST(WarningTally, OneLineForTheRun) {
  const std::string garnets = kHeader + "A\n35 1100\n" + kGarnet + kOpx + kOl +
                              "B\n36 1110\n" + kGarnetNoFe3 + kOpx + kCpx +
                              "C\n37 1120\n" + kGarnetNoFe3 + kOpx + kCpx + "*\n";
  const struct {
    const char* what;
    const Assemblage* program;
    std::string file;
    std::string summary;
  } cases[] = {
      {"no warning", &kVantorAssemblage, kHeader + "A\n35 1100\n" + kGarnet + kOpx + kOl + "*\n", ""},
      {"two kinds, the more frequent first", &kVantorAssemblage, garnets,
       "4 warnings in 2 samples: garnet Fe3 estimated from temperature (2 samples); "
       "no ol line in this sample; the stored ol analysis was used (2 samples)"},
      {"a garnet file run as brenmar", &kBrenmarAssemblage, garnets,
       // Every sample: no spinel, garnet unknown, no Fe3+ in spinel; two also
       // an unknown cpx line and no olivine.
       "13 warnings in 3 samples: No Fe3+ in spinel. Calculation invalid (3 samples); "
       "unknown phase name \"g\"; line not used (3 samples); no sp line in this sample; the "
       "stored sp analysis was used (3 samples); and 4 other warnings"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunText(*c.program, false, c.file).tally.Summary(), c.summary) << c.what;
  }
}

}  // namespace
}  // namespace ormic
