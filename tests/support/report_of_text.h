// SPDX-License-Identifier: GPL-3.0-or-later
// A sample file's text run through a program's pipeline in memory, as the Run
// command runs a file, and a whole file read into a string.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assemblages/assemblages.h"
#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"
#include "report/sample_results.h"
#include "state/calc_state.h"

namespace ormic::testing_support {

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The report of `sampleText` in a new calculation state (the spinel program's
// report starts with its empty line).
inline std::string ReportOfText(const std::string& sampleText, const Assemblage* program,
                                bool oldMethod) {
  CalcState st(*program);
  st.useOldMethod = oldMethod;
  SampleReader in;
  in.OpenText(sampleText, "table");
  ReportWriter out;
  out.CreateInMemory();
  RunPipeline(st, in, out);
  return std::string(out.text());
}

// The report of `sampleText` run in the state `st` as set up by the caller
// (method, P and T, uncertainties), and the results of every sample.
struct TextRun {
  std::string report;
  std::vector<SampleResults> results;
};
inline TextRun RunTextIn(CalcState& st, const std::string& sampleText) {
  struct Collected : SampleObserver {
    void OnSampleResults(const CalcState& state) override {
      results.push_back(ExtractSampleResults(state));
    }
    std::vector<SampleResults> results;
  } collected;
  SampleReader in;
  in.OpenText(sampleText, "samples.txt");
  ReportWriter out;
  out.CreateInMemory();
  RunPipeline(st, in, out, &collected);
  return {std::string(out.text()), std::move(collected.results)};
}

}  // namespace ormic::testing_support
