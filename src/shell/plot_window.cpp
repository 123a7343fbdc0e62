// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/plot_window.h"

#include <algorithm>

#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointF>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QChartView>
#include <QtCharts/QScatterSeries>

#include "shell/delta_fmq_chart.h"
#include "command/run_command.h"

namespace ormic {

namespace {

// The window's starting size in pixels, set once by the constructor; the user can resize it
// afterwards.
constexpr int kWidth = 900;
constexpr int kHeight = 620;

// Hover text as rich text, so that a sample name is never taken for markup.
QString ToolTipHtml(const QString& text) {
  // The text is escaped before the newlines become <br>, so the inserted tags are kept as markup
  // while a name such as "A<B" shows as written; white-space:pre keeps runs of spaces, and so the
  // alignment of the values.
  return QStringLiteral("<p style=\"white-space:pre\">") +
         text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
         QStringLiteral("</p>");
}

}  // namespace

// Qt::Window makes this a window of its own even when it has a parent.
PlotWindow::PlotWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("PlotWindow"));
  // Closing the main window ends the program even while the plot is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(kWidth, kHeight);
  view_ = new QChartView(this);
  view_->setObjectName(QStringLiteral("PlotView"));
  view_->setRenderHint(QPainter::Antialiasing);
  axisBox_ = new QComboBox(this);
  axisBox_->setObjectName(QStringLiteral("PlotAxis"));
  // Each item carries its PlotAxis value as data, and Draw reads that data rather than the index.
  axisBox_->addItem(QStringLiteral("Pressure"), static_cast<int>(PlotAxis::kPressure));
  axisBox_->addItem(QStringLiteral("Temperature"), static_cast<int>(PlotAxis::kTemperature));
  auto* label = new QLabel(QStringLiteral("ΔFMQ &against:"), this);
  label->setBuddy(axisBox_);
  barsBox_ = new QComboBox(this);
  barsBox_->setObjectName(QStringLiteral("ErrorBars"));
  // Item i stores i as data, so an item's index equals its ErrorBars value; EnableErrorBarChoices
  // and the fallback to kFirstOrder rely on this.
  for (int i = 0; i < kErrorBarChoices; ++i) {
    const std::string_view text = ErrorBarsLabel(static_cast<ErrorBars>(i));
    barsBox_->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), i);
  }
  auto* barsLabel = new QLabel(QStringLiteral("Error &bars:"), this);
  barsLabel->setBuddy(barsBox_);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 4, 8, 0);
  bar->addWidget(label);
  bar->addWidget(axisBox_);
  bar->addSpacing(16);
  bar->addWidget(barsLabel);
  bar->addWidget(barsBox_);
  bar->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(bar);
  layout->addWidget(view_);
  for (QComboBox* box : {axisBox_, barsBox_}) {
    // Before the first ShowPlot there is no assemblage to draw, so a change of either choice is
    // only remembered until then.
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      if (data_.assemblage != nullptr) Draw();
    });
  }
}

// The bar choices are corrected before drawing, so Draw never builds a chart with a kind that has
// just been disabled.
void PlotWindow::ShowPlot(const PlotData& data) {
  data_ = data;
  EnableErrorBarChoices();
  Draw();
}

void PlotWindow::EnableErrorBarChoices() {
  // Assumes the combo box still has its default model, which is a QStandardItemModel.
  auto* model = static_cast<QStandardItemModel*>(barsBox_->model());
  for (int i = 0; i < kErrorBarChoices; ++i) {
    const auto bars = static_cast<ErrorBars>(i);
    const bool some = std::any_of(data_.samples.begin(), data_.samples.end(),
                                  [bars](const PlotSample& s) {
                                    double low = 0;
                                    double high = 0;
                                    return s.ErrorBar(bars, low, high);
                                  });
    // First order stays a choice: a run without any bar draws none of it.
    model->item(i)->setEnabled(some || bars == ErrorBars::kFirstOrder);
  }
  // If the kind chosen for the previous run has no bars in this one, the choice falls back to
  // first order; the blocker keeps the change handler from drawing a second time.
  if (!model->item(barsBox_->currentIndex())->isEnabled()) {
    const QSignalBlocker quiet(barsBox_);  // ShowPlot draws next
    barsBox_->setCurrentIndex(static_cast<int>(ErrorBars::kFirstOrder));
  }
}

void PlotWindow::Draw() {
  const PlotData& data = data_;
  // data is a reference to data_, so the axis stored here is the one the new chart uses, and it
  // stays in data_ for later redraws.
  data_.axis = static_cast<PlotAxis>(axisBox_->currentData().toInt());
  auto* chart = new DeltaFmqChart(data, static_cast<ErrorBars>(barsBox_->currentData().toInt()));
  QList<QScatterSeries*> hoverable{chart->mainSeries()};
  // Equilibrium series 1 to 4 are hoverable only where the chart built them; a null one is
  // skipped.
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
  // setChart releases the previous chart without deleting it, so it is deleted here; the
  // comparison keeps the chart just set alive.
  if (old != nullptr && old != chart) delete old;
  chart_ = chart;
  // Hover text of the old chart no longer names any point shown.
  hoverText_.clear();

  const QString program = QString::fromUtf8(data.assemblage->name.data(),
                                            static_cast<qsizetype>(data.assemblage->name.size()));
  setWindowTitle(program + QStringLiteral(" ΔFMQ plot - ") +
                 TextFromBytes(std::string(FileNamePart(data.reportPath))));
}

void PlotWindow::Hovered(const QScatterSeries* series, const QPointF& point, bool entered) {
  // Leaving a point clears the text and hides the tooltip, so hoverText() is empty afterwards.
  if (!entered) {
    hoverText_.clear();
    QToolTip::hideText();
    return;
  }
  hoverText_ = chart_->ToolTipText(series, point);
  // A point the chart has no text for shows no tooltip; hoverText_ stays empty.
  if (hoverText_.isEmpty()) return;
  QToolTip::showText(QCursor::pos(), ToolTipHtml(hoverText_), view_);
}

}  // namespace ormic
