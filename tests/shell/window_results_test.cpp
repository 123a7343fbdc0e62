// SPDX-License-Identifier: GPL-3.0-or-later
// The Results tab beside the report: after a run of the bundled examples it
// holds the values of the --csv table (the same bytes, column by column),
// with the warnings summed up above it and f against its limit; its columns
// sort by value; and the session's stored analyses, shown in a line there,
// are reset by the Session menu's action as a new window would have none.
#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "report/results_csv.h"
#include "shell/results_page.h"
#include "window_test_support.h"

using ormic::ScreenResultsModel;
using ormic::test::ReadFile;
using ormic::test::ScriptedWindow;
using ormic::test::WriteFile;

namespace {

QString SourcePath(const QString& relative) { return QStringLiteral(ORMIC_SOURCE_DIR "/") + relative; }

// The rows of an RFC 4180 table, each as its fields.
QList<QStringList> ParseCsv(const QByteArray& bytes) {
  QList<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false;
  const QString text = QString::fromUtf8(bytes);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        field += c;
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u',') {
      row << field;
      field.clear();
    } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      row << field;
      rows << row;
      row.clear();
      field.clear();
      ++i;
    } else {
      field += c;
    }
  }
  return rows;
}

// The --csv table of a file, written by the core's results table in a
// fresh state.
QList<QStringList> CsvOf(const QString& program, const QString& input, bool oldMethod) {
  QTemporaryDir dir;
  const QString copy = dir.filePath(QFileInfo(input).fileName());
  QFile::copy(input, copy);
  ormic::CalcState st(ormic::test::ProgramNamed(program));
  st.useOldMethod = oldMethod;
  ormic::CsvResults csv(*st.assemblage);
  ormic::RunSampleFile(st, QFile::encodeName(copy).toStdString(), &csv);
  return ParseCsv(ReadFile(QString::fromStdString(csv.path())));
}

void Run(ScriptedWindow& w, const QString& path) {
  w.dialogs.WillChoose(path);
  QTest::mouseClick(w.part("Run"), Qt::LeftButton);
}

const char kNoOlivine[] =
    "header\n"
    "B1\n"
    "35 1100\n"
    "41.8 0.1 21.5 3.0 0.7 7.0 0.35 20.9 5.0 0.04 0 g\n"
    "57.4 0.05 0.9 0.3 0.3 4.6 0.1 35.2 0.6 0.12 0 opx\n"
    "54.5 0.2 3.5 1.0 0 2.5 0.1 17.5 19.5 1.2 0 cpx\n"
    "*\n";

}  // namespace

class WindowResultsTest : public QObject {
  Q_OBJECT

