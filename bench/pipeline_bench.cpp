// SPDX-License-Identifier: GPL-3.0-or-later
// Samples per second of the whole pipeline of each program (reading, every
// calculation and propagation, report writing) on a generated file of 10,000
// samples.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "assemblages/assemblages.h"
#include "oxybar/pipeline.h"
#include "sample_generator.h"
#include "command/run_command.h"

namespace {

// Samples per generated file; the same count turns each timed iteration into items processed and
// samples per second.
constexpr int kSamples = 10000;

// Writes under a directory named by the process id, so concurrent runs do not share paths, and
// aborts if that directory cannot be made.
std::string MakeFile(ormic::bench::Assemblage kind, const char* name) {
  std::string dir = "/tmp/ormic-bench-" + std::to_string(::getpid());
  std::string mk = "mkdir -p " + dir;
  if (std::system(mk.c_str()) != 0) std::abort();
  std::string path = dir + "/" + name;
  std::ofstream out(path);
  ormic::bench::WriteSampleFile(out, kind, kSamples);
  return path;
}

void RunFile(benchmark::State& state, const ormic::Assemblage& program,
             ormic::bench::Assemblage kind, const char* name, bool oldMethod) {
  // The file is made before the timed loop, so only reading, calculation and reporting are timed;
  // one state serves every iteration.
  const std::string path = MakeFile(kind, name);
  ormic::CalcState st(program);
  st.useOldMethod = oldMethod;
  for (auto _ : state) {
    const std::string report = ormic::RunSampleFile(st, path);
    benchmark::DoNotOptimize(report.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
  // An iteration-invariant rate multiplies this count by the iterations and divides by the elapsed
  // time, giving samples per second.
  state.counters["samples/s"] =
      benchmark::Counter(static_cast<double>(kSamples), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_VantorPipeline(benchmark::State& state) {
  RunFile(state, ormic::kVantorAssemblage, ormic::bench::Assemblage::Garnet, "garnet.txt", state.range(0) != 0);
}

void BM_BrenmarPipeline(benchmark::State& state) {
  RunFile(state, ormic::kBrenmarAssemblage, ormic::bench::Assemblage::Spinel, "spinel.txt", state.range(0) != 0);
}

}  // namespace

// Argument 0 runs the current method and 1 the old one, each for at least 2 s.
BENCHMARK(BM_VantorPipeline)->Arg(0)->Arg(1)->ArgName("old")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BrenmarPipeline)->Arg(0)->Arg(1)->ArgName("old")->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
