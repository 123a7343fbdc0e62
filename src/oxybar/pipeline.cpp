// SPDX-License-Identifier: GPL-3.0-or-later
#include "oxybar/pipeline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chem/oxides.h"
#include "input/text_fields.h"
#include "oxybar/equilibria.h"
#include "oxybar/pt.h"
#include "oxybar/uncertainty.h"
#include "report/report.h"
#include "report/results_screen.h"
#include "run/run_error.h"
#include "stats/propagation.h"
#include "stats/weighted_mean.h"

namespace ormic {

namespace {

// Reads the header line into headerFields (at most capacity + 1 fields).
void ReadHeaderLine(CalcState& st, SampleReader& in) {
  std::string line;
  in.ReadLine(line);
  SplitFields(line, st.run.headerFields, st.run.headerFieldCount, st.capacity + 1);
}

// Reads the name line; returns false at the end marker "*".
bool ReadSampleName(CalcState& st, SampleReader& in) {
  in.ReadLine(st.sample.name);
  return st.sample.name != "*";
}

// Pressure and temperature (as read), then the rest of the temperature's line.
void ReadConditions(CalcState& st, SampleReader& in) {
  st.sample.pressure = in.ReadNumber();
  st.sample.temperature = in.ReadNumber();
  st.sample.enteredTemperature = st.sample.temperature;
  in.SkipLine();
}

// Eleven oxide values and the phase name of one line; sets the line's name
// (stripped) and phase code, and notes the line for the warnings.
void ReadMineralLine(CalcState& st, SampleReader& in) {
  for (int i = 1; i <= kOxideCount; ++i) st.line.mineral.analysis[i] = in.ReadNumber();
  in.ReadLine(st.line.name);
  st.line.phaseCode = FindName(st.line.name, st.run.phaseNames, st.capacity);

  const Assemblage& a = *st.assemblage;
  const int code = st.line.phaseCode;
  st.run.phases.Note(code, a.PhaseCount(), st.line.name);
  if (code >= 1 && code <= a.storedPhases) ++st.sample.warnings.phaseLines[code];
  if (code < 1 || code > a.PhaseCount()) {
    SetUnknownPhaseWarning(st.sample.warnings.Add(), st.line.name);
  }
}

// A line of a phase whose SiO2 lies outside its phase's bounds withholds the
// sample's results.
void CheckWithheld(CalcState& st) {
  const Phase* phase = st.assemblage->PhaseOf(st.line.phaseCode);
  if (phase == nullptr) return;
  const double sio2 = st.line.mineral.analysis[kSiO2];
  if (sio2 < phase->withholdSiO2Below || sio2 > phase->withholdSiO2Above) {
    if (!st.sample.suppressResults) st.sample.withheldBy = st.line.phaseCode;
    st.sample.suppressResults = true;
  }
}

// Stores the working analysis as the stored analysis of its phase.
void StoreAnalysis(CalcState& st) {
  const int start = StoredAnalysisStart(st, st.line.phaseCode);
  if (start == 0) return;
  for (int i = 1; i <= kOxideCount; ++i) st.inputs[start + i - 1] = st.line.mineral.analysis[i];
  st.storedGiven[static_cast<std::size_t>(st.line.phaseCode)] = true;
}

// The warnings of a sample about its mineral lines, completed after its third
// line.
void FinishSampleWarnings(CalcState& st) {
  const int stored = st.assemblage->storedPhases;
  for (int code = 1; code <= stored; ++code) {
    if (st.sample.warnings.phaseLines[code] == 0) {
      std::string& w = st.sample.warnings.Add();
      w = "* warning: no ";
      w += st.run.phaseNames[code];
      w += " line in this sample; the stored ";
      w += st.run.phaseNames[code];
      w += " analysis was used";
    }
  }
  for (int code = 1; code <= stored; ++code) {
    if (st.sample.warnings.phaseLines[code] > 1) {
      std::string& w = st.sample.warnings.Add();
      w = "* warning: ";
      w += st.run.phaseNames[code];
      w += " given more than once in this sample; the last one was used";
    }
  }
}

// Tells the observer that one more sample is done; throws RunError
// (Cancelled) when it asks to stop the run.
void SampleDone(SampleObserver* observer, const SampleReader& in, std::int64_t& samples) {
  ++samples;
  if (observer == nullptr) return;
  RunProgress progress;
  progress.samples = samples;
  progress.bytesRead = in.bytesRead();
  progress.fileBytes = in.size();
  if (!observer->OnSampleDone(progress)) {
    throw RunError(RunError::Kind::Cancelled, in.path(), 0, "cancelled");
  }
}

}  // namespace

void SetSampleTemperature(CalcState& st) {
  st.sample.temperature = st.sample.temperature + 273;
  st.sample.rt = static_cast<double>(8.3143_ext * st.sample.temperature);
}

void StoreSampleInputs(CalcState& st) {
  const Assemblage& a = *st.assemblage;
  Conditions c;
  c.temperature = st.sample.temperature;
  c.pressure = st.sample.pressure;
  c.oldMethod = st.useOldMethod;
  const int first = a.storedPhases * kOxideCount + 1;
  for (std::size_t q = 0; q < a.parameters.size(); ++q) {
    st.inputs[first + static_cast<int>(q)] = a.parameters[q].value(c);
  }
  for (int k = 1; k <= a.ReactionCount(); ++k) {
    const ConstantTerm& term = a.reactions[static_cast<std::size_t>(k - 1)].constant;
    st.sample.reactionConstants[k] = term.value != nullptr ? term.value(c) : 0;
  }
}

void LineUncertainties(CalcState& st) {
  const Assemblage& a = *st.assemblage;
  MineralState& m = st.line.mineral;
  auto& x = m.analysis;
  if (a.lineZeroFe2O3 > 0 && x[kFe2O3] == 0) x[kFe2O3] = a.lineZeroFe2O3;
  for (int j = 1; j <= kOxideCount; ++j) st.work.varyInput[j] = std::fabs(x[j]) > a.varyInputAbove;
  for (int i = 1; i <= kOxideCount; ++i) st.work.varyCation[i] = m.cations[i] > 1e-6;
  for (int k = 1; k <= m.endMemberCount; ++k) st.work.varyLnA[k] = std::fabs(m.lnIdeal[k]) > 0;
  auto& s = st.work.inputCov;
  for (int i = 1; i <= kOxideCount; ++i) {
    for (int j = 1; j <= kOxideCount; ++j) s(i, j) = 0;
    s(i, i) = Sqr(0.015 * x[i] + 0.02);
  }
  if (a.lineIronVariances != nullptr) a.lineIronVariances(st);

  MineralDerivatives(st, RunLineModel);
  // The 11 x 11 block of inputCov is diagonal here.
  constexpr int kDiagonal = kOxideCount + 1;
  PropagateCovariance(st.work.inputCov, st.work.jacLnA, st.line.covLnA, kOxideCount,
                      st.line.mineral.endMemberCount, kDiagonal);
  for (int i = 1; i <= kOxideCount; ++i) {
    for (int j = 1; j <= kOxideCount; ++j) st.line.covCations(i, j) = 0;
  }
  PropagateCovariance(st.work.inputCov, st.work.jacCations, st.line.covCations, kOxideCount,
                      kOxideCount, kDiagonal);
}

void SampleUncertainties(CalcState& st) {
  const Assemblage& a = *st.assemblage;
  const int n = st.capacity;
  auto& x = st.inputs;
  auto& s = st.work.inputCov;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) s(i, j) = 0;
  }
  for (int code = 1; code <= a.storedPhases; ++code) {
    const int start = StoredAnalysisStart(st, code);
    for (int i = 1; i <= kOxideCount; ++i) {
      s(start + i - 1, start + i - 1) = a.storedVariance(code, i, x.data() + (start - 1));
    }
  }
  const int first = a.storedPhases * kOxideCount + 1;
  for (std::size_t q = 0; q < a.parameters.size(); ++q) {
    const Parameter& parameter = a.parameters[q];
    const int i = first + static_cast<int>(q);
    s(i, i) = parameter.variance != nullptr ? parameter.variance(x[i], st.useOldMethod)
                                            : Sqr(parameter.sigma);
  }
  // Correlated parameters: the block from the first of them on.
  int blockStart = n;
  for (const Correlation& c : a.correlations) {
    const int i = first + c.a - 1;
    const int j = first + c.b - 1;
    const double sa = a.parameters[static_cast<std::size_t>(c.a - 1)].sigma;
    const double sb = a.parameters[static_cast<std::size_t>(c.b - 1)].sigma;
    s(i, j) = a.covariance(c.r, sa, sb);
    s(j, i) = s(i, j);
    blockStart = std::min(blockStart, std::min(i, j));
  }

  for (int i = 1; i <= n; ++i) st.work.varyInput[i] = std::fabs(x[i]) > a.varyInputAbove;
  for (int k = 1; k <= a.ReactionCount(); ++k) {
    st.work.varyLogFO2[k] = std::fabs(st.results.logFO2[k]) > a.varyLogFO2Above;
  }

  EquilibriumDerivatives(st);
  // inputCov is zero outside its diagonal and the block of the correlated
  // parameters.
  PropagateCovariance(st.work.inputCov, st.work.jacLogFO2, st.results.covLogFO2, n,
                      a.ReactionCount(), blockStart);
}