 private slots:
  void valuesOfTheCsv_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("example");
    QTest::addColumn<bool>("oldMethod");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("firstMean");
    QTest::newRow("vantor 2016") << "vantor" << "garnet_peridotite.txt" << false
                                 << "1 warning in 1 sample: garnet Fe3 estimated from temperature (1 sample)"
                                 << "-0.51 ± 0.99|1.31 ≤ 1.61";
    QTest::newRow("vantor 1995") << "vantor" << "garnet_peridotite.txt" << true
                                 << "1 warning in 1 sample: garnet Fe3 estimated from temperature (1 sample)"
                                 << "|";
    QTest::newRow("brenmar 2016") << "brenmar" << "spinel_peridotite.txt" << false << "No warnings."
                                  << "-0.67 ± 0.39|1.03 ≤ 1.73";
    QTest::newRow("brenmar 1990") << "brenmar" << "spinel_peridotite.txt" << true << "No warnings." << "|";
  }
  void valuesOfTheCsv() {
    QFETCH(QString, program);
    QFETCH(QString, example);
    QFETCH(bool, oldMethod);
    QFETCH(QString, summary);
    QFETCH(QString, firstMean);
    QTemporaryDir dir;
    const QString input = dir.filePath(example);
    QVERIFY(QFile::copy(SourcePath("examples/" + example), input));

    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    qobject_cast<QCheckBox*>(w.part(program == "vantor" ? "OldMethod" : "CheckBoxOld"))->setChecked(oldMethod);
    Run(w, input);
    QCOMPARE(w.dialogs.errors, QStringList());

    const QList<QStringList> csv = CsvOf(program, SourcePath("examples/" + example), oldMethod);
    QVERIFY(csv.size() > 2);
    const QStringList header = csv.front();
    ScreenResultsModel* model = w.form.resultsPage()->model();
    const auto& columns = model->results().columns;
    QCOMPARE(model->rowCount(), csv.size() - 1);
    QCOMPARE(model->columnCount(), static_cast<int>(columns.size()));
    QStringList shownColumns;
    for (int c = 0; c < model->columnCount(); ++c) {
      const int at = columns[static_cast<std::size_t>(c)].value;
      shownColumns << header[at];
      for (int r = 0; r < model->rowCount(); ++r) {
        QCOMPARE(model->data(model->index(r, c), ScreenResultsModel::kTableTextRole).toString(), csv[r + 1][at]);
      }
    }
    QVERIFY(shownColumns.contains("sample") && shownColumns.contains("mean_dFMQ") &&
            shownColumns.contains("warnings"));

    auto* tabs = qobject_cast<QTabWidget*>(w.part("ReportTabs"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Results (%1)").arg(csv.size() - 1));
    QCOMPARE(qobject_cast<QLabel*>(w.part("ResultsSummary"))->text(), summary);
    // The first sample's weighted mean as the report prints it, and f
    // against the limit; nothing where the method forms no mean.
    const int mean = static_cast<int>(shownColumns.indexOf("mean_dFMQ"));
    const int fit = static_cast<int>(shownColumns.indexOf("mean_f"));
    QCOMPARE(model->data(model->index(0, mean), Qt::DisplayRole).toString() + "|" +
                 model->data(model->index(0, fit), Qt::DisplayRole).toString(),
             firstMean);
  }

  // A click on a heading sorts by value; a second click turns the order.
  void sortsByValue() {
    QTemporaryDir dir;
    const QString input = dir.filePath("spinel.txt");
    QVERIFY(QFile::copy(SourcePath("examples/spinel_peridotite.txt"), input));
    ScriptedWindow w("brenmar");
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    Run(w, input);
    auto* tabs = qobject_cast<QTabWidget*>(w.part("ReportTabs"));
    tabs->setCurrentIndex(1);
    auto* table = qobject_cast<QTableView*>(w.part("ResultsTable"));
    const auto& columns = w.form.resultsPage()->model()->results().columns;
    int pressure = 0;
    while (columns[static_cast<std::size_t>(pressure)].heading != "P (kbar)") ++pressure;
    const auto shown = [&] {
      QList<double> values;
      for (int r = 0; r < table->model()->rowCount(); ++r) {
        values << table->model()->index(r, pressure).data(ScreenResultsModel::kTableTextRole).toString().toDouble();
      }
      return values;
    };
    const QList<double> fileOrder = shown();
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(table->horizontalHeader()->sectionViewportPosition(pressure) + 5, 5));
    QList<double> ascending = fileOrder;
    std::sort(ascending.begin(), ascending.end());
    QVERIFY(ascending != fileOrder);  // the example is not in order of pressure
    QCOMPARE(shown(), ascending);
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(table->horizontalHeader()->sectionViewportPosition(pressure) + 5, 5));
    std::reverse(ascending.begin(), ascending.end());
    QCOMPARE(shown(), ascending);
  }

  // The session line counts the samples whose analyses may be used; Ctrl+N
  // (the Session menu's action) forgets them: a run then gives the report
  // of a new window.
  void resetAsANewWindow() {
    QTemporaryDir dir;
    const QString first = dir.filePath("garnet.txt");
    QVERIFY(QFile::copy(SourcePath("examples/garnet_peridotite.txt"), first));
    const QString second = dir.filePath("b1.txt");
    WriteFile(second, kNoOlivine);
    const QString report = dir.filePath("b1_o.txt");

    QByteArray alone;
    {
      ScriptedWindow fresh("vantor");
      fresh.form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&fresh.form));
      Run(fresh, second);
      alone = ReadFile(report);
    }

    ScriptedWindow w("vantor");
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto* session = qobject_cast<QLabel*>(w.part("SessionLine"));
    auto* reset = w.form.findChild<QAction*>("ResetStoredAnalyses");
    QVERIFY(session->isHidden());
    QVERIFY(!reset->isEnabled());
    Run(w, first);
    QVERIFY(!session->isHidden());
    QVERIFY(session->text().startsWith("Stored analyses from earlier runs are in use (6 samples so far)"));
    Run(w, second);
    QVERIFY(session->text().startsWith("Stored analyses from earlier runs are in use (7 samples so far)"));
    QVERIFY(ReadFile(report) != alone);

    QTest::keyClick(w.part("Memo1"), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(session->isHidden());
    QVERIFY(!reset->isEnabled());
    QCOMPARE(w.form.sessionSamples(), 0);
    // The check box keeps its say over the new state.
    QVERIFY(!w.form.state().useOldMethod);
    Run(w, second);
    QCOMPARE(ReadFile(report), alone);
  }
};

ORMIC_WINDOW_TEST_MAIN(WindowResultsTest)
#include "window_results_test.moc"
