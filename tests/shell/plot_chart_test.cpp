// SPDX-License-Identifier: GPL-3.0-or-later
// The ΔFMQ chart: its series, points, error bars, axes, legend, title and
// hover texts for runs of both programs under both methods, and what it does
// with values that are not finite.
#include <cmath>
#include <limits>

#include <QTemporaryDir>
#include <QTextDocument>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include "assemblages/assemblages.h"
#include "report/plot_data.h"
#include "shell/delta_fmq_chart.h"
#include "shell/plot_window.h"
#include "window_test_support.h"

using ormic::DeltaFmqChart;
using ormic::PlotCollector;
using ormic::PlotData;
using ormic::PlotSample;
using ormic::test::ProgramNamed;
using ormic::test::WriteFile;

namespace {

// Values that are not finite are placed straight into plot data, to check that the chart skips
// them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const char kHeader[] = "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n";

// Two samples per program; the spinel file also has one without Fe3+ in
// spinel, which the new method gives no value for.
QByteArray SampleFile(const QString& program) {
  // Vantor's first sample name holds angle brackets, which the title and hover texts must show as
  // read. Brenmar's second sample has almost no Fe2O3 in spinel.
  QByteArray text(kHeader);
  if (program == QLatin1String("vantor")) {
    text += "Garnet <one>\n35 1100\n"
            "41.6 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00 g\n"
            "57.3 0.06 0.9 0.32 0.35 4.6 0.11 35.1 0.55 0.12 0.00 opx\n"
            "40.9 0.01 0.03 0.04 0.00 8.1 0.12 50.4 0.04 0.00 0.00 ol\n"
            "Garnet two\n52.5 1250\n"
            "41.8 0.1 21.5 3.0 0.7 7.0 0.35 20.9 5.0 0.04 0 g\n"
            "57.3 0.06 0.9 0.32 0.35 4.6 0.11 35.1 0.55 0.12 0.00 opx\n"
            "40.9 0.01 0.03 0.04 0.00 8.1 0.12 50.4 0.04 0.00 0.00 ol\n";
  } else {
    text += "Spinel <one>\n15 1000\n"
            "0.10 0.12 52.4 14.8 2.0 11.6 0.12 20.1 0.00 0.00 0.00 sp\n"
            "55.1 0.10 4.4 0.5 0.4 5.7 0.13 32.9 0.8 0.1 0.00 opx\n"
            "40.8 0.00 0.02 0.03 0.00 9.5 0.13 49.2 0.05 0.00 0.00 ol\n"
            "Spinel no Fe3+\n16 1020\n"
            "0.10 0.12 52.4 14.8 0.001 11.6 0.12 20.1 0.00 0.00 0.00 sp\n"
            "55.1 0.10 4.4 0.5 0.4 5.7 0.13 32.9 0.8 0.1 0.00 opx\n"
            "40.8 0.00 0.02 0.03 0.00 9.5 0.13 49.2 0.05 0.00 0.00 ol\n"
            "Spinel two\n21.5 1100\n"
            "0.10 0.12 50.4 16.8 2.5 11.6 0.12 20.1 0.00 0.00 0.00 sp\n"
            "55.1 0.10 4.4 0.5 0.4 5.7 0.13 32.9 0.8 0.1 0.00 opx\n"
            "40.8 0.00 0.02 0.03 0.00 9.5 0.13 49.2 0.05 0.00 0.00 ol\n";
  }
  return text + "*\n";
}

// Runs the file through the calculation with a PlotCollector watching, as a shell run would. The
// collector's method must match the state's. The report path it records contains "xeno_o.txt".
PlotData CollectRun(const QString& program, bool oldMethod) {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("xeno.txt"));
  WriteFile(input, SampleFile(program));
  const ormic::Assemblage& assemblage = ProgramNamed(program);
  ormic::CalcState st(assemblage);
  st.useOldMethod = oldMethod;
  PlotCollector plot(assemblage, oldMethod);
  ormic::RunSampleFile(st, input.toStdString(), &plot);
  return plot.TakeData();
}

// The chart title is HTML. Setting it on a QTextDocument and taking plain text drops the tags and
// resolves entities, so tests compare what a user reads.
QString PlainTitle(const QChart& chart) {
  QTextDocument doc;
  doc.setHtml(chart.title());
  return doc.toPlainText();
}

