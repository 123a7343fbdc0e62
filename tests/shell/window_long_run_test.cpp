// SPDX-License-Identifier: GPL-3.0-or-later
// Long runs in the window: progress, Cancel, closing during a run, and the
// view of reports too large for the memo.
#include <fstream>
#include <functional>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "assemblages/assemblages.h"
#include "sample_generator.h"
#include "shell/report_view.h"
#include "window_test_support.h"

namespace ormic::test {
namespace {

// A generated sample file long enough that a run is still going when the
// test acts on its progress dialog.
QString WriteLongSampleFile(const QTemporaryDir& dir, const QString& program, int samples) {
  // The file is named after the program, so the two long-run tests that use this helper get
  // differently named inputs.
  const QString path = dir.filePath(program + QStringLiteral("_long.txt"));
  // Binary mode writes the generator's line ends as they are, with no newline translation.
  std::ofstream out(path.toStdString(), std::ios::binary);
  // Only "brenmar" gets the spinel assemblage; any other program name falls through to garnet.
  bench::WriteSampleFile(out, program == QLatin1String("brenmar") ? bench::Assemblage::Spinel
                                                                  : bench::Assemblage::Garnet,
                         samples);
  return path;
}

// Calls `act` once the run's progress dialog is shown and has counted at
// least one sample; `act` runs inside the run.
void WhenProgressShows(MainWindow& form, std::function<void(QProgressDialog*)> act) {
  // The timer is parented to the form, so it goes with the form even if the dialog never appears.
  // It polls every 5 ms while the run keeps the event loop turning.
  auto* timer = new QTimer(&form);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [&form, timer, act] {
    QProgressDialog* dialog = form.progressDialog();
    // The callback waits until the dialog exists, is visible and shows a value above zero, so at
    // least one sample has been counted before `act` touches it.
    if (dialog == nullptr || !dialog->isVisible() || dialog->value() <= 0) return;
    // The timer is stopped before `act` runs, so a nested event loop inside `act` cannot fire this
    // check again. deleteLater waits until control leaves this slot before deleting the timer.
    timer->stop();
    timer->deleteLater();
    act(dialog);
  });
  timer->start();
}

QStringList ReportLines(const QString& path) {
  QString text = QString::fromUtf8(ReadFile(path));
  // The trailing line end is dropped first; otherwise "a\nb\n" would split into three entries with
  // an empty last one.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.split(QLatin1Char('\n'));
}

class WindowLongRunTest : public QObject {
  Q_OBJECT

