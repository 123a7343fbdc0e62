// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/plot_data.h"

#include <cmath>

#include "numeric/number_text.h"

namespace ormic {

namespace {

// "+0.12", "-0.30"; a value that is not finite as the results table writes it.
std::string Signed(double v) {
  if (!std::isfinite(v)) {
    std::string text;
    AppendShortest(text, v);
    return text;
  }
  return (v >= 0 ? "+" : "") + FixedText(v, 2);
}

}  // namespace

PlotLabels PlotLabelsOf(const Assemblage& a, bool oldMethod) {
  const bool mean = a.MethodOf(oldMethod).formsMean;
  PlotLabels labels;
  labels.title = ": ΔFMQ against pressure";
  labels.xAxis = "Pressure (kbar)";
  labels.yAxis = "ΔFMQ (log units)";
  labels.mainPoint = mean ? "weighted mean" : std::string(a.reactions[0].label);
  labels.mainSeries = mean ? "Weighted mean ± 1σ" : std::string(a.reactions[0].label) + " ± 1σ";
  for (const Reaction& r : a.reactions) labels.equilibria.emplace_back(r.label);
  labels.fmq = "FMQ buffer";
  return labels;
}

std::string PlotSamplesNote(const PlotData& data, std::size_t plotted) {
  const std::size_t count = data.samples.size();
  if (count == 0) return " · no sample with results";
  if (plotted < count) {
    return " · " + std::to_string(count - plotted) + " of " + std::to_string(count) +
           " samples not plotted (no finite value)";
  }
  return {};
}

std::string PlotPointText(const PlotData& data, const PlotSample& s, int equilibrium) {
  std::string text = "P = " + FixedText(s.pressure, 1) + " kbar\n";
  if (equilibrium == 0) {
    text += "ΔFMQ = " + Signed(s.deltaFmq);
    if (std::isfinite(s.sigma)) text += " ± " + FixedText(s.sigma, 2);
    text += " (" + PlotLabelsOf(*data.assemblage, data.oldMethod).mainPoint + ")";
  } else {
    const Reaction& r = data.assemblage->reactions[static_cast<std::size_t>(equilibrium - 1)];
    text += std::string(r.label) + ": ΔFMQ = " + Signed(s.equilibriumDeltaFmq[static_cast<std::size_t>(equilibrium - 1)]);
  }
  return text;
}

}  // namespace ormic
