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

std::vector<std::string> Headings(const Assemblage& a, const ResultOptions& options = {}) {
  std::vector<std::string> headings;
  const std::vector<ResultColumn> columns = ResultColumns(a, options);
  for (const ScreenColumn& c : ScreenColumns(a, options)) {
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
                "f (limit)=mean_f fit", "Warnings=warnings", "Withheld=withheld"}));
  EXPECT_EQ(Headings(kVantorAssemblage).size(), 11u);
  // A run with the uncertainties of P and T and the Monte-Carlo check: its
  // columns after the fit, by index into that run's table.
  const ResultOptions all{.pt = true, .uncertainty = true, .monteCarlo = true};
  const std::vector<std::string> more = Headings(kBrenmarAssemblage, all);
  EXPECT_EQ(std::vector<std::string>(more.begin() + 8, more.end()),
            (std::vector<std::string>{
                "σT (K)=temperature_sigma_C", "σP (kbar)=pressure_sigma_kbar",
                "ΔFMQ mean ± 1σ with P, T=mean_dFMQ±mean_dFMQ_sigma_pt",
                "ΔFMQ Monte-Carlo 16 %=mc_mean_dFMQ_p16", "ΔFMQ Monte-Carlo 84 %=mc_mean_dFMQ_p84",
                "Monte-Carlo note=mc_note", "Warnings=warnings", "Withheld=withheld"}));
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
       // Every sample: no spinel, garnet unknown; two also an unknown cpx
       // line and no olivine. Their results are withheld (no spinel in the
       // state), so no "Calculation invalid". The first unknown phase that
       // another program knows names that program.
       "10 warnings in 3 samples: unknown phase name \"g\"; line not used (3 samples); no sp "
       "line in this sample; the stored sp analysis was used (3 samples); unknown phase name "
       "\"cpx\"; line not used (2 samples); and 2 other warnings — is this a vantor file? "
       "(\"g\" is a phase of vantor)"},
      {"a spinel line in a vantor run", &kVantorAssemblage,
       kHeader + "A\n35 1100\n" + kGarnet + kOpx + kOl + "B\n36 1110\n" + kGarnet + kOpx +
           "40.9 0.01 0.03 0.04 0.00 8.1 0.12 50.4 0.04 0.00 0.00 sp\n*\n",
       "2 warnings in 1 sample: unknown phase name \"sp\"; line not used (1 sample); no ol line in "
       "this sample; the stored ol analysis was used (1 sample) — is this a brenmar file? "
       "(\"sp\" is a phase of brenmar)"},
      {"a phase no program knows", &kVantorAssemblage,
       kHeader + "A\n35 1100\n" + kGarnet + kOpx + kOl + "B\n36 1110\n" + kGarnet + kOpx +
           "54.5 0.2 3.5 1.0 0 2.5 0.1 17.5 19.5 1.2 0 amph\n*\n",
       "2 warnings in 1 sample: unknown phase name \"amph\"; line not used (1 sample); no ol line in "
       "this sample; the stored ol analysis was used (1 sample)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunText(*c.program, false, c.file).tally.Summary(Assemblages()), c.summary) << c.what;
  }
  // Without the programs to ask, no question.
  EXPECT_EQ(RunText(kBrenmarAssemblage, false, garnets).tally.Summary().find(" — is this"),
            std::string::npos);
}

TEST(SessionNote, SamplesSoFarInGroupsOfThree) {
  const struct {
    std::int64_t samples;
    std::string count;  // as the note gives it; empty: no note
  } cases[] = {{0, ""}, {1, "1 sample"}, {999, "999 samples"}, {1000, "1,000 samples"},
               {123456, "123,456 samples"}, {1234567, "1,234,567 samples"}};
  for (const auto& c : cases) {
    const std::string note = SessionNote(c.samples);
    if (c.count.empty()) {
      EXPECT_EQ(note, "") << c.samples;
    } else {
      EXPECT_EQ(note.rfind("Stored analyses from earlier runs are in use (" + c.count + " so far): ", 0), 0u)
          << note;
    }
  }
}

TEST(UnknownPhaseWarning, TheReportsWordsAndTheNameInThem) {
  std::string w = "an earlier warning, longer than the next one";
  SetUnknownPhaseWarning(w, "grt");
  EXPECT_EQ(w, "* warning: unknown phase name \"grt\"; line not used");
  const struct {
    std::string line;
    std::optional<std::string_view> phase;
  } cases[] = {
      {w, "grt"},
      {"* warning: unknown phase name \"\"; line not used", ""},
      {"* warning: no sp line in this sample; the stored sp analysis was used", std::nullopt},
      {"* warning: unknown phase name \"g", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UnknownPhaseOf(c.line), c.phase) << c.line;
}

}  // namespace
}  // namespace ormic
