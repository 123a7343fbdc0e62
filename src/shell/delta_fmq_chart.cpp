// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/delta_fmq_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QStringDecoder>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include "command/run_command.h"

namespace ormic {

namespace {

const QColor kMainColor(0x1f, 0x3a, 0x93);
const QColor kFmqColor(0x70, 0x70, 0x70);
// Equilibria 1-4: colour (drawn faint) and marker shape.
struct EquilibriumStyle {
  QColor color;
  QScatterSeries::MarkerShape shape;
};
// Indexed by k - 1 for equilibrium k; the four entries match the four slots the chart keeps for
// equilibrium series.
const EquilibriumStyle kEquilibriumStyles[4] = {
    {QColor(0xd6, 0x27, 0x28), QScatterSeries::MarkerShapeRectangle},
    {QColor(0x2c, 0xa0, 0x2c), QScatterSeries::MarkerShapeTriangle},
    {QColor(0xff, 0x7f, 0x0e), QScatterSeries::MarkerShapeRotatedRectangle},
    {QColor(0x94, 0x67, 0xbd), QScatterSeries::MarkerShapePentagon},
};
constexpr int kFaintAlpha = 100;
constexpr qreal kMainMarker = 11;
constexpr qreal kFaintMarker = 9;
constexpr qreal kBarPen = 1.4;
constexpr qreal kCapHalfWidth = 4;

const char* const kFace = "FreeSans";

QFont ChartFont(int pixels, bool bold = false) {
  QFont font;
  // FreeSans is preferred, with DejaVu Sans as the fallback family.
  font.setFamilies({QString::fromLatin1(kFace), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The smallest and largest finite value seen.
struct Span {
  // Starts as an empty span (lo above hi), so empty() holds until a finite value is added; NaN and
  // infinities are ignored.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool empty() const { return lo > hi; }
};

// An axis range around the span with some room on either side; `fallback`
// when nothing finite was seen or the room would not be finite.
std::pair<double, double> PaddedRange(const Span& span, double fraction, double minHalfWidth,
                                      std::pair<double, double> fallback) {
  if (span.empty()) return fallback;
  double lo = span.lo;
  double hi = span.hi;
  // A span of one value gets minHalfWidth on each side; a wider one gets fraction of its width.
  // With x from 10 to 30 and 0.05, pad is 1, giving 9 to 31; a single 15 with 2.0 gives 13 to 17.
  const double pad = hi > lo ? (hi - lo) * fraction : minHalfWidth;
  lo -= pad;
  hi += pad;
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return fallback;
  return {lo, hi};
}

// An axis over [lo, hi] with round ticks: a step of 1, 2, 2.5 or 5 times a
// power of ten that gives at most `maxIntervals` intervals.
struct NiceAxis {
  double min;
  double max;
  int ticks;
  int decimals;  // enough for every tick label
};

NiceAxis MakeNiceAxis(double lo, double hi, int maxIntervals) {
  // Example: 9 to 31 with 8 intervals gives raw 2.75 and magnitude 1. The first m with m >= 2.75
  // is 5, so step is 5, the axis runs 5 to 35 with 7 ticks, and 0 decimals.
  const double raw = (hi - lo) / maxIntervals;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // Used when none of 1, 2, 2.5 or 5 times the magnitude reaches raw.
  double step = 10 * magnitude;
  for (const double m : {1.0, 2.0, 2.5, 5.0}) {
    if (m * magnitude >= raw) {
      step = m * magnitude;
      break;
    }
  }
  NiceAxis axis{};
  axis.min = std::floor(lo / step) * step;
  axis.max = std::ceil(hi / step) * step;
  axis.ticks = static_cast<int>(std::lround((axis.max - axis.min) / step)) + 1;
  // Takes the fewest decimals, at most 6, for which step * 10^decimals is a whole number within a
  // relative 1e-6: a step of 2.5 gets 1, 0.25 gets 2.
  while (axis.decimals < 6) {
    const double scaled = step * std::pow(10.0, axis.decimals);
    if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled) break;
    ++axis.decimals;
  }
  return axis;
}

void ApplyNiceAxis(QValueAxis* axis, double lo, double hi, int maxIntervals) {
  const NiceAxis nice = MakeNiceAxis(lo, hi, maxIntervals);
  // lo equal to hi makes raw 0 and log10 -infinity, so the nice axis is not finite. That case, or
  // a tick count out of bounds, falls back to the plain range with 5 ticks and %g labels.
  if (!std::isfinite(nice.min) || !std::isfinite(nice.max) || !(nice.max > nice.min) ||
      nice.ticks < 2 || nice.ticks > 2 * maxIntervals + 2) {
    axis->setRange(lo, hi);
    axis->setTickCount(5);
    axis->setLabelFormat(QStringLiteral("%g"));
    return;
  }
  axis->setRange(nice.min, nice.max);
  axis->setTickCount(nice.ticks);
  // Builds a printf format such as "%.1f" from the decimals.
  axis->setLabelFormat(QStringLiteral("%.%1f").arg(nice.decimals));
}

// Above this many samples a series keeps at most one point per cell of a
// grid laid over the value ranges: tens of thousands of markers overlap
// anyway, and drawing each one makes the chart slow to open and to repaint.
constexpr std::size_t kThinAbove = 2000;
constexpr int kGridColumns = 240;
constexpr int kGridRows = 160;

class PointGrid {
 public:
  PointGrid(const Span& x, const Span& y, bool thin)
      : thin_(thin && !x.empty() && !y.empty()), x_(x), y_(y) {
    if (thin_) taken_.assign(static_cast<std::size_t>(kGridColumns) * kGridRows, false);
  }
  // Whether the point gets a marker: always, unless its cell has one.
  bool Take(double x, double y) {
    if (!thin_) return true;
    // The row comes from y and the column from x, so the cell is row * kGridColumns + column.
    const std::size_t cell = static_cast<std::size_t>(Index(y, y_, kGridRows)) * kGridColumns +
                             static_cast<std::size_t>(Index(x, x_, kGridColumns));
    if (taken_[cell]) return false;
    taken_[cell] = true;
    return true;
  }

 private:
  static int Index(double v, const Span& span, int cells) {
    const double width = span.hi - span.lo;
    // A zero or NaN width maps every value to cell 0. Values outside the span clamp to the edge
    // cells: x = 5 on a 0 to 10 span with 240 columns gives column 120.
    if (!(width > 0)) return 0;
    const int i = static_cast<int>((v - span.lo) / width * cells);
    return std::clamp(i, 0, cells - 1);
  }

  bool thin_;
  Span x_, y_;
  std::vector<bool> taken_;
};

}  // namespace

// Text the calculation core words (UTF-8).
QString CoreText(std::string_view text) {
  // Uses the explicit length, so the text needs no terminator.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString TextFromBytes(const std::string& bytes) {
  const QByteArray raw = QByteArray::fromStdString(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(raw);
  // Bytes that are not valid UTF-8 are read as Latin-1 instead, which maps every byte to a
  // character, so a name in another encoding still shows.
  if (utf8.hasError()) text = QString::fromLatin1(raw);
  return text;
}

ErrorBarsItem::ErrorBarsItem(QChart* chart, QAbstractSeries* series, QList<ErrorBar> bars)
    : QGraphicsItem(chart), chart_(chart), series_(series), bars_(std::move(bars)) {
  // The bars take no hover or mouse input, so events reach the series underneath.
  setAcceptHoverEvents(false);
  setAcceptedMouseButtons(Qt::NoButton);
}

QList<QLineF> ErrorBarsItem::drawnLines() const {
  QList<QLineF> lines;
  for (const ErrorBar& bar : bars_) {
    // Ends are mapped through the main series' axes at each call, so the bars follow range and
    // size changes. Each bar adds a vertical line and two caps 2 * kCapHalfWidth pixels wide.
    const QPointF low = chart_->mapToPosition(QPointF(bar.pressure, bar.low), series_);
    const QPointF high = chart_->mapToPosition(QPointF(bar.pressure, bar.high), series_);
    lines.append(QLineF(low, high));
    lines.append(QLineF(low.x() - kCapHalfWidth, low.y(), low.x() + kCapHalfWidth, low.y()));
    lines.append(QLineF(high.x() - kCapHalfWidth, high.y(), high.x() + kCapHalfWidth, high.y()));
  }
  return lines;
}

QRectF ErrorBarsItem::boundingRect() const { return bounds_; }

void ErrorBarsItem::Relayout() {
  prepareGeometryChange();
  // prepareGeometryChange must come before bounds_ changes. The bounds reach a pen width past the
  // plot area so caps on its edge still repaint.
  bounds_ = chart_->plotArea().adjusted(-kBarPen, -kBarPen, kBarPen, kBarPen);
  update();
}

void ErrorBarsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                          QWidget* /*widget*/) {
  painter->save();
  // Clipped to the plot area so bars outside the axis range are not drawn over the axes or the
  // title.
  painter->setClipRect(chart_->plotArea());
  painter->setRenderHint(QPainter::Antialiasing);
  QPen pen(kMainColor, kBarPen);
  // Flat caps end each line exactly at its mapped points.
  pen.setCapStyle(Qt::FlatCap);
  painter->setPen(pen);
  painter->drawLines(drawnLines());
  painter->restore();
}

DeltaFmqChart::DeltaFmqChart(const PlotData& data, ErrorBars barKind, QGraphicsItem* parent)
    : QChart(parent), data_(data), barKind_(barKind) {
  setObjectName(QStringLiteral("DeltaFmqChart"));
  setAnimationOptions(QChart::NoAnimation);
  setBackgroundRoundness(0);

  // The points of each series, skipping what is not finite.
  const bool faint = data_.showsMean();
  main_ = new QScatterSeries;
  main_->setObjectName(QStringLiteral("main"));
  const PlotLabels labels = PlotLabelsOf(*data_.assemblage, data_.oldMethod, data_.axis);
  main_->setName(CoreText(MainSeriesWithBars(labels, barKind_)));
  // Always four slots, so later code indexes 0 to 3 without checking equilibriumCount.
  equilibria_.assign(4, nullptr);
  equilibriumSamples_.assign(4, {});
  if (faint) {
    for (int k = 1; k <= data_.equilibriumCount; ++k) {
      auto* series = new QScatterSeries;
      series->setObjectName(QStringLiteral("R%1").arg(k));
      series->setName(CoreText(labels.equilibria[static_cast<std::size_t>(k - 1)]));
      equilibria_[k - 1] = series;
    }
  }
  QList<ErrorBar> bars;
  Span xSpan;
  Span ySpan;
  // The ranges first, from every sample, so that thinning out leaves them
  // as they are.
  for (const PlotSample& s : data_.samples) {
    // A sample without a finite x is neither counted nor plotted.
    if (!std::isfinite(s.X(data_.axis))) continue;
    bool marked = false;
    if (std::isfinite(s.deltaFmq)) {
      marked = true;
      xSpan.Add(s.X(data_.axis));
      ySpan.Add(s.deltaFmq);
      double low = 0;
      double high = 0;
      // The error bar ends widen the y range, so whole bars fit on the chart.
      if (s.ErrorBar(barKind_, low, high)) {
        ySpan.Add(low);
        ySpan.Add(high);
      }
    }
    for (int k = 1; k <= data_.equilibriumCount; ++k) {
      const double v = s.equilibriumDeltaFmq[k - 1];
      if (equilibria_[k - 1] == nullptr || !std::isfinite(v)) continue;
      xSpan.Add(s.X(data_.axis));
      ySpan.Add(v);
      marked = true;
    }
    // plotted_ counts samples with at least one point before thinning; the title note uses it to
    // tell how many samples have no point.
    if (marked) ++plotted_;
  }
  // Thinning depends on the total number of samples, including those with nothing to plot.
  const bool thin = data_.samples.size() > kThinAbove;
  PointGrid mainGrid(xSpan, ySpan, thin);
  // Each equilibrium gets its own grid, so a cell taken by the main series does not hide an
  // equilibrium point there.
  std::vector<PointGrid> equilibriumGrids(4, PointGrid(xSpan, ySpan, thin));
  QList<QPointF> mainPoints;
  std::vector<QList<QPointF>> equilibriumPoints(4);
  for (int i = 0; i < static_cast<int>(data_.samples.size()); ++i) {
    const PlotSample& s = data_.samples[i];
    if (!std::isfinite(s.X(data_.axis))) continue;
    if (std::isfinite(s.deltaFmq) && mainGrid.Take(s.X(data_.axis), s.deltaFmq)) {
      mainPoints.append(QPointF(s.X(data_.axis), s.deltaFmq));
      // mainSamples_ runs parallel to main_'s points: point j belongs to sample mainSamples_[j].
      // ToolTipText depends on this order.
      mainSamples_.push_back(i);
      double low = 0;
      double high = 0;
      // Bars are added only for main points kept after thinning.
      if (s.ErrorBar(barKind_, low, high)) bars.append({s.X(data_.axis), low, high});
    }
    for (int k = 1; k <= data_.equilibriumCount; ++k) {
      const double v = s.equilibriumDeltaFmq[k - 1];
      if (equilibria_[k - 1] == nullptr || !std::isfinite(v)) continue;
      if (!equilibriumGrids[k - 1].Take(s.X(data_.axis), v)) continue;
      equilibriumPoints[k - 1].append(QPointF(s.X(data_.axis), v));
      equilibriumSamples_[k - 1].push_back(i);
    }
  }
  // One replace per series rather than a signal per point.
  main_->replace(mainPoints);
  for (int k = 1; k <= 4; ++k) {
    if (equilibria_[k - 1] != nullptr) equilibria_[k - 1]->replace(equilibriumPoints[k - 1]);
  }
  // Added after the points are collected and before the axis ranges, so 0 is always inside the y
  // range.
  ySpan.Add(0);  // the buffer itself is always in view

  // Axes.
  xAxis_ = new QValueAxis;
  xAxis_->setObjectName(data_.axis == PlotAxis::kTemperature ? QStringLiteral("temperature")
                                                             : QStringLiteral("pressure"));
  xAxis_->setTitleText(CoreText(PlotLabelsOf(*data_.assemblage, data_.oldMethod, data_.axis).xAxis));
  yAxis_ = new QValueAxis;
  yAxis_->setObjectName(QStringLiteral("deltaFmq"));
  yAxis_->setTitleText(CoreText(PlotLabelsOf(*data_.assemblage, data_.oldMethod, data_.axis).yAxis));
  for (QValueAxis* axis : {xAxis_, yAxis_}) {
    axis->setTitleFont(ChartFont(13));
    axis->setLabelsFont(ChartFont(12));
    axis->setGridLineColor(QColor(0xdd, 0xdd, 0xdd));
  }
  addAxis(xAxis_, Qt::AlignBottom);
  addAxis(yAxis_, Qt::AlignLeft);
  auto [xMin, xMax] = PaddedRange(xSpan, 0.05, 2.0, {0.0, 50.0});
  // When the data has no negative x, padding may not push the axis below zero: 0 to 20 with pad 1
  // would start at -1 and starts at 0 instead.
  if (xMin < 0 && !xSpan.empty() && xSpan.lo >= 0) xMin = 0;  // no negative pressure
  // The fallback range applies when no sample has a finite y.
  const auto [yMin, yMax] = PaddedRange(ySpan, 0.05, 0.5, {-3.0, 3.0});
  ApplyNiceAxis(xAxis_, xMin, xMax, 8);
  ApplyNiceAxis(yAxis_, yMin, yMax, 10);

  // The legend follows the order of the series: the main points first. The
  // drawing order is set apart from it: the buffer line and the faint
  // equilibria at the back, the error bars above them, the main points on top.
  main_->setColor(kMainColor);
  main_->setBorderColor(Qt::white);
  main_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  main_->setMarkerSize(kMainMarker);
  // The children before addSeries are recorded, so the graphics item created for main_ is found as
  // the last new child.
  QList<QGraphicsItem*> before = childItems();
  addSeries(main_);
  main_->attachAxis(xAxis_);
  main_->attachAxis(yAxis_);
  QGraphicsItem* mainItem = nullptr;
  for (QGraphicsItem* item : childItems()) {
    if (!before.contains(item)) mainItem = item;
  }
  for (int k = 1; k <= 4; ++k) {
    QScatterSeries* series = equilibria_[k - 1];
    if (series == nullptr) continue;
    QColor color = kEquilibriumStyles[k - 1].color;
    color.setAlpha(kFaintAlpha);
    series->setColor(color);
    series->setBorderColor(Qt::transparent);
    series->setMarkerShape(kEquilibriumStyles[k - 1].shape);
    series->setMarkerSize(kFaintMarker);
    addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis_);
  }
  // The FMQ line spans the final x axis range; it is added after the equilibria, so it is last in
  // the legend.
  AddFmqLine(xAxis_->min(), xAxis_->max());
  errorBars_ = new ErrorBarsItem(this, main_, bars);
  if (mainItem != nullptr) {
    // Finds the highest z among the series items, then puts the bars above it and the main points
    // above the bars. Without a main item, z values stay at their defaults.
    double top = mainItem->zValue();
    for (QGraphicsItem* item : childItems()) {
      if (!before.contains(item) && item != errorBars_) top = std::max(top, item->zValue());
    }
    errorBars_->setZValue(top + 0.25);
    mainItem->setZValue(top + 0.5);
  }
  // The bars are drawn in chart coordinates, so they are laid out again whenever the plot area or
  // either axis range changes.
  connect(this, &QChart::plotAreaChanged, this, [this] { errorBars_->Relayout(); });
  for (QValueAxis* axis : {xAxis_, yAxis_}) {
    connect(axis, &QValueAxis::rangeChanged, this, [this] { errorBars_->Relayout(); });
  }
  errorBars_->Relayout();

  // Legend below the plot; the buffer line goes last in it.
  legend()->setAlignment(Qt::AlignBottom);
  legend()->setFont(ChartFont(12));
  legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);

