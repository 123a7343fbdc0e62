// SPDX-License-Identifier: GPL-3.0-or-later
// The Plot button: waiting for the first run, opening the chart of the last
// successful run, keeping it through a failed run, following the method and
// the next run, and not keeping the program alive once Form1 is closed.
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QScatterSeries>

#include "shell/delta_fmq_chart.h"
#include "shell/plot_window.h"
#include "window_test_support.h"

using ormic::test::SampleFor;
using ormic::test::ScriptedWindow;
using ormic::test::WriteFile;

namespace {

void Click(ScriptedWindow& w, const char* part) {
  QTest::mouseClick(w.part(part), Qt::LeftButton);
}

QString MethodBox(const QString& program) {
  return program == QLatin1String("vantor") ? "OldMethod" : "CheckBoxOld";
}

// The test sample of the program twice, under two names, the second at
// another pressure.
QByteArray TwoSamples(const QString& program) {
  QByteArray one = SampleFor(program);
  one.chop(2);  // "*\n"
  QByteArray second = SampleFor(program).mid(SampleFor(program).indexOf('\n') + 1);
  second.replace("Test sample 1", "Test sample 2");
  second.replace(program == QLatin1String("vantor") ? "40 1200" : "20 1000",
                 program == QLatin1String("vantor") ? "45 1200" : "22 1000");
  return one + second;
}

// A file whose second sample cannot be read: the run fails half-way.
QByteArray FailingHalfWay(const QString& program) {
  QByteArray text = TwoSamples(program);
  text.replace(program == QLatin1String("vantor") ? "45 1200" : "22 1000", "12,5 1000");
  return text;
}

}  // namespace

class WindowPlotTest : public QObject {
  Q_OBJECT

 private slots:
  // Before the first run there is nothing to plot: the button says so and
  // cannot be clicked.
  void waitsForTheFirstRun_data() { programs(); }
  void waitsForTheFirstRun() {
    QFETCH(QString, program);
    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto* plot = qobject_cast<QPushButton*>(w.part("Plot"));
    QVERIFY(plot != nullptr);
    QVERIFY(!plot->isEnabled());
    QVERIFY(plot->toolTip().contains(QStringLiteral("after a successful run")));
    Click(w, "Plot");
    QVERIFY(w.form.plotWindow() == nullptr);
    QVERIFY(!w.form.lastPlot().has_value());

    // A cancelled Run changes nothing.
    w.dialogs.WillCancel();
    Click(w, "Run");
    QVERIFY(!plot->isEnabled());
  }

  // After a run the button opens a window with the chart of that run; the
  // chart follows the next successful run, not a failed one.
  void chartOfTheLastSuccessfulRun_data() { programs(); }
  void chartOfTheLastSuccessfulRun() {
    QFETCH(QString, program);
    QTemporaryDir dir;
    const QString first = dir.filePath("first.txt");
    const QString failing = dir.filePath("failing.txt");
    const QString one = dir.filePath("one.txt");
    WriteFile(first, TwoSamples(program));
    WriteFile(failing, FailingHalfWay(program));
    WriteFile(one, SampleFor(program));

    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.dialogs.WillChoose(first);
    Click(w, "Run");
    QVERIFY(w.part("Plot")->isEnabled());
    QVERIFY(w.part("Plot")->toolTip().contains(QStringLiteral("first_o.txt")));
    QVERIFY(w.form.plotWindow() == nullptr);  // opened only when asked for

    Click(w, "Plot");
    ormic::PlotWindow* window = w.form.plotWindow();
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowTitle(), program + QStringLiteral(" ΔFMQ plot - first_o.txt"));
    ormic::DeltaFmqChart* chart = window->chart();
    QCOMPARE(chart->data().reportPath, w.form.reportFileName().toStdString());
    QCOMPARE(chart->mainSeries()->count(), 2);
    QCOMPARE(chart->mainSeries()->at(0).x(), program == QLatin1String("vantor") ? 40.0 : 20.0);
    QCOMPARE(chart->mainSeries()->at(1).x(), program == QLatin1String("vantor") ? 45.0 : 22.0);
    QVERIFY(chart->equilibriumSeries(1) != nullptr);  // the new method's equilibria

