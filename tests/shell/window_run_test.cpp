// SPDX-License-Identifier: GPL-3.0-or-later
// The Run command as a user meets it: choose a file, see the report and the
// caption; cancel; a failed run; the method check box between two runs.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "window_test_support.h"

using ormic::test::ReadFile;
using ormic::test::SampleFor;
using ormic::test::ScriptedWindow;
using ormic::test::WriteFile;

namespace {

void ClickRun(ScriptedWindow& w) { QTest::mouseClick(w.part("Run"), Qt::LeftButton); }

QString MethodBox(const QString& program) {
  return program == QLatin1String("vantor") ? "OldMethod" : "CheckBoxOld";
}

// Every file below `dir` with its content and time of last change.
QMap<QString, QPair<QByteArray, QDateTime>> Files(const QString& dir) {
  QMap<QString, QPair<QByteArray, QDateTime>> files;
  for (const QFileInfo& info :
       QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    files.insert(info.fileName(), {ReadFile(info.filePath()), info.lastModified()});
  }
  return files;
}

QString ProgramDir() { return QCoreApplication::applicationDirPath(); }

}  // namespace

class WindowRunTest : public QObject {
  Q_OBJECT

 private slots:
  // The report lands beside the sample file under the derived name, the
  // memo shows it whole and the caption names it.
  void successfulRun_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("caption");
    QTest::newRow("vantor") << "vantor" << "xeno.txt" << "xeno_o.txt" << "Ormic 2 - xeno_o.txt";
    QTest::newRow("brenmar") << "brenmar" << "xeno.txt" << "xeno_o.txt"
                             << "Ormic 2 - xeno_o.txt";
    QTest::newRow("dot in the folder") << "vantor" << "run.2/xeno.dat.txt"
                                       << "run.2/xeno.txt_o.txt" << "Ormic 2 - xeno.txt_o.txt";
    QTest::newRow("no dot") << "brenmar" << "run.2/xeno" << "run.2/xeno_o.txt"
                            << "Ormic 2 - xeno_o.txt";
    QTest::newRow("window-modified mark in the name")
        << "vantor" << "a[*].txt" << "a[*]_o.txt" << "Ormic 2 - a[*]_o.txt";
    QTest::newRow("non-ASCII name") << "brenmar" << "Pérou é.txt" << "Pérou é_o.txt"
                                    << "Ormic 2 - Pérou é_o.txt";
  }
  void successfulRun() {
    QFETCH(QString, program);
    QFETCH(QString, input);
    QFETCH(QString, report);
    QFETCH(QString, caption);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("run.2"));
    const QString inputPath = dir.filePath(input);
    const QString reportPath = dir.filePath(report);
    WriteFile(inputPath, SampleFor(program));

    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.dialogs.WillChoose(inputPath);
    ClickRun(w);

    QCOMPARE(w.dialogs.initialDirs, QStringList{ProgramDir()});
    QCOMPARE(w.dialogs.errors, QStringList());
    QVERIFY(QFileInfo(reportPath).isFile());
    const QString shown = w.memoText();
    QCOMPARE(shown, QString::fromUtf8(ReadFile(reportPath)));
    // The spinel program's report starts with an empty line.
    QVERIFY(shown.startsWith(program == QLatin1String("vantor") ? "Output from program Vantor"
                                                                : "\nOutput from program brenmar"));
    QVERIFY(shown.contains("Sample: Test sample 1"));
    QVERIFY(shown.contains("avfo2"));
    QCOMPARE(w.shownCaption(), caption);
    QCOMPARE(w.form.inputFileName(), inputPath);
    QCOMPARE(w.form.reportFileName(), reportPath);
    QCOMPARE(ReadFile(inputPath), SampleFor(program));
  }

  // Sample names are copied into the report byte for byte; the memo shows
  // UTF-8 as UTF-8 and anything else as Latin-1.
  void sampleNameEncoding_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8") << QByteArray("Roche \xc3\xa9" "clog\xc3\xae" "te") << "Roche éclogîte";
    QTest::newRow("Latin-1") << QByteArray("Roche \xe9" "clog\xee" "te") << "Roche éclogîte";
  }
  void sampleNameEncoding() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString input = dir.filePath("xeno.txt");
    WriteFile(input, SampleFor("vantor").replace("Test sample 1", name));
    ScriptedWindow w("vantor");
    w.dialogs.WillChoose(input);
    ClickRun(w);
    QCOMPARE(w.dialogs.errors, QStringList());
    QVERIFY2(w.memoText().contains("Sample: " + shown), qPrintable(w.memoText().left(400)));
  }

  // Cancelling, or closing the dialog without a name, after a successful run
  // changes nothing: memo, caption and files stay; the dialog still starts
  // in the program's folder, not in the sample's.
  void cancelChangesNothing_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("emptyName");
    QTest::newRow("vantor cancelled") << "vantor" << false;
    QTest::newRow("brenmar cancelled") << "brenmar" << false;
    QTest::newRow("vantor empty name") << "vantor" << true;
  }
  void cancelChangesNothing() {
    QFETCH(QString, program);
    QFETCH(bool, emptyName);
    QTemporaryDir dir;
    const QString inputPath = dir.filePath("xeno.txt");
    WriteFile(inputPath, SampleFor(program));
    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.dialogs.WillChoose(inputPath);
    ClickRun(w);
    QCOMPARE(w.shownCaption(), QStringLiteral("Ormic 2 - xeno_o.txt"));

    const QString memoBefore = w.memoText();
    const auto filesBefore = Files(dir.path());
    QCOMPARE(filesBefore.size(), 2);
    QTest::qWait(20);  // a rewrite would show in the time of last change

    if (emptyName) {
      w.dialogs.WillChoose(QString());
    } else {
      w.dialogs.WillCancel();
    }
    ClickRun(w);

    QCOMPARE(w.dialogs.initialDirs, (QStringList{ProgramDir(), ProgramDir()}));
    QCOMPARE(w.dialogs.errors, QStringList());
    QCOMPARE(w.memoText(), memoBefore);
    QCOMPARE(w.shownCaption(), QStringLiteral("Ormic 2 - xeno_o.txt"));
    QCOMPARE(Files(dir.path()), filesBefore);
  }

  // A failed run shows one error naming the cause (and, for input, the file
  // and the line), keeps memo and caption, leaves the report as far as it
  // was written, and the next run works.
  void failedRun_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("sample");  // empty: no sample file
    QTest::addColumn<bool>("reportIsFolder");
    QTest::addColumn<QStringList>("mentions");  // %in and %report stand for the paths
    QTest::addColumn<int>("line");              // 0: none, -1: some line
    QTest::addColumn<QStringList>("reportHas");  // empty: no report file
    QTest::addColumn<QStringList>("reportLacks");

    QByteArray badOpx = SampleFor("vantor");
    badOpx.replace("5.6 0.13 33.0", "5,6 0.13 33.0");
    QByteArray badBrenmar = SampleFor("brenmar");
    badBrenmar.replace("5.6 0.13 33.0", "5,6 0.13 33.0");
    QByteArray hugeTemperature = SampleFor("vantor");
    hugeTemperature.replace("40 1200", "40 1e999");
    QByteArray noEnd = SampleFor("vantor");
    noEnd.chop(2);

    QTest::newRow("sample file missing")
        << "vantor" << QByteArray() << false
        << QStringList{"cannot be opened", "%in", "No such file or directory"} << 0
        << QStringList() << QStringList();
    QTest::newRow("invalid number, vantor")
        << "vantor" << badOpx << false
        << QStringList{"Invalid numeric input", "%in", "invalid number \"5,6\"", "%report"} << 5
        << QStringList{"Output from program Vantor", "Sample: Test sample 1", "ln a (py)"}
        << QStringList{"avfo2"};
    QTest::newRow("invalid number, brenmar")
        << "brenmar" << badBrenmar << false
        << QStringList{"Invalid numeric input", "%in", "invalid number \"5,6\""} << 5
        << QStringList{"\nOutput from program brenmar", "ln a (sp)"} << QStringList{"avfo2"};
    QTest::newRow("number out of range")
        << "vantor" << hugeTemperature << false
        << QStringList{"Invalid numeric input", "%in", "number out of range \"1e999\""} << 3
        << QStringList{"Output from program Vantor"} << QStringList{"Sample:"};
    QTest::newRow("end marker missing")
        << "brenmar" << noEnd << false << QStringList{"end marker", "%in"} << -1
        << QStringList{"\nOutput from program brenmar", "avfo2"} << QStringList();
    QTest::newRow("report cannot be created")
        << "vantor" << SampleFor("vantor") << true
        << QStringList{"cannot be created", "%report", "Is a directory"} << 0 << QStringList()
        << QStringList();
  }
  void failedRun() {
    QFETCH(QString, program);
    QFETCH(QByteArray, sample);
    QFETCH(bool, reportIsFolder);
    QFETCH(QStringList, mentions);
    QFETCH(int, line);
    QFETCH(QStringList, reportHas);
    QFETCH(QStringList, reportLacks);

    QTemporaryDir dir;
    const QString good = dir.filePath("good.txt");
    const QString other = dir.filePath("other.txt");
    const QString bad = dir.filePath("bad.txt");
    const QString badReport = dir.filePath("bad_o.txt");
    WriteFile(good, SampleFor(program));
    WriteFile(other, SampleFor(program));
    if (!sample.isEmpty()) WriteFile(bad, sample);
    if (reportIsFolder) QVERIFY(QDir(dir.path()).mkdir("bad_o.txt"));

    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.dialogs.WillChoose(good);
    ClickRun(w);
    const QString memoBefore = w.memoText();
    QVERIFY(memoBefore.contains("avfo2"));

    w.dialogs.WillChoose(bad);
    ClickRun(w);

    QCOMPARE(w.dialogs.errors.size(), 1);
    const QString error = w.dialogs.errors.front();
    for (QString mention : mentions) {
      mention.replace("%in", bad).replace("%report", badReport);
      QVERIFY2(error.contains(mention), qPrintable(error));
    }
    if (line > 0) QVERIFY2(error.contains(QStringLiteral("Line: %1").arg(line)), qPrintable(error));
    if (line < 0) QVERIFY2(error.contains("Line: "), qPrintable(error));
    if (line == 0) QVERIFY2(!error.contains("Line"), qPrintable(error));
    QCOMPARE(w.memoText(), memoBefore);
    QCOMPARE(w.shownCaption(), QStringLiteral("Ormic 2 - good_o.txt"));

    const QFileInfo report(badReport);
    if (reportHas.isEmpty()) {
      QVERIFY(!report.isFile());
    } else {
      const QString partial = QString::fromUtf8(ReadFile(badReport));
      QVERIFY(partial.startsWith(reportHas.front()));
      for (const QString& has : reportHas) QVERIFY2(partial.contains(has), qPrintable(has));
      for (const QString& lacks : reportLacks) QVERIFY2(!partial.contains(lacks), qPrintable(lacks));
    }

    // The program goes on: the next run shows its report.
    w.dialogs.WillChoose(other);
    ClickRun(w);
    QCOMPARE(w.dialogs.errors.size(), 1);
    QCOMPARE(w.shownCaption(), QStringLiteral("Ormic 2 - other_o.txt"));
    QCOMPARE(w.memoText(), QString::fromUtf8(ReadFile(dir.filePath("other_o.txt"))));
  }

  // The check box sets the method of the next run only; the shown report
  // stays until that run replaces it.
  void methodOfNextRun_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("oldMethod");
    QTest::newRow("vantor") << "vantor" << "Gudmundsson & Wood 1995";
    QTest::newRow("brenmar") << "brenmar" << "Bryndzia & Wood 1990";
  }
  void methodOfNextRun() {
    QFETCH(QString, program);
    QFETCH(QString, oldMethod);
    const QString newMethod = "Using method and data of Castrell, Quillan & Pennow 2016";
    oldMethod = "Using method and data of " + oldMethod;
    QTemporaryDir dir;
    const QString input = dir.filePath("xeno.txt");
    const QString report = dir.filePath("xeno_o.txt");
    WriteFile(input, SampleFor(program));
    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto* box = qobject_cast<QCheckBox*>(w.part(qPrintable(MethodBox(program))));

    w.dialogs.WillChoose(input);
    ClickRun(w);
    const QString first = w.memoText();
    QVERIFY(first.contains(newMethod));
    QVERIFY(!first.contains(oldMethod));

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(w.form.state().useOldMethod);
    QCOMPARE(w.memoText(), first);
    QCOMPARE(QString::fromUtf8(ReadFile(report)), first);

    w.dialogs.WillChoose(input);
    ClickRun(w);
    const QString second = w.memoText();
    QCOMPARE(second, QString::fromUtf8(ReadFile(report)));
    QVERIFY(second.contains(oldMethod));
    QVERIFY(!second.contains(newMethod));
    // The results differ too, not only the method line.
    QString secondAsNew = second;
    secondAsNew.replace(oldMethod, newMethod);
    QVERIFY(secondAsNew != first);

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!w.form.state().useOldMethod);
    w.dialogs.WillChoose(input);
    ClickRun(w);
    QVERIFY(w.memoText().contains(newMethod));
    QCOMPARE(w.dialogs.errors, QStringList());
  }

  // Session > P and T: from the analyses with the chosen pairing for the
  // next runs, the thermometer and barometer entries only then; a reset of
  // the stored analyses keeps the choice; as given again, the report is the
  // first one byte for byte.
  void ptOfNextRun_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("choose");
    QTest::addColumn<QString>("headLine");
    QTest::newRow("vantor") << "vantor" << QStringList{"PtHA84", "PtBKN"}
                            << "P and T from the analyses: HA84 (Harley 1984, eq. 11) with BKN";
    QTest::newRow("brenmar") << "brenmar" << QStringList{"PtOW87"}
                             << "T from the analyses: OW87 (O'Neill & Wall 1987, eq. 20)";
  }
  void ptOfNextRun() {
    QFETCH(QString, program);
    QFETCH(QStringList, choose);
    QFETCH(QString, headLine);
    QTemporaryDir dir;
    const QString input = dir.filePath("xeno.txt");
    WriteFile(input, SampleFor(program));
    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const auto action = [&w](const QString& name) {
      return w.form.findChild<QAction*>(name);
    };
    QVERIFY(action("PtAsGiven")->isChecked());
    QVERIFY(!action(choose.first())->isEnabled());

    w.dialogs.WillChoose(input);
    ClickRun(w);
    const QString given = w.memoText();
    QVERIFY(!given.contains("from the analyses"));

    action("PtFromAnalyses")->trigger();
    for (const QString& name : choose) {
      QVERIFY(action(name)->isEnabled());
      action(name)->trigger();
    }
    QVERIFY(w.form.state().pt.on);
    action("ResetStoredAnalyses")->trigger();
    QVERIFY(w.form.state().pt.on);
    w.dialogs.WillChoose(input);
    ClickRun(w);
    const QString computed = w.memoText();
    QVERIFY2(computed.contains(headLine), qPrintable(computed.left(400)));

    action("PtAsGiven")->trigger();
    QVERIFY(!w.form.state().pt.on);
    action("ResetStoredAnalyses")->trigger();
    w.dialogs.WillChoose(input);
    ClickRun(w);
    QCOMPARE(w.memoText(), given);
    QCOMPARE(w.dialogs.errors, QStringList());
  }
};

ORMIC_WINDOW_TEST_MAIN(WindowRunTest)
#include "window_run_test.moc"