  // Title: program, method and report; the samples that have no point.
  setTitleFont(ChartFont(15));
  const QString report =
      TextFromBytes(std::string(FileNamePart(data_.reportPath))).toHtmlEscaped();
  const QString method = CoreText(data_.method()).toHtmlEscaped();
  const QString program = CoreText(data_.assemblage->name).toHtmlEscaped();
  const QString note =
      CoreText(PlotSamplesNote(data_, static_cast<std::size_t>(plotted_))).toHtmlEscaped();
  // The title is a bold program name with the plot title, then a smaller line with method · report
  // and the note on unplotted samples.
  QString title = QStringLiteral("<b>%1</b>%2<br><span style=\"font-size:12px\">%3 · %4%5</span>")
                      .arg(program, CoreText(PlotLabelsOf(*data_.assemblage, data_.oldMethod, data_.axis).title),
                           method, report, note);
  setTitle(title);
}

void DeltaFmqChart::AddFmqLine(double xMin, double xMax) {
  fmq_ = new QLineSeries;
  fmq_->setObjectName(QStringLiteral("FMQ"));
  fmq_->setName(CoreText(PlotLabelsOf(*data_.assemblage, data_.oldMethod, data_.axis).fmq));
  fmq_->append(xMin, 0);
  fmq_->append(xMax, 0);
  QPen pen(kFmqColor, 1.2, Qt::DashLine);
  fmq_->setPen(pen);
  addSeries(fmq_);
  fmq_->attachAxis(xAxis_);
  fmq_->attachAxis(yAxis_);
}

QScatterSeries* DeltaFmqChart::equilibriumSeries(int k) const {
  // Null outside 1 to 4, and also for a slot with no series.
  if (k < 1 || k > 4) return nullptr;
  return equilibria_[k - 1];
}

QString DeltaFmqChart::SampleLines(int sample, int equilibrium) const {
  const PlotSample& s = data_.samples[sample];
  // The sample name is decoded from raw bytes, followed by the point's text for that equilibrium.
  return TextFromBytes(s.name) + QStringLiteral("\n") +
         CoreText(PlotPointText(data_, s, equilibrium));
}

QString DeltaFmqChart::ToolTipText(const QXYSeries* series, QPointF point) const {
  // Equilibrium 0 stands for the main series. An unknown series, such as the FMQ line, leaves
  // samples null and gets an empty tip.
  int equilibrium = -1;
  const std::vector<int>* samples = nullptr;
  if (series == main_) {
    equilibrium = 0;
    samples = &mainSamples_;
  }
  for (int k = 1; k <= 4; ++k) {
    if (series != nullptr && series == equilibria_[k - 1]) {
      equilibrium = k;
      samples = &equilibriumSamples_[k - 1];
    }
  }
  if (samples == nullptr) return {};
  QStringList parts;
  for (int i = 0; i < static_cast<int>(samples->size()); ++i) {
    // Compares each point of the series with the hovered point by exact equality; the index picks
    // the sample from the parallel list. Samples sharing a point are all listed, separated by a
    // blank line.
    if (series->at(i) == point) parts << SampleLines((*samples)[i], equilibrium);
  }
  return parts.join(QStringLiteral("\n\n"));
}

}  // namespace ormic
