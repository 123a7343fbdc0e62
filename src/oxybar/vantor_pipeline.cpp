// SPDX-License-Identifier: GPL-3.0-or-later
// The pipeline of the garnet program: garnet, orthopyroxene and olivine (and
// clinopyroxene lines, which are modelled and reported only).
#include <cstdint>
#include <cmath>

#include "chem/oxides.h"
#include "numeric/extended.h"
#include "models/models.h"
#include "oxybar/equilibria.h"
#include "oxybar/pipeline.h"
#include "oxybar/pipeline_common.h"
#include "report/report.h"
#include "stats/propagation.h"
#include "stats/weighted_mean.h"

namespace ormic {

// Sets the garnet program's per-sample inputs, gives each mineral line and then the whole sample a
// covariance of inputs, and runs the sample loop that ties them together. StoreSampleInputsVantor
// fills st.inputs 34-55 with interaction energies and 56-59 with the reaction constants H1-H4, so
// it must run after SetSampleTemperature in each sample. LineUncertaintiesVantor propagates one
// line's covariance through its mineral model and may flag the sample's results as withheld.
// SampleUncertaintiesVantor reads st.inputs and st.results.logFO2, so it runs after all three
// lines are stored and the equilibria are evaluated. Its covariance then weights the mean of the
// four log fO2 values.
void StoreSampleInputsVantor(CalcState& st) {
  const double t = st.sample.temperature;
  const double p = st.sample.pressure;
  // Terms with fractional coefficients use the _ext literals and are evaluated in Extended before
  // being narrowed to double.
  const Extended tx = t;
  const Extended px = p;
  auto& in = st.inputs;

  // Stored under either method and equal to the current method's in[43]; for t = 1400, p = 30:
  // -53800 - 2380 + 2040 = -54140.
  st.sample.wGarnetR4 = static_cast<double>(-53800 - 1.7_ext * tx + 68 * px);

  // Garnet interaction energies, J/mol.
  if (!st.useOldMethod) {
    in[34] = 40000 - 12 * t + 100 * p;
    in[35] = 4000 + 100 * p;
    in[36] = 4000 + 10 * p;
    in[37] = 9000 + 40 * p;
    in[38] = 60 * p;
    in[39] = 2000 + 20 * p;
    in[40] = 2000;
    in[41] = 2000;
    in[42] = 2000;
    in[43] = static_cast<double>(-53800 - 1.7_ext * tx + 68 * px);
    in[44] = static_cast<double>(-53800 - 1.7_ext * tx + 68 * px);
    in[45] = 30 * p - 30000;
    in[46] = static_cast<double>(10200 - 33.8_ext * tx + 121 * px);
    in[47] = static_cast<double>(10200 - 33.8_ext * tx + 121 * px);
    in[48] = 30 * p - 30000;
  } else {
    // Gudmundsson & Wood 1995.
    for (int i = 34; i <= 42; ++i) in[i] = 0;
    // The old method sets the first nine energies to zero and uses these fixed or pressure-linear
    // values instead.
    in[43] = 70 * p - 40200;
    in[44] = 70 * p - 40200;
    in[45] = 0;
    in[46] = -50000;
    in[47] = -50000;
    in[48] = 0;
  }

  // Orthopyroxene: fs-en, fs-mgts, fs-CaM2, en-mgts, en-CaM2, mgts-CaM2.
  in[49] = 5000;
  in[50] = 7000 - 150 * p;
  in[51] = 24000;
  in[52] = 13000 - 150 * p;
  in[53] = 32200 + 120 * p;
  in[54] = 75000 - 940 * p;

  // Olivine fo-fa.
  in[55] = 7400;

  // Reaction constants H1-H4.
  in[56] = st.useOldMethod ? -390550 : -344674;
  in[57] = -339012;
  in[58] = -971930;
  in[59] = -396151;

  // Standard deviations of H1-H4, used for the diagonal and the correlated block of the sample
  // covariance.
  st.work.kSigma[1] = 2350;
  st.work.kSigma[2] = 2350;
  st.work.kSigma[3] = 6930;
  st.work.kSigma[4] = 1260;
  for (int i = 1; i <= 4; ++i) {
    // Only pairs with i < j are set: H1-H3 are correlated 0.95 with each other and 0.2 with H4.
    for (int j = i + 1; j <= 4; ++j) st.work.kCorrelation(i, j) = (j == 4) ? 0.2 : 0.95;
  }
}

void LineUncertaintiesVantor(CalcState& st) {
  MineralState& m = st.line.mineral;
  auto& x = m.analysis;
  // Replaces an Fe2O3 of exactly 0; at 0.001 it still fails the strict > 0.001 test below, so it
  // is not varied.
  if (x[kFe2O3] == 0) x[kFe2O3] = 0.001;

  for (int j = 1; j <= kOxideCount; ++j) st.work.varyInput[j] = std::fabs(x[j]) > 0.001;
  for (int i = 1; i <= kOxideCount; ++i) st.work.varyCation[i] = m.cations[i] > 1e-6;
  for (int k = 1; k <= m.endMemberCount; ++k) st.work.varyLnA[k] = std::fabs(m.lnIdeal[k]) > 0;

  for (int i = 1; i <= kOxideCount; ++i) {
    for (int j = 1; j <= kOxideCount; ++j) st.work.inputCov(i, j) = 0;
    // Each oxide gets sigma 0.015x + 0.02 and no covariance; an oxide of 40 gives sigma 0.62,
    // variance 0.3844.
    st.work.inputCov(i, i) = Sqr(0.015 * x[i] + 0.02);
  }
  const double fe2o3 = x[kFe2O3];
  if (st.line.name == "g") {
    // Garnet's Fe2O3 and FeO share sigma Fe2O3/5 + 0.2; Fe2O3 = 1 gives 0.4 for both.
    st.work.inputCov(kFe2O3, kFe2O3) = Sqr(fe2o3 / 5 + 0.2);
    st.work.inputCov(kFeO, kFeO) = Sqr(fe2o3 / 5 + 0.2);
    // A garnet with SiO2 below 20 withholds the whole sample's results, not only this line's
    // table.
    if (x[kSiO2] < 20) st.sample.suppressResults = true;
  } else if (fe2o3 > 0.01) {
    st.work.inputCov(kFe2O3, kFe2O3) = Sqr(0.5 * fe2o3);
    // FeO's sigma is raised to at least Fe2O3's: Fe2O3 = 0.3 gives 0.15, so an FeO of 8 (sigma
    // 0.14) becomes 0.15.
    if (st.work.inputCov(kFeO, kFeO) < st.work.inputCov(kFe2O3, kFe2O3)) {
      st.work.inputCov(kFeO, kFeO) = st.work.inputCov(kFe2O3, kFe2O3);
    }
  }

  PropagateMineralLine(st, RunMineralModelVantor);
}

void SampleUncertaintiesVantor(CalcState& st) {
  auto& x = st.inputs;
  auto& s = st.work.inputCov;
  // Only 1-55 are cleared here; rows and columns 56-59 are filled by the reaction-constant block
  // below.
  for (int i = 1; i <= 55; ++i) {
    for (int j = 1; j <= 55; ++j) s(i, j) = 0;
  }
  for (int i = 1; i <= 33; ++i) s(i, i) = Sqr(0.015 * x[i] + 0.02);
  // Energies get sigma 0.1x + 1000, squared so its sign does not matter; in[49] = 5000 gives 1500.
  for (int i = 34; i <= 55; ++i) s(i, i) = Sqr(0.1 * x[i] + 1000);
  if (st.useOldMethod) {
    // Under the old method inputs 43-47 get a fixed variance of 400 (sigma 20), replacing the line
    // above.
    for (int i = 43; i <= 47; ++i) s(i, i) = 400;
  }
  // Positions 5-6, 16-17 and 27-28 are the same pair eleven apart; the first pair gets x/5 + 0.1,
  // the other two a sigma equal to the value itself.
  s(5, 5) = Sqr(x[5] / 5 + 0.1);
  s(6, 6) = s(5, 5);
  s(16, 16) = Sqr(x[16]);
  s(17, 17) = s(16, 16);
  s(27, 27) = Sqr(x[27]);
  s(28, 28) = s(27, 27);

  // Reaction constants: standard deviations and their correlations.
  for (int i = 56; i <= 59; ++i) {
    for (int j = i; j <= 59; ++j) {
      if (i == j) {
        s(i, i) = Sqr(st.work.kSigma[i - 55]);
      } else {
        // Covariance = correlation x sigma x sigma; H1 with H2 gives 0.95 x 2350 x 2350 = 5246375,
        // H1 with H4 0.2 x 2350 x 1260 = 592200.
        s(i, j) = st.work.kCorrelation(i - 55, j - 55) * st.work.kSigma[i - 55] * st.work.kSigma[j - 55];
        s(j, i) = s(i, j);
      }
    }
  }

  for (int i = 1; i <= kVantorCapacity; ++i) st.work.varyInput[i] = std::fabs(x[i]) > 0.001;
  // A reaction whose log fO2 is exactly 0 is left out of the propagation.
  for (int k = 1; k <= 4; ++k) st.work.varyLogFO2[k] = std::fabs(st.results.logFO2[k]) > 0;

  EquilibriumDerivativesVantor(st);
  // inputCov is zero outside its diagonal and the block of H1-H4.
  PropagateCovariance(st.work.inputCov, st.work.jacLogFO2, st.results.covLogFO2, kVantorCapacity, 4, 56);
}

void RunPipelineVantor(CalcState& st, SampleReader& in, ReportWriter& out,
                       SampleObserver* observer) {
  st.run.finished = false;
  DataSetup(st);
  WriteReportHead(st, out);
  ReadHeaderLine(st, in);

  std::int64_t samples = 0;
  while (!st.run.finished) {
    // Per-sample flags are reset here because the state carries over from sample to sample.
    st.sample.opxFeNumber = 0;
    st.sample.suppressResults = false;
    if (!ReadSampleName(st, in)) {
      st.run.finished = true;
      break;
    }
    ReadConditions(st, in);
    WriteSampleHeader(st, out);
    SetSampleTemperature(st);
    // Needs the temperature set on the line above, since its energies depend on T and P.
    StoreSampleInputsVantor(st);
    st.sample.garnetWarning.clear();
    BeginSampleWarnings(st);

    for (int k = 1; k <= 3; ++k) {
      ReadMineralLine(st, in);
      PrepareMineral(st);
      // Records each line's phase code before the model runs, in reading order 1-3.
      st.sample.mineralCodes[k] = st.line.phaseCode;
      RunMineralModelVantor(st, st.line.mineral, st.line.phaseCode);
      // May set suppressResults; tables of this and later lines are then skipped, earlier ones are
      // already written.
      LineUncertaintiesVantor(st);
      StoreAnalysis(st);
      if (!st.sample.suppressResults) WriteMineralTable(st, out);
    }
    FinishSampleWarnings(st);

    EvaluateEquilibriaVantor(st, st.results.logFO2);
    // The buffer at the sample's P and T, against which results are given relative to FMQ.
    st.results.fmqLogFO2 = FmqBuffer(st.sample.pressure, st.sample.temperature);
    SampleUncertaintiesVantor(st);

    if (!st.sample.suppressResults) {
      // The old method gets no weighted mean; its results are written without one.
      if (!st.useOldMethod) {
        WeightedMean(st.results.logFO2, st.results.covLogFO2, st.results.meanLogFO2, st.results.meanSigma,
                     st.results.meanFit, 4);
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
