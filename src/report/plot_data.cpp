// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/plot_data.h"

#include <cmath>

#include "numeric/number_text.h"

namespace ormic {

namespace {

// "+0.12", "-0.30"; a value that is not finite as the results table writes it.
std::string Signed(double v) {
  // A NaN or infinity gets neither the sign nor two decimals; its text is whatever AppendShortest
  // writes.
  if (!std::isfinite(v)) {
    std::string text;
    AppendShortest(text, v);
    return text;
  }
  // Only values at or above zero are given "+"; the "-" of a negative value, as in "-0.30", comes
  // from FixedText.
  std::string text = v >= 0 ? "+" : "";
  text += FixedText(v, 2);
  return text;
}

}  // namespace

PlotLabels PlotLabelsOf(const Assemblage& a, bool oldMethod, PlotAxis axis) {
  const bool mean = a.MethodOf(oldMethod).formsMean;
  const bool temperature = axis == PlotAxis::kTemperature;
  PlotLabels labels;
  labels.title = temperature ? ": ΔFMQ against temperature" : ": ΔFMQ against pressure";
  labels.xAxis = temperature ? "Temperature (°C)" : "Pressure (kbar)";
  labels.yAxis = "ΔFMQ (log units)";
  // Without a mean, both the point and the series label name equilibrium 1 (reactions[0]), so the
  // assemblage needs at least one reaction.
  labels.mainPoint = mean ? "weighted mean" : std::string(a.reactions[0].label);
  labels.mainSeries = mean ? "Weighted mean ± 1σ" : std::string(a.reactions[0].label).append(" ± 1σ");
  for (const Reaction& r : a.reactions) labels.equilibria.emplace_back(r.label);
  labels.fmq = "FMQ buffer";
  return labels;
}

std::string PlotSamplesNote(const PlotData& data, std::size_t plotted) {
  const std::size_t count = data.samples.size();
  if (count == 0) return std::string(kNoSamplesNote);
  // When every sample is plotted there is no note; the >= also keeps count - plotted from wrapping
  // below zero if plotted exceeds count.
  if (plotted >= count) return {};
  std::string note(kNotPlottedNote);
  const auto fill = [&note](std::string_view field, std::size_t n) {
    // Replaces the first occurrence only, and each placeholder appears once in the template: 40
    // samples with 37 plotted give " · 3 of 40 samples not plotted (no finite value)".
    note.replace(note.find(field), field.size(), std::to_string(n));
  };
  fill("{unplotted}", count - plotted);
  fill("{count}", count);
  return note;
}

std::string PlotPointText(const PlotData& data, const PlotSample& s, int equilibrium) {
  std::string text;
  if (data.axis == PlotAxis::kTemperature) {
    text = "T = ";
    // Temperature is shown with no decimals and pressure with one, e.g. "T = 1045 °C" or "P = 30.0
    // kbar".
    text += FixedText(s.temperature, 0);
    text += " °C\n";
  } else {
    text = "P = ";
    text += FixedText(s.pressure, 1);
    text += " kbar\n";
  }
  if (equilibrium == 0) {
    text += "ΔFMQ = ";
    text += Signed(s.deltaFmq);
    if (std::isfinite(s.sigma)) {
      text += " ± ";
      text += FixedText(s.sigma, 2);
    }
    text += " (";
    // The default pressure axis does no harm here, since mainPoint does not depend on the axis.
    text += PlotLabelsOf(*data.assemblage, data.oldMethod).mainPoint;
    text += ")";
  } else {
    // Equilibrium k ≥ 1 indexes both the reaction list and equilibriumDeltaFmq at k - 1, so it
    // must not exceed the reaction count.
    const auto k = static_cast<std::size_t>(equilibrium - 1);
    text += data.assemblage->reactions[k].label;
    text += ": ΔFMQ = ";
    text += Signed(s.equilibriumDeltaFmq[k]);
  }
  return text;
}

std::string_view ErrorBarsLabel(ErrorBars bars) {
  switch (bars) {
    case ErrorBars::kWithPt: return "± 1σ with P and T";
    case ErrorBars::kMonteCarlo: return "Monte-Carlo 16–84 %";
    case ErrorBars::kFirstOrder: break;
  }
  return "± 1σ (first order)";
}

std::string MainSeriesWithBars(const PlotLabels& labels, ErrorBars bars) {
  if (bars == ErrorBars::kFirstOrder) return labels.mainSeries;
  std::string text = labels.mainPoint;
  // Only an ASCII lower-case first letter is raised: "weighted mean" becomes "Weighted mean", and
  // "R1" stays as it is.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  const std::string_view label = ErrorBarsLabel(bars);
  // A starts-with test: "± 1σ with P and T" follows a blank, and "Monte-Carlo 16–84 %" follows a
  // comma.
  text += label.rfind("±", 0) == 0 ? " " : ", ";
  text += label;
  return text;
}

std::string_view ErrorBarsKey(ErrorBars bars) {
  switch (bars) {
    case ErrorBars::kWithPt: return "with-pt";
    case ErrorBars::kMonteCarlo: return "monte-carlo";
    case ErrorBars::kFirstOrder: break;
  }
  return "first-order";
}

bool PlotSample::ErrorBar(ErrorBars bars, double& low, double& high) const {
  switch (bars) {
    case ErrorBars::kFirstOrder:
      low = deltaFmq - sigma;
      high = deltaFmq + sigma;
      break;
    case ErrorBars::kWithPt:
      low = deltaFmq - sigmaPt;
      high = deltaFmq + sigmaPt;
      break;
    case ErrorBars::kMonteCarlo:
      low = mcLow;
      high = mcHigh;
      break;
  }
  // False for a NaN bound or an empty bar; a sigma of 0 gives low == high and therefore no bar.
  return std::isfinite(low) && std::isfinite(high) && high > low;
}

}  // namespace ormic
