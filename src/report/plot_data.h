// SPDX-License-Identifier: GPL-3.0-or-later
// The values of the ΔFMQ plot of one run: for each sample with results its
// pressure, the ΔFMQ that stands for it with its 1 sigma, and the ΔFMQ of
// every equilibrium the method reports. The new method is represented by the
// weighted mean, the old methods by equilibrium 1 (the only one they report).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "run/run_observer.h"
#include "report/sample_results.h"

namespace ormic {

// What the plot's x axis shows.
enum class PlotAxis : std::uint8_t { kPressure, kTemperature };

// What the error bars of the main points show: the first-order 1 sigma, the
// same with the uncertainties of P and T, or the Monte-Carlo 16-84 % range.
enum class ErrorBars : std::uint8_t { kFirstOrder, kWithPt, kMonteCarlo };
inline constexpr int kErrorBarChoices = 3;
// "± 1σ (first order)", "± 1σ with P and T", "Monte-Carlo 16–84 %", by
// ErrorBars value.
std::string_view ErrorBarsLabel(ErrorBars bars);
// The key a shell stores or passes: "first-order", "with-pt", "monte-carlo".
std::string_view ErrorBarsKey(ErrorBars bars);

struct PlotSample {
  std::string name;  // as read
  double pressure = 0;  // kbar
  double temperature = 0;  // deg C
  // ΔFMQ of the weighted mean (new method) or of equilibrium 1 (old methods),
  // and the 1 sigma of that log fO2. NaN when the method gives no value (a
  // spinel without Fe3+ under the new method).
  double deltaFmq = 0;
  double sigma = 0;
  // ΔFMQ of equilibrium k at [k - 1]; NaN where the method reports none.
  std::array<double, kMaxReactions> equilibriumDeltaFmq{};
  // With the uncertainties of P and T: the 1 sigma of the main point's ΔFMQ
  // with them, and the Monte-Carlo 16 and 84 % points of ΔFMQ; NaN without.
  double sigmaPt = std::numeric_limits<double>::quiet_NaN();
  double mcLow = std::numeric_limits<double>::quiet_NaN();
  double mcHigh = std::numeric_limits<double>::quiet_NaN();

  // Its place on the x axis.
  double X(PlotAxis axis) const { return axis == PlotAxis::kTemperature ? temperature : pressure; }
  // The error bar of the main point, low and high ΔFMQ; false where the
  // sample has none of that kind.
  bool ErrorBar(ErrorBars bars, double& low, double& high) const;
};

struct PlotData {
  const Assemblage* assemblage = nullptr;
  bool oldMethod = false;
  PlotAxis axis = PlotAxis::kPressure;
  std::string reportPath;
  int equilibriumCount = 0;
  std::vector<PlotSample> samples;  // with results, in the order of the sample file

  std::string_view method() const { return assemblage->MethodOf(oldMethod).name; }
  // Whether the point of a sample is a weighted mean (else equilibrium 1).
  bool showsMean() const { return assemblage->MethodOf(oldMethod).formsMean; }
};

inline PlotSample PlotSampleFrom(const SampleResults& r) {
  constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
  PlotSample s;
  s.name = r.sampleName;
  s.pressure = r.pressure;
  s.temperature = r.temperature;
  s.equilibriumDeltaFmq.fill(kNoValue);
  for (int k = 1; k <= r.equilibriumCount; ++k) {
    if (r.equilibrium(k).reported) s.equilibriumDeltaFmq[k - 1] = r.equilibrium(k).deltaFmq;
  }
  s.deltaFmq = kNoValue;
  s.sigma = kNoValue;
  if (r.meanFormed) {
    s.deltaFmq = r.meanDeltaFmq;
    s.sigma = r.meanSigma;
  } else if (!r.assemblage->MethodOf(r.oldMethod).formsMean && r.equilibrium(1).reported) {
    s.deltaFmq = r.equilibrium(1).deltaFmq;
    s.sigma = r.equilibrium(1).sigma;
  }
  if (r.uncertaintyOn && std::isfinite(s.deltaFmq)) s.sigmaPt = r.meanDeltaFmqSigmaPt;
  if (r.monteCarloOn && r.mcDraws > 0) {
    s.mcLow = r.mcDeltaFmq.percentile[1];
    s.mcHigh = r.mcDeltaFmq.percentile[3];
  }
  return s;
}

// The words of the ΔFMQ plot, the same in the window, the image files and
// the page.
struct PlotLabels {
  std::string title;       // after the program's name: ": ΔFMQ against pressure"
  std::string xAxis;       // "Pressure (kbar)", "Temperature (°C)"
  std::string yAxis;       // "ΔFMQ (log units)"
  std::string mainSeries;  // "Weighted mean ± 1σ", or "R1 ± 1σ"
  std::string mainPoint;   // what a main point is, in its text: "weighted mean" or "R1"
  std::vector<std::string> equilibria;  // "R1", "R2", ...
  std::string fmq;         // "FMQ buffer"
};
PlotLabels PlotLabelsOf(const Assemblage& a, bool oldMethod,
                        PlotAxis axis = PlotAxis::kPressure);
// The main series' legend with the error bars shown: mainSeries for the
// first order, "Weighted mean ± 1σ with P and T", "Weighted mean, Monte-Carlo
// 16–84 %" (or R1 ...) for the others.
std::string MainSeriesWithBars(const PlotLabels& labels, ErrorBars bars);

// The line under the title is the method, " · ", the report's name and this
// note on the samples that have no point: " · 3 of 40 samples not plotted
// (no finite value)", " · no sample with results", or nothing.
std::string PlotSamplesNote(const PlotData& data, std::size_t plotted);
// The two notes as templates ("{unplotted}" and "{count}" stand for the
// numbers), for shells that count the plotted samples themselves.
inline constexpr std::string_view kNoSamplesNote = " · no sample with results";
inline constexpr std::string_view kNotPlottedNote =
    " · {unplotted} of {count} samples not plotted (no finite value)";

// What pointing at a point shows after the sample's name and a line end:
// its pressure (or temperature, on that axis) and ΔFMQ ("P = 30.0 kbar\nΔFMQ
// = +0.12 ± 0.31 (weighted mean)", "T = 1045 °C\n..."), equilibrium 0 being
// the main point.
std::string PlotPointText(const PlotData& data, const PlotSample& s, int equilibrium);

// Collects the plot of the run it follows; a new run starts it afresh.
class PlotCollector : public SampleObserver {
 public:
  PlotCollector(const Assemblage& a, bool oldMethod) {
    data_.assemblage = &a;
    data_.oldMethod = oldMethod;
    data_.equilibriumCount = a.ReactionCount();
  }
  void OnRunStart(const std::string& reportPath) override {
    data_.reportPath = reportPath;
    data_.samples.clear();
    complete_ = false;
  }
  // A sample whose results are withheld has no point.
  void OnSampleResults(const CalcState& st) override {
    data_.assemblage = st.assemblage;
    data_.oldMethod = st.useOldMethod;
    data_.equilibriumCount = st.EquilibriumCount();
    const SampleResults r = ExtractSampleResults(st);
    if (!r.Withheld()) data_.samples.push_back(PlotSampleFrom(r));
  }
  void OnRunEnd() override { complete_ = true; }

  // True once a run has ended well.
  bool complete() const { return complete_; }
  const PlotData& data() const { return data_; }
  PlotData TakeData() { return std::move(data_); }

 private:
  PlotData data_;
  bool complete_ = false;
};

}  // namespace ormic
