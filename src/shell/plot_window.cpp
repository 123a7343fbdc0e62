// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/plot_window.h"

#include <QCursor>
#include <QPainter>
#include <QPointF>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QChartView>
#include <QtCharts/QScatterSeries>

#include "shell/delta_fmq_chart.h"
#include "command/run_command.h"

namespace ormic {

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 620;

// Hover text as rich text, so that a sample name is never taken for markup.
QString ToolTipHtml(const QString& text) {
  return QStringLiteral("<p style=\"white-space:pre\">") +
         text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
         QStringLiteral("</p>");
}

}  // namespace

PlotWindow::PlotWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("PlotWindow"));
  // Closing the main window ends the program even while the plot is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(kWidth, kHeight);
  view_ = new QChartView(this);
  view_->setObjectName(QStringLiteral("PlotView"));
  view_->setRenderHint(QPainter::Antialiasing);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

void PlotWindow::ShowPlot(const PlotData& data) {
  auto* chart = new DeltaFmqChart(data);
  QList<QScatterSeries*> hoverable{chart->mainSeries()};
  for (int k = 1; k <= 4; ++k) {
    if (chart->equilibriumSeries(k) != nullptr) hoverable << chart->equilibriumSeries(k);
  }
  for (QScatterSeries* series : hoverable) {
    connect(series, &QScatterSeries::hovered, this,
            [this, series](const QPointF& point, bool entered) {
              Hovered(series, point, entered);
            });
  }
  QChart* old = view_->chart();
  view_->setChart(chart);  // the view owns the chart from here on
  if (old != nullptr && old != chart) delete old;
  chart_ = chart;
  hoverText_.clear();

  const QString program = QString::fromUtf8(data.assemblage->name.data(),
                                            static_cast<qsizetype>(data.assemblage->name.size()));
  setWindowTitle(program + QStringLiteral(" ΔFMQ plot - ") +
                 TextFromBytes(std::string(FileNamePart(data.reportPath))));
}

void PlotWindow::Hovered(const QScatterSeries* series, const QPointF& point, bool entered) {
  if (!entered) {
    hoverText_.clear();
    QToolTip::hideText();
    return;
  }
  hoverText_ = chart_->ToolTipText(series, point);
  if (hoverText_.isEmpty()) return;
  QToolTip::showText(QCursor::pos(), ToolTipHtml(hoverText_), view_);
}

}  // namespace ormic