 private slots:
  void ProgressThenCancelLeavesAFailedRunAndAPartialReport() {
    QTemporaryDir dir;
    // 10000 samples keep the run going long enough for the Cancel click to land mid-file.
    const QString input = WriteLongSampleFile(dir, QStringLiteral("vantor"), 10000);
    // The report of the whole file from a fresh state, for comparison.
    QFile::copy(input, dir.filePath(QStringLiteral("whole.txt")));
    // The input is copied to whole.txt and run from a fresh state, so the reference report comes
    // out as whole_o.txt without touching the report of the windowed run.
    CalcState fresh(kVantorAssemblage);
    RunSampleFile(fresh, dir.filePath(QStringLiteral("whole.txt")).toStdString());
    const QByteArray whole = ReadFile(dir.filePath(QStringLiteral("whole_o.txt")));

    ScriptedWindow w(QStringLiteral("vantor"));
    w.form.show();
    // A zero delay shows the progress dialog at once instead of after a wait.
    w.form.setProgressDelayMs(0);
    QString label;
    bool controlsDisabled = false;
    WhenProgressShows(w.form, [&](QProgressDialog* dialog) {
      label = dialog->labelText();
      // The controls are read inside the run because they are enabled again once RunFile returns.
      controlsDisabled = !w.part("Run")->isEnabled() && !w.part("OldMethod")->isEnabled() &&
                         !w.part("Plot")->isEnabled();
      // If this check fails, QVERIFY returns from the lambda before Cancel is clicked, so the run
      // then reads the whole file.
      QVERIFY(dialog->isModal() || dialog->windowModality() == Qt::WindowModal);
      auto* cancel = dialog->findChild<QPushButton*>();
      QVERIFY(cancel != nullptr);
      QTest::mouseClick(cancel, Qt::LeftButton);
    });
    // RunFile returns only after the run has stopped, here through the Cancel inside the callback.
    w.form.RunFile(input);

    QVERIFY(!w.form.running());
    QVERIFY2(label.contains(QLatin1String("samples done")) &&
                 label.contains(QLatin1String("% of the file read")),
             qPrintable(label));
    QVERIFY(controlsDisabled);
    QCOMPARE(w.form.progressDialog(), nullptr);
    QCOMPARE(w.dialogs.errors.size(), 1);
    QVERIFY2(w.dialogs.errors[0].contains(QLatin1String("cancelled")), qPrintable(w.dialogs.errors[0]));
    // The caption stays at the program's starting title; only a successful run sets "Ormic 2 -
    // <report>".
    QCOMPARE(w.form.windowTitle(), QStringLiteral("garnet fO2"));  // no success caption
    QVERIFY(w.memoText().isEmpty());
    QVERIFY(w.part("Run")->isEnabled() && w.part("OldMethod")->isEnabled());
    QVERIFY(!w.part("Plot")->isEnabled());
    QVERIFY(!w.form.lastPlot().has_value());

    // The report as far as written: whole samples, the start of the full one.
    const QByteArray partial = ReadFile(w.form.reportFileName());
    QVERIFY(!partial.isEmpty());
    // The cancelled report must be a strict prefix of the fresh whole-file report that ends at a
    // line end, so no sample is cut off halfway through a line.
    QVERIFY(partial.size() < whole.size());
    QVERIFY(whole.startsWith(partial));
    QVERIFY(partial.endsWith('\n'));

    // A second run after the cancel works.
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    WriteFile(small, SampleFor(QStringLiteral("vantor")));
    w.form.RunFile(small);
    // The count stays at 1, so the second run added no error of its own.
    QCOMPARE(w.dialogs.errors.size(), 1);
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Ormic 2 - small_o.txt"));
    QCOMPARE(w.memoText().toUtf8(), ReadFile(dir.filePath(QStringLiteral("small_o.txt"))));
    QVERIFY(w.part("Plot")->isEnabled());
  }

  void ClosingDuringARunAsksWhetherToCancel() {
    QTemporaryDir dir;
    const QString input = WriteLongSampleFile(dir, QStringLiteral("brenmar"), 10000);
    ScriptedWindow w(QStringLiteral("brenmar"));
    w.form.show();
    w.form.setProgressDelayMs(0);
    bool stillRunningAfterNo = false;
    WhenProgressShows(w.form, [&](QProgressDialog*) {
      // The first close is answered No and must leave the run going with the window shown. The
      // second is answered Yes, which cancels the run and closes the window once it has stopped.
      w.dialogs.cancelRunAnswer = false;
      w.form.close();
      stillRunningAfterNo = w.form.running() && w.form.isVisible();
      w.dialogs.cancelRunAnswer = true;
      w.form.close();
    });
    w.form.RunFile(input);

    QVERIFY(stillRunningAfterNo);
    QCOMPARE(w.dialogs.cancelRunQuestions, 2);
    QVERIFY(!w.form.isVisible());          // closed once the run had stopped
    // A cancel that comes from closing raises no error box, unlike the Cancel button in the first
    // test.
    QVERIFY(w.dialogs.errors.isEmpty());   // no error box on the way out
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Spinel fO2"));
    QVERIFY(ReadFile(w.form.reportFileName()).size() > 0);
  }

