// SPDX-License-Identifier: GPL-3.0-or-later
// What a run says of itself besides its report: the warning about phases no
// sample named (with the likely program of the file when the shell knows the
// others), the headline of the warnings' box, and the count of the samples
// whose results are withheld, by reason.
#include "report/run_warnings.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "assemblages/assemblages.h"
#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"

namespace ormic {
namespace {

const std::string kHeader = "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n";
const std::string kGarnet = "41.6 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00 ";
const std::string kLowSilicaGarnet = "19.9 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00 ";
const std::string kOpx = "57.3 0.06 0.9 0.32 0.35 4.6 0.11 35.1 0.55 0.12 0.00 ";
const std::string kOl = "40.9 0.01 0.03 0.04 0.00 8.1 0.12 50.4 0.04 0.00 0.00 ";
const std::string kCpx = "54.5 0.2 3.5 1.0 0 2.5 0.1 17.5 19.5 1.2 0 ";
const std::string kSpinel = "0.10 0.12 52.4 14.8 2.0 11.6 0.12 20.1 0.00 0.00 0.00 ";

// A sample with these lines (each an analysis and its phase name).
std::string Sample(const std::string& name, const std::vector<std::string>& lines) {
  std::string text = name + "\n40 1200\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Runs each text in turn in one state, as one window session runs files;
// `observer` follows the last run.
void RunTexts(CalcState& st, const std::vector<std::string>& texts,
              SampleObserver* observer = nullptr) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SampleReader in;
    in.OpenText(kHeader + texts[i] + "*\n", "run");
    ReportWriter out;
    out.CreateInMemory();
    SampleObserver* o = i + 1 == texts.size() ? observer : nullptr;
    if (o != nullptr) o->OnRunStart("run_o.txt");
    RunPipeline(st, in, out, o);
  }
}

TEST(RunWarningsTest, PhasesNoSampleNamed) {
  const std::string garnet = Sample("G", {kGarnet + "g", kOpx + "opx", kOl + "ol"});
  const std::string spinel = Sample("S", {kSpinel + "sp", kOpx + "opx", kOl + "ol"});
  const std::string capitals = Sample("C", {kGarnet + "Grt", kOpx + "Opx", kOl + "Ol"});
  const std::vector<const Assemblage*> none;
  const std::span<const Assemblage* const> registry = Assemblages();
  struct Case {
    const char* what;
    std::vector<std::string> runs;  // in one state; the warning is the last run's
    std::span<const Assemblage* const> programs;
    const char* text;
    bool noResults;
  };
  const Case cases[] = {
      {"every phase named", {garnet}, registry, "", false},
      {"a run without samples", {""}, registry, "", false},
      {"the other program's file, the other program known",
       {spinel},
       registry,
       "no sample has a garnet (g) line, so none has results: is this a brenmar file?",
       true},
      {"the other program's file, no other program known",
       {spinel},
       none,
       "no sample has a garnet (g) line, so none has results: the samples have spinel (sp) "
       "lines: is this a file of another program?",
       true},
      {"a garnet stored by an earlier run",
       {garnet, spinel},
       registry,
       "no sample has a garnet (g) line; the garnet stored by an earlier run was used: is this "
       "a brenmar file?",
       false},
      {"names spelled as tables spell them",
       {capitals},
       none,
       "no sample has a garnet (g), an orthopyroxene (opx) or an olivine (ol) line, so none has "
       "results: the lines name Grt, Opx and Ol; sample files spell them g, opx and ol",
       true},
      {"a phase of no use to the program",
       {Sample("X", {kGarnet + "g", kOpx + "opx", kCpx + "cpx"})},
       registry,
       "no sample has an olivine (ol) line, so none has results",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalcState st(kVantorAssemblage);
    RunTexts(st, c.runs);
    const PhaseWarning w = MissingPhaseWarning(st, c.programs);
    EXPECT_EQ(w.text, c.text);
    EXPECT_EQ(w.noResults, c.noResults);
  }
}

TEST(RunWarningsTest, Headline) {
  EXPECT_EQ(RunWarningsHeadline(0), "");
  EXPECT_EQ(RunWarningsHeadline(1), "The run ended with a warning.");
  EXPECT_EQ(RunWarningsHeadline(3), "The run ended with 3 warnings.");
}

TEST(RunWarningsTest, WithheldSamplesCountedByReason) {
  // A fresh state: the first sample has no olivine and none came before it;
  // two garnets below 20 wt % SiO2 withhold their samples in the report.
  const std::string text =
      Sample("G-1", {kGarnet + "g", kOpx + "opx", kCpx + "cpx"}) +
      Sample("G-2", {kLowSilicaGarnet + "g", kOpx + "opx", kOl + "ol"}) +
      Sample("G-3", {kGarnet + "g", kOpx + "opx", kOl + "ol"}) +
      Sample("G-4", {kLowSilicaGarnet + "g", kOpx + "opx", kOl + "ol"});
  CalcState st(kVantorAssemblage);
  WithheldCount count;
  RunTexts(st, {text}, &count);
  EXPECT_EQ(count.samples(), 4);
  EXPECT_EQ(count.withheld(), 3);
  EXPECT_EQ(count.Note(),
            "3 of 4 samples withheld: no olivine analysis in this sample or before it (1); "
            "garnet SiO2 below 20 wt % (2)");

  // A run starts the count afresh; one reason goes without its count.
  RunTexts(st, {Sample("G-5", {kLowSilicaGarnet + "g", kOpx + "opx", kOl + "ol"})}, &count);
  EXPECT_EQ(count.Note(), "1 of 1 sample withheld: garnet SiO2 below 20 wt %");
  RunTexts(st, {Sample("G-6", {kGarnet + "g", kOpx + "opx", kOl + "ol"})}, &count);
  EXPECT_EQ(count.samples(), 1);
  EXPECT_EQ(count.withheld(), 0);
  EXPECT_EQ(count.Note(), "");
}

}  // namespace
}  // namespace ormic
