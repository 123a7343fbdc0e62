// SPDX-License-Identifier: GPL-3.0-or-later
// Time per sample of the thermobarometry solve: the worked garnet sample G1
// with NG09 + NG85 (11 steps) and the spinel sample S1 with BA91 at 15 kbar,
// from oxide wt% to the result.
#include <benchmark/benchmark.h>

#include <initializer_list>

#include "thermobar/solver.h"

namespace {

using ormic::thermobar::Analysis;
using ormic::thermobar::SampleAnalyses;

Analysis Given(std::initializer_list<double> wt) {
  Analysis a;
  a.present = true;
  int i = 0;
  for (double v : wt) a.wt[i++] = v;
  return a;
}

void BM_GarnetNg09Ng85(benchmark::State& state) {
  SampleAnalyses g1{Given({41.5, 0.20, 21.0, 3.5, 7.5, 0.35, 0.01, 20.5, 5.0, 0.04}),
                    Given({57.5, 0.05, 0.80, 0.30, 4.8, 0.12, 0.10, 35.0, 0.60, 0.15}),
                    Given({41.0, 0, 0.02, 0.03, 8.0, 0.11, 0.38, 50.0, 0.05})};
  for (auto _ : state) {
    benchmark::DoNotOptimize(g1);
    const auto r = ormic::thermobar::SolveSample(g1, ormic::thermobar::kDefaultGarnetPairing);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GarnetNg09Ng85);

void BM_SpinelBa91(benchmark::State& state) {
  SampleAnalyses s1{Given({0.05, 0.10, 45.0, 22.0, 12.0, 0.12, 0.30, 19.0}),
                    Given({55.6, 0.10, 3.60, 0.60, 5.9, 0.13, 0.09, 33.1, 0.80, 0.10}),
                    Given({40.9, 0, 0, 0, 9.3, 0.13, 0.38, 49.4, 0.07})};
  for (auto _ : state) {
    benchmark::DoNotOptimize(s1);
    const auto r = ormic::thermobar::SolveSample(s1, ormic::thermobar::kDefaultSpinelPairing);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpinelBa91);

}  // namespace

BENCHMARK_MAIN();