  void LargeReportIsShownByTheViewAndScrollsToTheEnd_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("width");
    QTest::newRow("vantor") << QStringLiteral("vantor") << 798;
    // The width of 260 is narrow enough for report lines to wrap in the view.
    QTest::newRow("brenmar, narrow: lines wrap") << QStringLiteral("brenmar") << 260;
  }
  void LargeReportIsShownByTheViewAndScrollsToTheEnd() {
    QFETCH(QString, program);
    QFETCH(int, width);
    QTemporaryDir dir;
    const QString input = WriteLongSampleFile(dir, program, 30);
    ScriptedWindow w(program);
    w.form.resize(width, 407);
    w.form.show();
    // With a threshold of one byte, any non-empty report goes to the view instead of the memo.
    w.form.setLargeReportBytes(1);
    w.form.RunFile(input);
    QVERIFY(w.dialogs.errors.isEmpty());

    ReportFileView* view = w.form.reportView();
    QVERIFY(view != nullptr && view->isVisible());
    QVERIFY(!w.part("Memo1")->isVisible());
    // The view takes the memo's exact place and font, so switching between them does not move or
    // restyle the text.
    QCOMPARE(view->geometry(), w.part("Memo1")->geometry());
    QCOMPARE(view->font(), w.part("Memo1")->font());
    const QStringList lines = ReportLines(w.form.reportFileName());
    QCOMPARE(view->lineCount(), lines.size());
    QCOMPARE(view->VisibleLines().first(), lines.first());

    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    const QStringList shown = view->VisibleLines();
    QCOMPARE(shown.last(), lines.last());
    QVERIFY(shown.size() < lines.size());
    // The vertical scroll bar's value is used as the index of the first visible line, so the view
    // scrolls by lines, not pixels.
    QCOMPARE(shown.first(), lines[view->verticalScrollBar()->value()]);
    QTest::keyClick(view, Qt::Key_PageUp);
    // One page up moves the last line out of sight.
    QVERIFY(view->VisibleLines().last() != lines.last());
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view->VisibleLines().first(), lines.first());
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Ormic 2 - ") + QFileInfo(w.form.reportFileName()).fileName());

    // An ordinary report afterwards goes to the memo again.
    w.form.setLargeReportBytes(1 << 30);
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    WriteFile(small, SampleFor(program));
    w.form.RunFile(small);
    QVERIFY(w.part("Memo1")->isVisible());
    QVERIFY(!view->isVisible());
    QCOMPARE(w.memoText().toUtf8(), ReadFile(dir.filePath(QStringLiteral("small_o.txt"))));
  }

  // The view reads each line from the right place, across the index's
  // checkpoints, with or without a final line end.
  void ViewReadsEveryLineOfTheFile_data() {
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<bool>("finalLineEnd");
    QTest::newRow("empty") << 0 << true;
    QTest::newRow("one line, no LF") << 1 << false;
    // The rows sit at, below and past multiples of 64 lines, where the index's checkpoints fall.
    QTest::newRow("one checkpoint exactly") << 64 << true;
    QTest::newRow("past three checkpoints") << 200 << true;
    QTest::newRow("past three checkpoints, no LF") << 200 << false;
  }
  void ViewReadsEveryLineOfTheFile() {
    QFETCH(int, lineCount);
    QFETCH(bool, finalLineEnd);
    QTemporaryDir dir;
    QStringList lines;
    for (int i = 0; i < lineCount; ++i) {
      lines << QStringLiteral("line %1 %2").arg(i).arg(QString(i % 7, QLatin1Char('x')));
    }
    QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    // No line end is added for zero lines, so the "empty" row is a file of zero bytes.
    if (finalLineEnd && lineCount > 0) bytes += '\n';
    const QString path = dir.filePath(QStringLiteral("r.txt"));
    WriteFile(path, bytes);

    std::string error;
    std::optional<ReportIndex> index = IndexReportFile(path.toStdString(), &error);
    QVERIFY(index.has_value());
    QCOMPARE(index->lineCount, lineCount);
    QCOMPARE(index->fileBytes, static_cast<std::uint64_t>(bytes.size()));
    ReportFileView view;
    view.resize(400, 300);
    view.ShowFile(path, std::move(*index));
    for (int n : {0, 1, 63, 64, 65, 127, 128, 199}) {
      if (n < lineCount) QCOMPARE(view.Line(n), lines[n]);
    }
    // Reading backward in steps of 9 from the last line checks lookups that do not run in file
    // order.
    for (int n = lineCount - 1; n >= 0; n -= 9) QCOMPARE(view.Line(n), lines[n]);
    // Asking for the line one past the end gives an empty string.
    QCOMPARE(view.Line(lineCount), QString());
  }
};

}  // namespace
}  // namespace ormic::test

ORMIC_WINDOW_TEST_MAIN(ormic::test::WindowLongRunTest)
#include "window_long_run_test.moc"
