// SPDX-License-Identifier: GPL-3.0-or-later
// The window of the Plot button: the ΔFMQ chart of the last successful run,
// with the sample name (and values) of a point shown on hover, against
// pressure or temperature, with error bars of the kind chosen among those
// the run has values for.
#pragma once

#include <QString>
#include <QWidget>

#include "report/plot_data.h"

class QChartView;
class QComboBox;
class QPointF;
class QScatterSeries;

namespace ormic {

class DeltaFmqChart;

class PlotWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PlotWindow(QWidget* parent = nullptr);

  // Replaces the chart with the one of `data`, against the axis chosen in
  // the window (pressure at first).
  void ShowPlot(const PlotData& data);

  DeltaFmqChart* chart() const { return chart_; }
  // The Error bars choice.
  QComboBox* errorBarsBox() const { return barsBox_; }
  QChartView* view() const { return view_; }
  // The hover text shown last; empty once the pointer has left the point.
  const QString& hoverText() const { return hoverText_; }

 private:
  void Hovered(const QScatterSeries* series, const QPointF& point, bool entered);

  void Draw();
  // Enables the error-bar kinds some sample has; first order when the one
  // chosen is not among them.
  void EnableErrorBarChoices();

  QComboBox* axisBox_ = nullptr;
  QComboBox* barsBox_ = nullptr;
  PlotData data_;
  QChartView* view_ = nullptr;
  DeltaFmqChart* chart_ = nullptr;
  QString hoverText_;
};

}  // namespace ormic