namespace {

// The rest of a mineral line once its values and name are read: preparation,
// model, uncertainties, the stored analysis and its table.
void ComputeMineralLine(CalcState& st, ReportWriter& out, int k, SampleLines& read) {
  read.analysis[k - 1] = st.line.mineral.analysis;
  read.phaseCode[k - 1] = st.line.phaseCode;
  PrepareMineral(st);
  CheckWithheld(st);
  st.sample.mineralCodes[k] = st.line.phaseCode;
  RunPhaseModel(st, st.line.mineral, st.line.phaseCode);
  LineUncertainties(st);
  StoreAnalysis(st);
  if (!st.sample.suppressResults || !st.assemblage->withheldHidesTables) WriteMineralTable(st, out);
}

// A sample whose P and T come from its analyses: its three lines are read
// first, then the header with the solved P and T (or the given ones and why),
// then the lines are computed at those conditions.
void ComputeSampleFromAnalyses(CalcState& st, SampleReader& in, ReportWriter& out,
                               const SampleFacts* facts, PtBasis& basis, SampleLines& read) {
  st.sample.warnings.Clear();
  ReadLine lines[3];
  for (std::size_t k = 0; k < 3; ++k) {
    ReadLine& line = lines[k];
    ReadMineralLine(st, in);
    line.analysis = st.line.mineral.analysis;
    line.name = st.line.name;
    line.phaseCode = st.line.phaseCode;
    if (facts != nullptr) {
      line.blank = facts->lines[k].blank;
      line.nio = facts->lines[k].nio;
    }
  }
  st.sample.pt.pressureLacking = facts != nullptr && facts->pressureLacking;
  st.sample.pt.temperatureLacking = facts != nullptr && facts->temperatureLacking;
  SolveSamplePt(st, lines, &basis);
  if (st.sample.pt.nothingToFallBackOn) st.sample.suppressResults = true;
  st.sample.enteredTemperature = st.sample.temperature;
  WriteSampleHeader(st, out);
  WritePtLines(st, out);
  SetSampleTemperature(st);
  StoreSampleInputs(st);
  st.sample.garnetWarning.clear();
  for (int k = 1; k <= 3; ++k) {
    const ReadLine& line = lines[k - 1];
    st.line.mineral.analysis = line.analysis;
    st.line.name = line.name;
    st.line.phaseCode = line.phaseCode;
    ComputeMineralLine(st, out, k, read);
  }
}

}  // namespace