    // Against temperature: the same points at each sample's T, the axis and
    // the hover text say so; back to pressure.
    auto* axis = window->findChild<QComboBox*>(QStringLiteral("PlotAxis"));
    QVERIFY(axis != nullptr);
    axis->setCurrentIndex(1);
    QCOMPARE(window->chart()->data().axis, ormic::PlotAxis::kTemperature);
    const double t = program == QLatin1String("vantor") ? 1200.0 : 1000.0;
    QCOMPARE(window->chart()->mainSeries()->at(0).x(), t);
    QCOMPARE(window->chart()->mainSeries()->at(1).x(), t);
    QVERIFY(window->chart()->findChild<QObject*>(QStringLiteral("temperature")) != nullptr);
    QVERIFY(window->chart()->ToolTipText(window->chart()->mainSeries(),
                                         window->chart()->mainSeries()->at(0))
                .contains(QStringLiteral("T = %1 °C").arg(t)));
    axis->setCurrentIndex(0);
    chart = window->chart();
    QCOMPARE(chart->mainSeries()->at(1).x(), program == QLatin1String("vantor") ? 45.0 : 22.0);

    // A failed run: error shown, plot and its window as they were.
    w.dialogs.WillChoose(failing);
    Click(w, "Run");
    QCOMPARE(w.dialogs.errors.size(), 1);
    QCOMPARE(window->chart(), chart);
    QCOMPARE(w.form.lastPlot()->reportPath, chart->data().reportPath);
    QCOMPARE(w.form.lastPlot()->samples.size(), std::size_t{2});
    QVERIFY(w.part("Plot")->isEnabled());

    // The next successful run, under the old method, replaces the open chart.
    qobject_cast<QCheckBox*>(w.part(qPrintable(MethodBox(program))))->setChecked(true);
    w.dialogs.WillChoose(one);
    Click(w, "Run");
    QVERIFY(window->isVisible());
    chart = window->chart();
    QVERIFY(chart->data().oldMethod);
    QCOMPARE(chart->mainSeries()->count(), 1);
    QCOMPARE(chart->mainSeries()->name(), QStringLiteral("R1 ± 1σ"));
    QVERIFY(chart->equilibriumSeries(1) == nullptr);
    QCOMPARE(window->windowTitle(), program + QStringLiteral(" ΔFMQ plot - one_o.txt"));

    // Closed and opened again: the same run's chart, in the same window.
    window->close();
    Click(w, "Plot");
    QCOMPARE(w.form.plotWindow(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->chart()->data().reportPath, w.form.reportFileName().toStdString());
    QCOMPARE(window->chart()->mainSeries()->count(), 1);
  }

  // Close ends the program even while the plot window is open.
  void closingForm1EndsTheProgram() {
    QTemporaryDir dir;
    const QString input = dir.filePath("a.txt");
    WriteFile(input, SampleFor("vantor"));
    ScriptedWindow w("vantor");
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.form.RunFile(input);
    Click(w, "Plot");
    QVERIFY(QTest::qWaitForWindowExposed(w.form.plotWindow()));

    // The event loop of the program ends with Close; a plot window that kept
    // it running would meet the time limit instead.
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    limit.start(10000);
    QTimer::singleShot(0, &w.form, [&w] { Click(w, "Exit"); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!w.form.isVisible());
  }

 private:
  static void programs() {
    QTest::addColumn<QString>("program");
    QTest::newRow("vantor") << "vantor";
    QTest::newRow("brenmar") << "brenmar";
  }
};

ORMIC_WINDOW_TEST_MAIN(WindowPlotTest)
#include "window_plot_test.moc"
