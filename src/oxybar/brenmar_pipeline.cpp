// SPDX-License-Identifier: GPL-3.0-or-later
// The pipeline of the spinel program: spinel, orthopyroxene and olivine.
#include <cstdint>
#include <cmath>

#include "chem/oxides.h"
#include "models/models.h"
#include "oxybar/equilibria.h"
#include "oxybar/pipeline.h"
#include "oxybar/pipeline_common.h"
#include "report/report.h"
#include "stats/propagation.h"
#include "stats/weighted_mean.h"

namespace ormic {

// Writes the assemblage's fixed inputs 34 to 49 and the spread of H1-H3, so it needs this sample's
// pressure to be read first. Some parameters fall or rise linearly with pressure: at p = 20,
// in[41] = 7000 - 3000 = 4000.
void StoreSampleInputsBrenmar(CalcState& st) {
  const double p = st.sample.pressure;
  auto& in = st.inputs;
  // Spinel: sp-hc, sp-mt, sp-mc, hc-mt, hc-mc, mt-mc.
  in[34] = st.useOldMethod ? 0 : 4000;
  in[35] = 56100;
  in[36] = 38800;
  in[37] = 31100;
  in[38] = 27000;
  in[39] = 36100;
  // Orthopyroxene: fs-en, fs-mgts, fs-CaM2, en-mgts, en-CaM2, mgts-CaM2.
  in[40] = 2000;
  in[41] = 7000 - 150 * p;
  in[42] = 24000;
  in[43] = 13000 - 150 * p;
  in[44] = 32200 + 120 * p;
  in[45] = 75000 - 940 * p;
  // Olivine fo-fa.
  in[46] = 7400;
  // Reaction constants H1-H3.
  in[47] = -471793;
  in[48] = -489249;
  in[49] = -467590;

  // kSigma[1..3] and kCorrelation(1..3, 1..3) line up with inputs 47 to 49;
  // SampleUncertaintiesBrenmar reads them back with index i - 46.
  st.work.kSigma[1] = 860;
  st.work.kSigma[2] = 910;
  st.work.kSigma[3] = 2110;
  st.work.kCorrelation(1, 2) = 0.93;
  st.work.kCorrelation(1, 3) = 0.61;
  st.work.kCorrelation(2, 3) = 0.65;
}

// Sets which oxides, cations and activities are varied (only nonzero ones) and a diagonal
// covariance for the analysis, then propagates it through the Brenmar mineral model into the
// line's covLnA.
void LineUncertaintiesBrenmar(CalcState& st) {
  MineralState& m = st.line.mineral;
  const auto& x = m.analysis;
  for (int i = 1; i <= kOxideCount; ++i) st.line.covLnA(i, i) = 0;

  for (int j = 1; j <= kOxideCount; ++j) st.work.varyInput[j] = std::fabs(x[j]) > 1e-6;
  for (int i = 1; i <= kOxideCount; ++i) st.work.varyCation[i] = m.cations[i] > 1e-6;
  for (int k = 1; k <= m.endMemberCount; ++k) st.work.varyLnA[k] = std::fabs(m.lnIdeal[k]) > 0;

  for (int i = 1; i <= kOxideCount; ++i) {
    for (int j = 1; j <= kOxideCount; ++j) st.work.inputCov(i, j) = 0;
    // Standard deviation is 1.5% of the value plus 0.02: 10 wt% gives 0.17, a variance of 0.0289.
    st.work.inputCov(i, i) = Sqr(0.015 * x[i] + 0.02);
  }
  const double fe2o3 = x[kFe2O3];
  st.work.inputCov(kFe2O3, kFe2O3) =
      st.line.phaseCode == kSpinelCode ? Sqr(fe2o3 / 5 + 0.1) : Sqr(0.5 * fe2o3 + 0.02);
  st.work.inputCov(kFeO, kFeO) = st.work.inputCov(kFe2O3, kFe2O3);

  PropagateMineralLine(st, RunMineralModelBrenmar);
}

// Builds a covariance for inputs 1 to 49 and propagates it through the derivatives of the three
// log fO2 values into covLogFO2.
void SampleUncertaintiesBrenmar(CalcState& st) {
  auto& x = st.inputs;
  auto& s = st.work.inputCov;
  for (int i = 1; i <= kBrenmarCapacity; ++i) st.work.varyInput[i] = std::fabs(x[i]) > 1e-6;
  // Only results larger than 0.01 in size are differentiated.
  for (int k = 1; k <= 3; ++k) st.work.varyLogFO2[k] = std::fabs(st.results.logFO2[k]) > 0.01;

  for (int i = 1; i <= 46; ++i) {
    for (int j = 1; j <= 46; ++j) s(i, j) = 0;
  }
  // Inputs 1 to 33 get a 1% relative deviation; the parameters 34 to 46 get 10%, before the
  // overrides below.
  for (int i = 1; i <= 33; ++i) s(i, i) = Sqr(0.01 * x[i]);
  for (int i = 34; i <= 46; ++i) s(i, i) = Sqr(0.1 * x[i]);
  // The last two overrides use fixed deviations of 1000 and 2000 instead of 10%.
  s(46, 46) = 1000000;
  s(40, 40) = 4000000;
  s(5, 5) = Sqr(x[5] / 10);
  // Each pair below shares the variance worked out from the first member's value.
  s(6, 6) = s(5, 5);
  s(16, 16) = Sqr(0.5 * x[16]);
  s(17, 17) = s(16, 16);
  s(27, 27) = Sqr(0.5 * x[27]);
  s(28, 28) = s(27, 27);

  // Reaction constants: standard deviations and their correlations.
  for (int i = 47; i <= 49; ++i) {
    s(i, i) = Sqr(st.work.kSigma[i - 46]);
    for (int j = i + 1; j <= 49; ++j) {
      // Covariance is sigma_i * sigma_j * rho: H1 with H2 gives 860 * 910 * 0.93 = 727818.
      s(i, j) = st.work.kSigma[i - 46] * st.work.kSigma[j - 46] * st.work.kCorrelation(i - 46, j - 46);
      s(j, i) = s(i, j);
    }
  }

  // Derivatives are taken about st.results.logFO2, so this must follow EvaluateEquilibriaBrenmar.
  EquilibriumDerivativesBrenmar(st);
  // inputCov is zero outside its diagonal and the block of H1-H3.
  PropagateCovariance(st.work.inputCov, st.work.jacLogFO2, st.results.covLogFO2, kBrenmarCapacity, 3, 47);
}

void RunPipelineBrenmar(CalcState& st, SampleReader& in, ReportWriter& out,
                        SampleObserver* observer) {
  WriteReportHead(st, out);
  st.run.finished = false;
  DataSetup(st);
  ReadHeaderLine(st, in);

  std::int64_t samples = 0;
  // Ends when no sample name can be read; each pass handles one sample of exactly three mineral
  // lines.
  while (!st.run.finished) {
    st.sample.suppressResults = false;
    if (!ReadSampleName(st, in)) {
      st.run.finished = true;
      break;
    }
    ReadConditions(st, in);
    WriteSampleHeader(st, out);
    SetSampleTemperature(st);
    // Comes after ReadConditions because the parameters depend on this sample's pressure.
    StoreSampleInputsBrenmar(st);
    BeginSampleWarnings(st);

    for (int k = 1; k <= 3; ++k) {
      ReadMineralLine(st, in);
      PrepareMineral(st);
      // A spinel with more than 20 SiO2 still runs through every step, but its results are neither
      // written nor passed to the observer.
      if (st.line.name == "sp" && st.line.mineral.analysis[kSiO2] > 20) {
        st.sample.suppressResults = true;
      }
      // The stored codes let EvaluateEquilibriaBrenmar reload each line's stored analysis.
      st.sample.mineralCodes[k] = st.line.phaseCode;
      RunMineralModelBrenmar(st, st.line.mineral, st.line.phaseCode);
      LineUncertaintiesBrenmar(st);
      StoreAnalysis(st);
      WriteMineralTable(st, out);
    }
    FinishSampleWarnings(st);

    EvaluateEquilibriaBrenmar(st, st.results.logFO2);
    st.results.fmqLogFO2 = FmqBufferBrenmar(st);
    SampleUncertaintiesBrenmar(st);

    if (!st.sample.suppressResults) {
      // The weighted mean of the three values is computed only for the current method.
      if (!st.useOldMethod) {
        WeightedMean(st.results.logFO2, st.results.covLogFO2, st.results.meanLogFO2, st.results.meanSigma, st.results.meanFit, 3);
      }
      WriteResults(st, out);
      if (observer != nullptr) observer->OnSampleResults(st);
    }
    SampleDone(observer, in, samples);
  }
  out.Close();
  in.Close();
}

}  // namespace ormic