void RunPipeline(CalcState& st, SampleReader& in, ReportWriter& out,
                 SampleObserver* observer) {
  const Assemblage& a = *st.assemblage;
  const Method& method = st.method();
  st.run.ptPair = st.pt.on ? PtPairingKey(a, st.pt) : std::string();
  st.uncertainty.fromTable = in.GivesSigmas();
  const bool uncertainties = st.uncertainty.On();
  WriteReportHead(st, out, st.pt.on ? PtHeadLine(a, st.pt) : std::string(),
                  uncertainties ? UncertaintyHeadLine(st) : std::string());
  PtBasis basis;
  SampleLines read;
  st.run.finished = false;
  DataSetup(st);
  st.run.phases.Clear();
  ReadHeaderLine(st, in);

  std::int64_t samples = 0;
  while (!st.run.finished) {
    st.sample.opxFeNumber = 0;
    st.sample.suppressResults = false;
    st.sample.withheldBy = 0;
    if (!ReadSampleName(st, in)) {
      st.run.finished = true;
      break;
    }
    ReadConditions(st, in);
    if (st.pt.on) {
      ComputeSampleFromAnalyses(st, in, out, in.FactsOf(samples), basis, read);
    } else {
      WriteSampleHeader(st, out);
      SetSampleTemperature(st);
      StoreSampleInputs(st);
      st.sample.garnetWarning.clear();
      st.sample.warnings.Clear();
      for (int k = 1; k <= 3; ++k) {
        ReadMineralLine(st, in);
        ComputeMineralLine(st, out, k, read);
      }
    }
    FinishSampleWarnings(st);

    EvaluateEquilibria(st, st.results.logFO2);
    st.results.fmqLogFO2 = method.fmq(st.sample.pressure, st.sample.temperature);
    SampleUncertainties(st);
    if (!st.sample.suppressResults && method.formsMean) {
      WeightedMean(st.results.logFO2, st.results.covLogFO2, st.results.meanLogFO2,
                   st.results.meanSigma, st.results.meanFit, a.ReactionCount());
    }
    if (uncertainties) {
      st.results.withPt = PtUncertainty{};
      st.results.monteCarlo = MonteCarloResult{};
      if (!st.sample.suppressResults) {
        const PtErrors errors = ErrorsOfPt(st, in.FactsOf(samples), st.pt.on ? &basis : nullptr);
        if (MethodInvalid(st)) {
          // No log fO2 to give an uncertainty; the sigmas of P and T stand.
          st.results.withPt.sigmaT = errors.sigmaT;
          st.results.withPt.sigmaP = errors.sigmaP;
        } else {
          PropagateWithPt(st, errors, read);
          MonteCarloCheck(st, errors, st.pt.on ? &basis : nullptr, read, samples);
        }
      }
    }
    if (!st.sample.suppressResults) WriteResults(st, out);
    if (observer != nullptr) observer->OnSampleResults(st);
    SampleDone(observer, in, samples);
  }
  out.Close();
  in.Close();
}

}  // namespace ormic
