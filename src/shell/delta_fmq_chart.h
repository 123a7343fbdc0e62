// SPDX-License-Identifier: GPL-3.0-or-later
// The ΔFMQ chart of a run: ΔFMQ against pressure, one point per sample with
// its error bar (±1 sigma first order unless another kind is asked for), the ΔFMQ of every equilibrium as faint markers
// behind it, the FMQ buffer as a dashed line, a legend and axis titles. The
// window's plot and the batch mode's image files draw the same chart.
#pragma once

#include <vector>

#include <QGraphicsItem>
#include <QList>
#include <QString>
#include <QtCharts/QChart>

#include "report/plot_data.h"

class QScatterSeries;
class QLineSeries;
class QValueAxis;
class QXYSeries;

namespace ormic {

// One vertical error bar in value coordinates.
struct ErrorBar {
  double pressure;
  double low;
  double high;
};

// The error bars of the main points, drawn as lines with end caps into the
// chart's plot area (the chart has no error-bar series of its own).
class ErrorBarsItem : public QGraphicsItem {
 public:
  ErrorBarsItem(QChart* chart, QAbstractSeries* series, QList<ErrorBar> bars);

  const QList<ErrorBar>& bars() const { return bars_; }
  // The bars in the chart's coordinates, as they are drawn.
  QList<QLineF> drawnLines() const;

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
             QWidget* widget) override;
  // Follows a change of the plot area or of the axes.
  void Relayout();

 private:
  QChart* chart_;
  QAbstractSeries* series_;
  QList<ErrorBar> bars_;
  QRectF bounds_;
};

class DeltaFmqChart : public QChart {
  Q_OBJECT

 public:
  explicit DeltaFmqChart(const PlotData& data, ErrorBars bars = ErrorBars::kFirstOrder,
                         QGraphicsItem* parent = nullptr);

  const PlotData& data() const { return data_; }
  // What the error bars of the main points show.
  ErrorBars errorBarKind() const { return barKind_; }

  // The points of the samples (weighted mean or equilibrium 1).
  QScatterSeries* mainSeries() const { return main_; }
  // The faint markers of equilibrium k; null when the method draws none
  // (the old methods' point is equilibrium 1 itself).
  QScatterSeries* equilibriumSeries(int k) const;
  QLineSeries* fmqLine() const { return fmq_; }
  ErrorBarsItem* errorBars() const { return errorBars_; }
  QValueAxis* pressureAxis() const { return xAxis_; }
  QValueAxis* deltaFmqAxis() const { return yAxis_; }

  // Samples that have a marker, and those without any finite value to plot.
  int plottedCount() const { return plotted_; }
  int unplottedCount() const { return static_cast<int>(data_.samples.size()) - plotted_; }

  // The hover text of a point of one of the chart's series: the samples at
  // that point with pressure and values; empty when no sample is there.
  QString ToolTipText(const QXYSeries* series, QPointF point) const;

 private:
  void AddFmqLine(double xMin, double xMax);
  void SetRanges();
  QString SampleLines(int sample, int equilibrium) const;

  PlotData data_;
  ErrorBars barKind_;
  QScatterSeries* main_ = nullptr;
  std::vector<QScatterSeries*> equilibria_;  // [k - 1]; null entries when not drawn
  // The sample of each point, per series.
  std::vector<int> mainSamples_;
  std::vector<std::vector<int>> equilibriumSamples_;
  QLineSeries* fmq_ = nullptr;
  ErrorBarsItem* errorBars_ = nullptr;
  QValueAxis* xAxis_ = nullptr;
  QValueAxis* yAxis_ = nullptr;
  int plotted_ = 0;
};

// A sample name or path as Qt text: UTF-8, or Latin-1 when it is not UTF-8.
QString TextFromBytes(const std::string& bytes);

}  // namespace ormic
