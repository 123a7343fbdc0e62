// SPDX-License-Identifier: GPL-3.0-or-later
#include "oxybar/pipeline_common.h"

#include "chem/oxides.h"
#include "run/run_error.h"
#include "input/text_fields.h"
#include "oxybar/equilibrium_common.h"
#include "stats/propagation.h"

namespace ormic {

// Must be read once, before the first ReadSampleName, so that the sample loop starts on a name
// line.
void ReadHeaderLine(CalcState& st, SampleReader& in) {
  std::string line;
  in.ReadLine(line);
  SplitFields(line, st.run.headerFields, st.run.headerFieldCount, st.capacity + 1);
}

// When this returns false, nothing more of the sample is read; otherwise ReadConditions must
// follow.
bool ReadSampleName(CalcState& st, SampleReader& in) {
  in.ReadLine(st.sample.name);
  return st.sample.name != "*";
}

void ReadConditions(CalcState& st, SampleReader& in) {
  st.sample.pressure = in.ReadNumber();
  st.sample.temperature = in.ReadNumber();
  // Keeps the value in degrees Celsius as read, because SetSampleTemperature later adds 273 in
  // place.
  st.sample.enteredTemperature = st.sample.temperature;
  in.SkipLine();
}

void SetSampleTemperature(CalcState& st) {
  // Runs once per sample; a second call would add 273 again. Example: 1000 °C gives 1273 K and rt
  // = 8.3143 × 1273 ≈ 10584.10.
  st.sample.temperature = st.sample.temperature + 273;
  st.sample.rt = static_cast<double>(8.3143_ext * st.sample.temperature);
}

void ReadMineralLine(CalcState& st, SampleReader& in) {
  for (int i = 1; i <= kOxideCount; ++i) st.line.mineral.analysis[i] = in.ReadNumber();
  in.ReadLine(st.line.name);
  st.line.phaseCode = FindName(st.line.name, st.run.phaseNames, st.capacity);

  // The Vantor program knows a fourth phase code. Every other program accepts only codes 1 to 3.
  const int modelCodes = st.program == Program::Vantor ? 4 : 3;
  // Only codes 1 to 3 are counted for FinishSampleWarnings, so a code 4 line is used but never
  // counted.
  if (st.line.phaseCode >= 1 && st.line.phaseCode <= 3) ++st.sample.warnings.phaseLines[st.line.phaseCode];
  // Any code outside 1..modelCodes, for example 4 outside Vantor, gets the unknown-phase warning.
  if (st.line.phaseCode < 1 || st.line.phaseCode > modelCodes) {
    std::string& w = st.sample.warnings.Add();
    w = "* warning: unknown phase name \"";
    w += st.line.name;
    w += "\"; line not used";
  }
}

void StoreAnalysis(CalcState& st) {
  // StoredAnalysisStart gives 0 for a phase with no stored slot, and then nothing is copied.
  // Otherwise the 11 oxides fill inputs[start] to inputs[start + 10].
  const int start = StoredAnalysisStart(st.line.phaseCode);
  if (start == 0) return;
  for (int i = 1; i <= kOxideCount; ++i) st.inputs[start + i - 1] = st.line.mineral.analysis[i];
}

void BeginSampleWarnings(CalcState& st) { st.sample.warnings.Clear(); }

// Relies on phaseLines holding this sample's counts from its ReadMineralLine calls. All "no line"
// warnings come before all "more than once" warnings.
void FinishSampleWarnings(CalcState& st) {
  for (int code = 1; code <= 3; ++code) {
    if (st.sample.warnings.phaseLines[code] == 0) {
      std::string& w = st.sample.warnings.Add();
      w = "* warning: no ";
      w += st.run.phaseNames[code];
      w += " line in this sample; the stored ";
      w += st.run.phaseNames[code];
      w += " analysis was used";
    }
  }
  for (int code = 1; code <= 3; ++code) {
    if (st.sample.warnings.phaseLines[code] > 1) {
      std::string& w = st.sample.warnings.Add();
      w = "* warning: ";
      w += st.run.phaseNames[code];
      w += " given more than once in this sample; the last one was used";
    }
  }
}

// The caller must already have set the oxide variances on the diagonal of inputCov. kDiagonal is
// 12, one past the last oxide, so PropagateCovariance sees no off-diagonal block among the 11
// inputs.
void PropagateMineralLine(CalcState& st, ModelRunner run) {
  MineralDerivatives(st, run);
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

}  // namespace ormic
