// SPDX-License-Identifier: GPL-3.0-or-later
// The made-up assemblage of toy_assemblage.cpp, registered there and nowhere
// else, through the engine, the batch runner and its results table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assemblages/assemblages.h"
#include "input/sample_reader.h"
#include "models/models.h"
#include "numeric/extended.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"
#include "shell/program_main.h"

namespace ormic {
namespace {

// T-1 lists olivine before orthopyroxene and T-2 lists them the other way round, and both samples
// carry a cpx line. T-2 (25 kbar, 1000 deg C) is the sample whose result is recomputed by hand
// below.
const char kSamples[] =
    "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n"
    "T-1\n"
    "30 1100\n"
    "40.8 0 0 0 0.001 8.9 0.13 49.5 0.1 0 0 ol\n"
    "55.0 0.1 4.0 0.5 0.4 5.6 0.13 33.0 0.8 0.1 0 opx\n"
    "52.0 0.4 5.5 0.8 1.0 2.5 0.08 16.0 20.5 1.2 0 cpx\n"
    "T-2\n"
    "25 1000\n"
    "55.5 0.1 3.5 0.5 0.3 6.0 0.13 33.2 0.7 0.1 0 opx\n"
    "41.0 0 0 0 0.001 9.4 0.13 49.0 0.1 0 0 ol\n"
    "52.0 0.4 5.5 0.8 1.0 2.5 0.08 16.0 20.5 1.2 0 cpx\n"
    "*\n";

// Looks the toy up by its registered name and records a failure if the registry lacks it.
const Assemblage& Toy() {
  const Assemblage* toy = FindAssemblage("toy");
  EXPECT_NE(toy, nullptr);
  return *toy;
}

std::string ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

TEST(ToyAssemblage, IsRegisteredAfterThePrograms) {
  const auto all = Assemblages();
  // The two programs come first, then the toy as the third and last entry.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->name, "vantor");
  EXPECT_EQ(all[1]->name, "brenmar");
  EXPECT_EQ(all[2], &Toy());
}

// log fO2 of the made-up equilibrium from the models' activities worked out
// here by hand: (150 T + H - 700 P - (-3 RT ln a(fs) + 6 RT ln a(fa))) / (RT ln 10).
TEST(ToyAssemblage, EquilibriumFollowsFromTheCoefficientsAndTheModels) {
  CalcState st(Toy());
  SampleReader in;
  in.OpenText(kSamples, "toy.txt");
  ReportWriter out;
  out.CreateInMemory();
  // After both samples are run, st holds the state of T-2, the last sample, which is why T-2's P
  // and T are used below.
  RunPipeline(st, in, out);

  const double t = 1000 + 273;
  const double p = 25;
  // RT in the same units as the reaction constants (R = 8.3143), formed in extended precision and
  // then narrowed.
  const double rt = static_cast<double>(8.3143_ext * t);
  ModelInput ol;
  ol.temperature = t;
  ol.pressure = p;
  ol.rt = rt;
  const double wOl[] = {7400};
  ol.w = wOl;
  ModelInput opx = ol;
  // The first value is the 5000 from the toy's OpxParameters. Several of the others depend on
  // pressure; at 25 kbar, 7000 - 150 * 25 = 3250.
  const double wOpx[] = {5000, 7000 - 150 * p, 24000, 13000 - 150 * p, 32200 + 120 * p, 75000 - 940 * p};
  opx.w = wOpx;
  MineralState olivine;
  MineralState orthopyroxene;
  // st.inputs is 1-based and ordered by phase: the first kOxideCount entries are olivine (kOlivine
  // = 1) and the next kOxideCount are orthopyroxene (kOpx = 2).
  for (int i = 1; i <= kOxideCount; ++i) {
    olivine.analysis[i] = st.inputs[i];
    orthopyroxene.analysis[i] = st.inputs[kOxideCount + i];
  }
  OlivineModel(ol, olivine);
  OpxModel(opx, orthopyroxene);
  // ln a is the ideal part plus the activity coefficient, for fa here and for fs on the next line.
  const double lnFa = olivine.lnIdeal[olivine::fa] + olivine.lnGamma[olivine::fa];
  const double lnFs = orthopyroxene.lnIdeal[opx::fs] + orthopyroxene.lnGamma[opx::fs];
  const double activityTerm = -3 * rt * lnFs + 6 * rt * lnFa;
  // 150 and 700 are the toy equilibrium's a and b, and -300000 is its H1.
  const double expected = (150 * t - 300000 - 700 * p - activityTerm) / (rt * std::log(10.0));
  // Index 1 is R1, the toy's only reaction.
  EXPECT_NEAR(st.results.logFO2[1], expected, 1e-9);

  const std::string report(out.text());
  EXPECT_EQ(report.rfind("Output from program toy (made up for the tests)\n"
                         "Using method and data of Made-up example 2026\n",
                         0),
            0u);
  EXPECT_NE(report.find("3fs = 6fa + O2 (made up)"), std::string::npos);
  EXPECT_NE(report.find("\ncpx\n"), std::string::npos);  // modelled and reported
  EXPECT_EQ(report.find("avfo2"), std::string::npos);    // its method forms no mean
}

TEST(ToyAssemblage, RunsThroughTheBatchRunnerWithItsResultsTable) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "toy_batch";
  std::filesystem::create_directories(dir);
  const auto input = dir / "toy.txt";
  std::ofstream(input, std::ios::binary) << kSamples;

  BatchOptions options;
  options.csv = true;
  options.quiet = true;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // The program's output and error streams go to temporary files, so nothing reaches the console.
  ASSERT_EQ(RunBatch(Toy(), options, {input.string()}, out, err), kExitOk);
  std::fclose(out);
  std::fclose(err);

  EXPECT_NE(ReadWhole(dir / "toy_o.txt").find("Sample: T-2"), std::string::npos);
  const std::vector<std::string> rows = Split(ReadWhole(dir / "toy_o.csv"), '\n');
  // One header row plus one row per sample. getline yields no empty element after the final
  // newline.
  ASSERT_EQ(rows.size(), 3u);
  // Rows end in CR LF, so splitting on '\n' leaves a '\r' at the end of each row.
  EXPECT_EQ(rows[0],
            "program,method,method_key,sample,pressure_kbar,temperature_C,R1_logfO2,R1_sigma,"
            "R1_dFMQ,FMQ_logfO2,mean_logfO2,mean_sigma,mean_dFMQ,mean_f,fit_limit,fit_ok,"
            "warnings,withheld\r");
  const std::vector<std::string> first = Split(rows[1], ',');
  // 18 fields, the last of which is the '\r' after an empty "withheld" field.
  ASSERT_EQ(first.size(), 18u);
  EXPECT_EQ(first[0], "toy");
  EXPECT_EQ(first[1], "Made-up example 2026");
  EXPECT_EQ(first[3], "T-1");
  EXPECT_TRUE(std::isfinite(std::stod(first[6])));
  EXPECT_GT(std::stod(first[7]), 0);                    // an uncertainty
  EXPECT_EQ(first[10], "");                             // no mean
  EXPECT_EQ(first[16], "");                             // no warnings
  EXPECT_EQ(first.back(), "\r");                        // nothing withheld
}

}  // namespace
}  // namespace ormic
