// SPDX-License-Identifier: GPL-3.0-or-later
#include "oxybar/pipeline_common.h"

#include "chem/oxides.h"
#include "run/run_error.h"
#include "input/text_fields.h"
#include "oxybar/equilibrium_common.h"
#include "stats/propagation.h"

namespace ormic {

void ReadHeaderLine(CalcState& st, SampleReader& in) {
  std::string line;
  in.ReadLine(line);
  SplitFields(line, st.headerFields, st.headerFieldCount, st.capacity + 1);
}

bool ReadSampleName(CalcState& st, SampleReader& in) {
  in.ReadLine(st.sampleName);
  return st.sampleName != "*";
}

void ReadConditions(CalcState& st, SampleReader& in) {
  st.pressure = in.ReadNumber();
  st.temperature = in.ReadNumber();
  st.enteredTemperature = st.temperature;
  in.SkipLine();
}

void SetSampleTemperature(CalcState& st) {
  st.temperature = st.temperature + 273;
  st.rt = static_cast<double>(8.3143_ext * st.temperature);
}

void ReadMineralLine(CalcState& st, SampleReader& in) {
  for (int i = 1; i <= kOxideCount; ++i) st.mineral.analysis[i] = in.ReadNumber();
  in.ReadLine(st.mineralName);
  st.phaseCode = FindName(st.mineralName, st.phaseNames, st.capacity);

  const int modelCodes = st.program == Program::Vantor ? 4 : 3;
  if (st.phaseCode >= 1 && st.phaseCode <= 3) ++st.warnings.phaseLines[st.phaseCode];
  if (st.phaseCode < 1 || st.phaseCode > modelCodes) {
    std::string& w = st.warnings.Add();
    w = "* warning: unknown phase name \"";
    w += st.mineralName;
    w += "\"; line not used";
  }
}

void StoreAnalysis(CalcState& st) {
  const int start = StoredAnalysisStart(st.phaseCode);
  if (start == 0) return;
  for (int i = 1; i <= kOxideCount; ++i) st.inputs[start + i - 1] = st.mineral.analysis[i];
}

void BeginSampleWarnings(CalcState& st) { st.warnings.Clear(); }

void FinishSampleWarnings(CalcState& st) {
  for (int code = 1; code <= 3; ++code) {
    if (st.warnings.phaseLines[code] == 0) {
      std::string& w = st.warnings.Add();
      w = "* warning: no ";
      w += st.phaseNames[code];
      w += " line in this sample; the stored ";
      w += st.phaseNames[code];
      w += " analysis was used";
    }
  }
  for (int code = 1; code <= 3; ++code) {
    if (st.warnings.phaseLines[code] > 1) {
      std::string& w = st.warnings.Add();
      w = "* warning: ";
      w += st.phaseNames[code];
      w += " given more than once in this sample; the last one was used";
    }
  }
}

void PropagateMineralLine(CalcState& st, ModelRunner run) {
  MineralDerivatives(st, run);
  // The 11 x 11 block of inputCov is diagonal here.
  constexpr int kDiagonal = kOxideCount + 1;
  PropagateCovariance(st.inputCov, st.jacLnA, st.covLnA, kOxideCount,
                      st.mineral.endMemberCount, kDiagonal);
  for (int i = 1; i <= kOxideCount; ++i) {
    for (int j = 1; j <= kOxideCount; ++j) st.covCations(i, j) = 0;
  }
  PropagateCovariance(st.inputCov, st.jacCations, st.covCations, kOxideCount,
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
