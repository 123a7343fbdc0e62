// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of analyses through the window's Run command: the bundled example
// tables give the golden reports under both methods, a table that cannot be
// run shows the error dialog, creates no report and leaves the window as it
// was, and the warnings of a run (a file of the other program, notes below a
// table's data) show in the warning box once the report is shown.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "window_test_support.h"

using ormic::test::ReadFile;
using ormic::test::SampleFor;
using ormic::test::ScriptedWindow;
using ormic::test::WriteFile;

namespace {

// Each click runs one whole Run and consumes one queued dialog answer, so every call needs a
// WillChoose just before it.
void ClickRun(ScriptedWindow& w) { QTest::mouseClick(w.part("Run"), Qt::LeftButton); }

// ORMIC_SOURCE_DIR must expand to a string literal, because it is joined to "/" by literal
// concatenation; for example, "examples/x.csv" becomes "<source dir>/examples/x.csv".
QString SourcePath(const QString& relative) {
  return QStringLiteral(ORMIC_SOURCE_DIR "/") + relative;
}

}  // namespace

class WindowTableTest : public QObject {
  Q_OBJECT

 private slots:
  // Builds 2 programs × 4 table files × 2 methods = 16 rows, each named after the table path with
  // " old" added for the old method, such as "examples/garnet_peridotite.ods old".
  void exampleTables_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("oldMethod");
    QTest::addColumn<QString>("golden");
    // Pairs each program with the base name of its example table and with its golden report for
    // the new method and for the old one.
    const struct {
      const char* program;
      const char* example;
      const char* golden;
      const char* goldenOld;
      const char* methodBox;
    } programs[] = {
        {"vantor", "garnet_peridotite", "garnet_peridotite_2016.txt",
         "garnet_peridotite_1995.txt", "OldMethod"},
        {"brenmar", "spinel_peridotite", "spinel_peridotite_2016.txt",
         "spinel_peridotite_1990.txt", "CheckBoxOld"},
    };
    for (const auto& p : programs) {
      const QString name = QString::fromLatin1(p.example);
      // The semicolon CSV lives under tests/tables/data, yet it is checked against the same golden
      // file, so every format must give the same report byte for byte.
      for (const QString& table :
           {"examples/" + name + ".xlsx", "examples/" + name + ".ods",
            "examples/" + name + ".csv", "tests/tables/data/" + name + "_semicolon.csv"}) {
        for (const bool old : {false, true}) {
          QTest::newRow(qPrintable(table + (old ? " old" : "")))
              << p.program << table << old
              << QString::fromLatin1(old ? p.goldenOld : p.golden);
        }
      }
    }
  }
  void exampleTables() {
    QFETCH(QString, program);
    QFETCH(QString, table);
    QFETCH(bool, oldMethod);
    QFETCH(QString, golden);
    QTemporaryDir dir;
    // The table is copied into the temporary folder so that the report, which is written beside
    // the input, never lands in the source tree.
    const QString input = dir.filePath(QFileInfo(table).fileName());
    QVERIFY(QFile::copy(SourcePath(table), input));
    // completeBaseName drops only the last suffix, so "garnet_peridotite_semicolon.csv" gives
    // "garnet_peridotite_semicolon_o.txt".
    const QString report = dir.filePath(QFileInfo(table).completeBaseName() + "_o.txt");

    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // The box is set directly instead of clicked, and the method takes effect at the next Run,
    // which is the one below.
    if (oldMethod) {
      auto* box = qobject_cast<QCheckBox*>(
          w.part(program == QLatin1String("vantor") ? "OldMethod" : "CheckBoxOld"));
      QVERIFY(box != nullptr);
      box->setChecked(true);
    }
    w.dialogs.WillChoose(input);
    ClickRun(w);

    QCOMPARE(w.dialogs.errors, QStringList());
    const QByteArray expected = ReadFile(SourcePath("tests/golden/" + golden));
    // ReadFile returns empty for a missing file, and two empty arrays would compare equal, so a
    // missing golden file has to fail here.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(ReadFile(report), expected);
    QCOMPARE(w.memoText(), QString::fromUtf8(expected));
    QCOMPARE(w.shownCaption(), "Ormic 2 - " + QFileInfo(report).fileName());
    QCOMPARE(w.form.reportFileName(), report);
  }

  // The error dialog names the file and the cell; no report is created, and
  // the memo and the caption keep the previous run's.
  void failedTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("cause");
    const QByteArray csv = "Title\nSample,P,T,Phase,SiO2,FeO\nA1,40,1200,g,41.5,7.5\n"
                           "A1,41,,opx,55,5.6\nA1,,,ol,40.8,8.9\n";
    QTest::newRow("csv") << "xeno.csv" << csv << "The table cannot be run: no report was written."
                         << 4 << "P: pressure 41 differs from 40 given for sample \"A1\"";
    // The bytes begin with a zip signature but are no archive; the 0 in the line column means the
    // message carries no "Line:" part.
    QTest::newRow("xlsx") << "xeno.xlsx" << QByteArray("PK\x03\x04 broken")
                          << "The table cannot be read." << 0
                          << "not an .xlsx workbook (not a zip archive)";
  }
  void failedTable() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, what);
    QFETCH(int, line);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString good = dir.filePath("good.txt");
    WriteFile(good, SampleFor("vantor"));
    const QString table = dir.filePath(name);
    WriteFile(table, bytes);

    ScriptedWindow w("vantor");
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // A successful run comes first so that the failed run has a memo and a caption to leave
    // untouched.
    w.dialogs.WillChoose(good);
    ClickRun(w);
    QCOMPARE(w.dialogs.errors, QStringList());
    const QString memo = w.memoText();
    const QString caption = w.shownCaption();

    w.dialogs.WillChoose(table);
    ClickRun(w);
    // For the csv row, this builds what + "\n\nFile: <dir>/xeno.csv\nLine: 4\nCause: " + cause,
    // matched whole against the single error.
    QString expected = what + "\n\nFile: " + table;
    if (line > 0) expected += "\nLine: " + QString::number(line);
    expected += "\nCause: " + cause;
    QCOMPARE(w.dialogs.errors, QStringList{expected});
    // Both rows use the base name "xeno", so a report created by either would be named xeno_o.txt.
    QVERIFY(!QFileInfo::exists(dir.filePath("xeno_o.txt")));
    QCOMPARE(w.memoText(), memo);
    QCOMPARE(w.shownCaption(), caption);
    QCOMPARE(w.dialogs.warnings, QStringList());
  }

  // One box per run that has warnings, after its report is shown; a run
  // without warnings shows none.
  void runWarnings() {
    // Three runs follow in order; warnings are cleared between them so that each check sees only
    // its own run's box.
    QTemporaryDir dir;
    const QString spinel = dir.filePath("spinel.txt");
    QVERIFY(QFile::copy(SourcePath("examples/spinel_peridotite.txt"), spinel));
    const QString notes = dir.filePath("notes.csv");
    const QByteArray sample = SampleFor("vantor");
    WriteFile(notes, "Sample,P,T,Phase,SiO2,FeO\nA1,40,1200,g,41.5,7.5\nA1,,,opx,55,5.6\n"
                     "A1,,,ol,40.8,8.9\n\nAnalyses by EPMA, 15 kV, 20 nA\n");
    const QString good = dir.filePath("good.txt");
    WriteFile(good, sample);

    ScriptedWindow w("vantor");
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.dialogs.WillChoose(spinel);
    ClickRun(w);
    QCOMPARE(w.dialogs.errors, QStringList());
    QCOMPARE(w.shownCaption(), QStringLiteral("Ormic 2 - spinel_o.txt"));
    QCOMPARE(w.memoText(), QString::fromUtf8(ReadFile(dir.filePath("spinel_o.txt"))));
    QCOMPARE(w.dialogs.warnings,
             QStringList{"The run ended with a warning.\n\nFile: " + spinel +
                         "\n\nno sample has a garnet (g) line, so none has results: is this a "
                         "brenmar file?"});
    // No sample has results, so the plot has no point.
    QVERIFY(w.form.lastPlot().has_value());
    // A run that ends with a warning still stores a plot, here with no samples.
    QCOMPARE(w.form.lastPlot()->samples.size(), std::size_t{0});

    w.dialogs.warnings.clear();
    w.dialogs.WillChoose(notes);
    ClickRun(w);
    QCOMPARE(w.dialogs.errors, QStringList());
    QCOMPARE(w.dialogs.warnings,
             QStringList{"The run ended with a warning.\n\nFile: " + notes +
                         "\n\n1 row below the data, after an empty row, taken for notes and not "
                         "read: line 6 \"Analyses by EPMA, 15 kV, 20 nA\""});
    // The notes table holds one sample, A1, which gives one plotted point.
    QCOMPARE(w.form.lastPlot()->samples.size(), std::size_t{1});

    w.dialogs.warnings.clear();
    w.dialogs.WillChoose(good);
    ClickRun(w);
    QCOMPARE(w.dialogs.errors, QStringList());
    // A plain sample file must raise no warning box at all.
    QCOMPARE(w.dialogs.warnings, QStringList());
  }
};

ORMIC_WINDOW_TEST_MAIN(WindowTableTest)
#include "window_table_test.moc"