// The chart in a view of a fixed size, laid out.
struct ShownChart {
  // The view takes ownership of the chart. chart is declared before view, so it is set before
  // view(chart) runs; swapping the members would pass an unset pointer.
  explicit ShownChart(const PlotData& data) : chart(new DeltaFmqChart(data)), view(chart) {
    // A fixed size makes the plot area, and the mapping between values and positions, the same on
    // each run.
    view.resize(900, 620);
    view.show();
  }
  // Positions and the plot area are only meaningful after the view is laid out and shown. Tests
  // check this before reading them.
  bool exposed() { return QTest::qWaitForWindowExposed(&view); }
  DeltaFmqChart* chart;  // owned by the view
  QChartView view;
};

// Relative tolerance with a floor of 1e-9 when |b| is below 1. For b = -1.25, the difference must
// be within 1.25e-9.
bool Near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); }

}  // namespace

class PlotChartTest : public QObject {
  Q_OBJECT

 private slots:
  void runOfEachProgramAndMethod_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("oldMethod");
    QTest::addColumn<QString>("method");
    QTest::newRow("vantor 2016") << "vantor" << false << "Castrell, Quillan & Pennow 2016";
    QTest::newRow("vantor 1995") << "vantor" << true << "Gudmundsson & Wood 1995";
    QTest::newRow("brenmar 2016") << "brenmar" << false << "Castrell, Quillan & Pennow 2016";
    QTest::newRow("brenmar 1990") << "brenmar" << true << "Bryndzia & Wood 1990";
  }
  void runOfEachProgramAndMethod() {
    QFETCH(QString, program);
    QFETCH(bool, oldMethod);
    QFETCH(QString, method);
    const PlotData data = CollectRun(program, oldMethod);
    const bool spinelWithoutFe3 = program == QLatin1String("brenmar") && !oldMethod;
    // Every sample is collected, including those without a value: 2 for vantor and 3 for brenmar.
    QCOMPARE(static_cast<int>(data.samples.size()), program == QLatin1String("vantor") ? 2 : 3);

    ShownChart shown(data);
    QVERIFY(shown.exposed());
    DeltaFmqChart& chart = *shown.chart;

    // Title: program, method and report file.
    const QString title = PlainTitle(chart);
    QVERIFY2(title.startsWith(program + QStringLiteral(": ΔFMQ against pressure")),
             qPrintable(title));
    QVERIFY2(title.contains(method), qPrintable(title));
    QVERIFY2(title.contains(QStringLiteral("xeno_o.txt")), qPrintable(title));
    // Only brenmar under the new method has a sample without a value, so only there does the title
    // count one unplotted sample.
    QCOMPARE(title.contains(QStringLiteral("1 of 3 samples not plotted")), spinelWithoutFe3);

    QCOMPARE(chart.pressureAxis()->titleText(), QStringLiteral("Pressure (kbar)"));
    QCOMPARE(chart.deltaFmqAxis()->titleText(), QStringLiteral("ΔFMQ (log units)"));
    QCOMPARE(chart.pressureAxis()->alignment(), Qt::AlignBottom);
    QCOMPARE(chart.deltaFmqAxis()->alignment(), Qt::AlignLeft);

    // The main points: one per sample with a value, at its pressure.
    QList<QPointF> expectedMain;
    for (const PlotSample& s : data.samples) {
      // Main points keep the order of the samples and skip any sample whose ΔFMQ is not finite.
      if (std::isfinite(s.deltaFmq)) expectedMain << QPointF(s.pressure, s.deltaFmq);
    }
    QCOMPARE(expectedMain.size(), spinelWithoutFe3 ? 2 : static_cast<int>(data.samples.size()));
    QCOMPARE(chart.mainSeries()->points(), expectedMain);

    // Faint equilibria under the new method only, each at its sample's pressure.
    for (int k = 1; k <= 4; ++k) {
      QScatterSeries* series = chart.equilibriumSeries(k);
      // The old method has no equilibrium series. The new one has equilibriumCount of them, and
      // asking for a higher k gives nullptr.
      if (oldMethod || k > data.equilibriumCount) {
        QVERIFY(series == nullptr);
        continue;
      }
      QVERIFY(series != nullptr);
      QList<QPointF> expected;
      for (const PlotSample& s : data.samples) {
        if (std::isfinite(s.equilibriumDeltaFmq[k - 1])) {
          expected << QPointF(s.pressure, s.equilibriumDeltaFmq[k - 1]);
        }
      }
      QCOMPARE(series->points(), expected);
      // Equilibria must be drawn fainter and smaller than the main points.
      QVERIFY(series->color().alpha() < chart.mainSeries()->color().alpha());
      QVERIFY(series->markerSize() < chart.mainSeries()->markerSize());
    }

    // Legend: the main points first, then the equilibria, then the buffer.
    QStringList legend;
    for (QLegendMarker* marker : chart.legend()->markers()) {
      // Only visible markers count; the expected list names exactly these labels in order.
      if (marker->isVisible()) legend << marker->label();
    }
    QStringList expectedLegend{oldMethod ? QStringLiteral("R1 ± 1σ")
                                         : QStringLiteral("Weighted mean ± 1σ")};
    if (!oldMethod) {
      for (int k = 1; k <= data.equilibriumCount; ++k) expectedLegend << QStringLiteral("R%1").arg(k);
    }
    expectedLegend << QStringLiteral("FMQ buffer");
    QCOMPARE(legend, expectedLegend);
    QVERIFY(chart.legend()->isVisible());

    // Error bars: ±1 sigma around each main point, drawn inside the plot area
    // where the axes put those values.
    const QList<ormic::ErrorBar>& bars = chart.errorBars()->bars();
    QCOMPARE(bars.size(), expectedMain.size());
    const QList<QLineF> lines = chart.errorBars()->drawnLines();
    // Three drawn lines per bar. The first of each three is the vertical line, whose ends are
    // checked below.
    QCOMPARE(lines.size(), 3 * bars.size());
    int b = 0;
    for (const PlotSample& s : data.samples) {
      if (!std::isfinite(s.deltaFmq)) continue;
      // A sigma above 0.05 keeps the bar's ends clearly apart from the point, so the
      // below-and-above comparison means something.
      QVERIFY(s.sigma > 0.05);
      QCOMPARE(bars[b].pressure, s.pressure);
      QVERIFY(Near(bars[b].low, s.deltaFmq - s.sigma));
      QVERIFY(Near(bars[b].high, s.deltaFmq + s.sigma));
      const QLineF bar = lines[3 * b];
      const QPointF point = chart.mapToPosition(QPointF(s.pressure, s.deltaFmq), chart.mainSeries());
      QVERIFY(std::abs(bar.x1() - point.x()) < 0.01 && std::abs(bar.x2() - point.x()) < 0.01);
      const QPointF low = chart.mapToValue(bar.p1(), chart.mainSeries());
      const QPointF high = chart.mapToValue(bar.p2(), chart.mainSeries());
      QVERIFY2(std::abs(low.y() - bars[b].low) < 1e-6 && std::abs(high.y() - bars[b].high) < 1e-6,
               qPrintable(QStringLiteral("%1..%2").arg(low.y()).arg(high.y())));
      // Screen y grows downward, so the low end p1 lies below the point with a larger y.
      QVERIFY(bar.p1().y() > point.y() && bar.p2().y() < point.y());  // below and above
      QVERIFY(chart.plotArea().contains(bar.p1()) && chart.plotArea().contains(bar.p2()));
      ++b;
    }

    // The axes show every marker, bar and the buffer line across the plot.
    const QValueAxis* x = chart.pressureAxis();
    const QValueAxis* y = chart.deltaFmqAxis();
    // findChildren returns every scatter series of the chart, main and equilibria. Each point must
    // lie strictly inside both axis ranges.
    for (const QScatterSeries* series : chart.findChildren<QScatterSeries*>()) {
      for (const QPointF& p : series->points()) {
        QVERIFY(p.x() > x->min() && p.x() < x->max());
        QVERIFY(p.y() > y->min() && p.y() < y->max());
      }
    }
    for (const ormic::ErrorBar& bar : bars) QVERIFY(bar.low >= y->min() && bar.high <= y->max());
    // Zero lies inside the ΔFMQ range, so the buffer line at 0 is visible.
    QVERIFY(y->min() < 0 && y->max() > 0);
    QCOMPARE(chart.fmqLine()->points(), (QList<QPointF>{{x->min(), 0}, {x->max(), 0}}));

    // Hover texts: the sample's name as read, its pressure and value.
    const PlotSample& first = data.samples.front();
    const QString mainText = chart.ToolTipText(chart.mainSeries(), chart.mainSeries()->at(0));
    // The first text line is the name as read; for vantor, "Garnet <one>" with its brackets kept.
    QCOMPARE(mainText.section(QLatin1Char('\n'), 0, 0), QString::fromStdString(first.name));
    QVERIFY(mainText.contains(QStringLiteral("P = %1 kbar").arg(first.pressure, 0, 'f', 1)));
    // Positive values get a "+" (0.5 shows as "+0.50"); negative ones keep their "-".
    const QString value = (first.deltaFmq >= 0 ? QStringLiteral("+") : QString()) +
                          QString::number(first.deltaFmq, 'f', 2);
    QVERIFY2(mainText.contains(QStringLiteral("ΔFMQ = ") + value + QStringLiteral(" ± ") +
                               QString::number(first.sigma, 'f', 2)),
             qPrintable(mainText));
    QVERIFY(mainText.endsWith(oldMethod ? "(R1)" : "(weighted mean)"));
    if (!oldMethod) {
      QScatterSeries* r2 = chart.equilibriumSeries(2);
      // The last point of R2 belongs to the last sample, and its hover starts with that sample's
      // name.
      const QString faint = chart.ToolTipText(r2, r2->at(r2->count() - 1));
      const PlotSample& last = data.samples.back();
      QVERIFY2(faint.startsWith(QString::fromStdString(last.name) + "\n"), qPrintable(faint));
      QVERIFY(faint.contains(QStringLiteral("R2: ΔFMQ = ")));
    }
    // A position where no sample lies gives no text, and neither does the buffer line.
    QVERIFY(chart.ToolTipText(chart.mainSeries(), QPointF(-100, -100)).isEmpty());
    QVERIFY(chart.ToolTipText(chart.fmqLine(), chart.fmqLine()->at(0)).isEmpty());
  }

  // What is not finite gets no marker and no bar, and leaves the axes finite
  // and around what is.
  void notFiniteValuesAreSkipped() {
    PlotData data;
    data.assemblage = &ormic::kBrenmarAssemblage;
    data.equilibriumCount = 3;
    data.reportPath = "odd_o.txt";
    auto sample = [&](const char* name, double p, double d, double sigma,
                      std::array<double, 4> eq) {
      PlotSample s;
      s.name = name;
      s.pressure = p;
      s.deltaFmq = d;
      s.sigma = sigma;
      s.equilibriumDeltaFmq = eq;
      data.samples.push_back(s);
    };
    // Each sample lacks a different value: pressure, mean, sigma, or everything.
    sample("ok", 10, -1, 0.5, {-0.8, -1.2, -0.9, kNaN});
    sample("no pressure", kNaN, 0.5, 0.2, {0.4, 0.6, 0.5, kNaN});
    sample("no mean", 20, kNaN, 0.3, {-0.5, kInf, kNaN, kNaN});
    sample("endless sigma", 30, 2, kInf, {kNaN, kNaN, kNaN, kNaN});
    sample("nothing", 40, -kInf, kNaN, {kNaN, -kInf, kNaN, kNaN});
    sample("no sigma", 25, 1, kNaN, {kNaN, kNaN, kNaN, kNaN});

    ShownChart shown(data);
    QVERIFY(shown.exposed());
    DeltaFmqChart& chart = *shown.chart;
    // A main point needs a finite pressure and ΔFMQ; a sigma that is not finite still leaves the
    // point. The samples keep their order.
    QCOMPARE(chart.mainSeries()->points(), (QList<QPointF>{{10, -1}, {30, 2}, {25, 1}}));
    // R1 gets "ok" and "no mean" (-0.5 at 20). "no pressure" is dropped for its pressure, and R2's
    // infinity at 20 is skipped.
    QCOMPARE(chart.equilibriumSeries(1)->points(), (QList<QPointF>{{10, -0.8}, {20, -0.5}}));
    QCOMPARE(chart.equilibriumSeries(2)->points(), (QList<QPointF>{{10, -1.2}}));
    QCOMPARE(chart.equilibriumSeries(3)->points(), (QList<QPointF>{{10, -0.9}}));
    // Only "ok" has both a point and a finite sigma, so "endless sigma" and "no sigma" get points
    // but no bar.
    QCOMPARE(chart.errorBars()->bars().size(), 1);
    QCOMPARE(chart.errorBars()->bars()[0].pressure, 10.0);
    // Four plotted: the three main points, plus "no mean" through its R1 point. "no pressure" and
    // "nothing" are the two left out.
    QCOMPARE(chart.plottedCount(), 4);
    QCOMPARE(chart.unplottedCount(), 2);
    QVERIFY(PlainTitle(chart).contains(QStringLiteral("2 of 6 samples not plotted")));

    const QValueAxis* x = chart.pressureAxis();
    const QValueAxis* y = chart.deltaFmqAxis();
    for (const double v : {x->min(), x->max(), y->min(), y->max()}) QVERIFY(std::isfinite(v));
    // Infinities do not stretch the axes: the pressure axis covers 10 to 30 with bounded padding.
    QVERIFY(x->min() < 10 && x->max() > 30 && x->max() < 60);
    // The lower end must reach below the "ok" bar's low end, -1 - 0.5 = -1.5. The upper end must
    // pass the point at 2, without an infinite sigma stretching it.
    QVERIFY(y->min() < -1.5 && y->max() > 2 && y->max() < 5);
    QVERIFY(std::isfinite(chart.plotArea().width()) && chart.plotArea().width() > 100);
  }

  // A run without any value to plot still draws a chart with sensible axes.
  void nothingToPlot_data() {
    QTest::addColumn<bool>("withSamples");
    QTest::newRow("no sample") << false;
    QTest::newRow("only samples without a value") << true;
  }
  void nothingToPlot() {
    QFETCH(bool, withSamples);
    PlotData data;
    data.assemblage = &ormic::kVantorAssemblage;
    data.equilibriumCount = 4;
    data.reportPath = "empty_o.txt";
    if (withSamples) {
      PlotSample s;
      s.name = "void";
      s.pressure = 30;
      s.deltaFmq = kNaN;
      s.sigma = kNaN;
      s.equilibriumDeltaFmq = {kNaN, kNaN, kNaN, kNaN};
      // Two identical samples, neither with any finite value.
      data.samples = {s, s};
    }
    ShownChart shown(data);
    QVERIFY(shown.exposed());
    DeltaFmqChart& chart = *shown.chart;
    QCOMPARE(chart.mainSeries()->count(), 0);
    QVERIFY(chart.errorBars()->bars().isEmpty());
    const QValueAxis* x = chart.pressureAxis();
    const QValueAxis* y = chart.deltaFmqAxis();
    // Even with no point at all, both axes get a finite, non-empty range, and the ΔFMQ range holds
    // 0.
    QVERIFY(std::isfinite(x->min()) && std::isfinite(x->max()) && x->max() > x->min());
    QVERIFY(y->min() < 0 && y->max() > 0 && std::isfinite(y->min()) && std::isfinite(y->max()));
    // The title tells an empty run apart from one whose samples all lack values.
    QVERIFY(PlainTitle(chart).contains(withSamples ? QStringLiteral("2 of 2 samples not plotted")
                                                   : QStringLiteral("no sample with results")));
  }

  // Samples at the same point are all named on hover; a name that looks like
  // markup is shown as it is.
  void hoverNamesEverySampleAtAPoint() {
    PlotData data;
    data.assemblage = &ormic::kVantorAssemblage;
    // The old method makes each hover text end in "(R1)" and gives no equilibrium series.
    data.oldMethod = true;
    data.equilibriumCount = 4;
    for (const char* name : {"<b>A</b>", "B & C"}) {
      PlotSample s;
      s.name = name;
      s.pressure = 40;
      s.deltaFmq = -1.25;
      s.sigma = 0.5;
      s.equilibriumDeltaFmq = {-1.25, kNaN, kNaN, kNaN};
      data.samples.push_back(s);
    }
    ormic::PlotWindow window;
    window.ShowPlot(data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScatterSeries* main = window.chart()->mainSeries();
    // Emits the series' hover signal directly, as the series does when the pointer reaches a
    // point. true shows the text and false clears it.
    emit main->hovered(QPointF(40, -1.25), true);
    // Every sample at the hovered point is listed in sample order, separated by a blank line.
    // Names are shown as written, pressure with one decimal, ΔFMQ and sigma with two.
    QCOMPARE(window.hoverText(), QStringLiteral("<b>A</b>\nP = 40.0 kbar\nΔFMQ = -1.25 ± 0.50 (R1)\n\n"
                                                "B & C\nP = 40.0 kbar\nΔFMQ = -1.25 ± 0.50 (R1)"));
    emit main->hovered(QPointF(40, -1.25), false);
    QVERIFY(window.hoverText().isEmpty());

    // The pointer on the point shows the same.
    QWidget* viewport = window.view()->viewport();
    // Maps the value to chart coordinates, then to the scene, then to the view's viewport, where
    // mouse events are sent.
    const QPoint at = window.view()->mapFromScene(
        window.chart()->mapToScene(window.chart()->mapToPosition(QPointF(40, -1.25), main)));
    // Starting 30 pixels away makes the next move an arrival on the marker.
    QTest::mouseMove(viewport, at + QPoint(30, 30));
    QTest::mouseMove(viewport, at);
    // QTRY_VERIFY polls, since hover events come through the event loop.
    QTRY_VERIFY(window.hoverText().startsWith(QStringLiteral("<b>A</b>\n")));
    QTest::mouseMove(viewport, at + QPoint(30, 30));
    // Moving off the point clears the text again.
    QTRY_VERIFY(window.hoverText().isEmpty());
  }
};

ORMIC_WINDOW_TEST_MAIN(PlotChartTest)
#include "plot_chart_test.moc"
