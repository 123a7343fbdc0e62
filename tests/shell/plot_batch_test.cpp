// SPDX-License-Identifier: GPL-3.0-or-later
// The batch mode's --plot as a user runs it, without a display: PNG and SVG
// files of both programs and methods, the names of the plots of several
// files, --plot with --csv, and plots that cannot be written.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>

#include "window_test_support.h"

using ormic::test::ReadFile;
using ormic::test::SampleFor;
using ormic::test::WriteFile;

namespace {

// The size each plot file is expected to have: pixels for a PNG, and the last two numbers of an
// SVG's viewBox.
constexpr int kPlotWidth = 1100;
constexpr int kPlotHeight = 720;
// Color of the main series' markers. Counting pixels of exactly this color in a decoded PNG shows
// that a sample's point was drawn.
const QRgb kMainColor = qRgb(0x1f, 0x3a, 0x93);

// A status of -1 stays when the process times out or does not exit normally, so any comparison
// with 0 or 1 then fails.
struct Result {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

// Runs a built program in `dir` with no display and no platform chosen.
Result Run(const QString& program, const QStringList& args, const QString& dir) {
  QProcess process;
  process.setWorkingDirectory(dir);
  // Without the display variables and a chosen platform, the program runs as on a machine with no
  // display. The batch mode must then still draw plots, and must write nothing of the toolkit's to
  // stderr.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    env.remove(QString::fromLatin1(name));
  }
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(ORMIC_BIN_DIR "/") + program, args);
  Result r;
  // Waits up to 60 s. On a timeout the result keeps status -1 and empty outputs.
  if (!process.waitForFinished(60000)) return r;
  // A crash yields -1 rather than whatever exit code the process reports.
  r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  r.out = process.readAllStandardOutput();
  r.err = process.readAllStandardError();
  return r;
}

// Width and height from a PNG's signature and IHDR chunk; {-1, -1} when the
// file does not start like a PNG.
QSize PngHeaderSize(const QByteArray& bytes) {
  // Per the PNG format, the first chunk's type sits at offset 12, and width and height follow as
  // big-endian 32-bit values at offsets 16 and 20. The size check of 24 keeps both reads inside
  // the bytes.
  const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
  if (!bytes.startsWith(signature) || bytes.size() < 24 || bytes.mid(12, 4) != "IHDR") {
    return {-1, -1};
  }
  return {static_cast<int>(qFromBigEndian<quint32>(bytes.constData() + 16)),
          static_cast<int>(qFromBigEndian<quint32>(bytes.constData() + 20))};
}

// Compares whole QRgb values, alpha included. Since qRgb gives full alpha, only fully opaque
// pixels of exactly this color count, and blended edge pixels do not.
int PixelsOf(const QImage& image, QRgb color) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == color;
  }
  return n;
}

}  // namespace

// Each slot runs a built program as its own process in a fresh temporary directory, so no test
// sees another's files.
class PlotBatchTest : public QObject {
  Q_OBJECT

 private slots:
  // Covers both programs under both methods and both formats. "Chart.SVG" has an upper-case suffix
  // and must still come out as SVG.
  void imageFiles_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("oldMethod");
    QTest::addColumn<QString>("plot");
    QTest::newRow("vantor png") << "vantor" << false << "chart.png";
    QTest::newRow("vantor old method svg") << "vantor" << true << "chart.svg";
    QTest::newRow("brenmar svg") << "brenmar" << false << "Chart.SVG";
    QTest::newRow("brenmar old method png") << "brenmar" << true << "chart.png";
  }
  void imageFiles() {
    QFETCH(QString, program);
    QFETCH(bool, oldMethod);
    QFETCH(QString, plot);
    QTemporaryDir dir;
    WriteFile(dir.filePath("xeno.txt"), SampleFor(program));
    QStringList args{"--batch"};
    if (oldMethod) args << "--old-method";
    args << "--plot" << plot << "xeno.txt";
    const Result r = Run(program, args, dir.path());
    QCOMPARE(r.status, 0);
    // The batch prints each report's path on its own line, and nothing else.
    QCOMPARE(r.out, QByteArray("xeno_o.txt\n"));
    QCOMPARE(r.err, QByteArray());  // no notes of the toolkit
    QVERIFY(QFile::exists(dir.filePath("xeno_o.txt")));
    const QByteArray bytes = ReadFile(dir.filePath(plot));
    QVERIFY(!bytes.isEmpty());

    // The check is case-sensitive, so "Chart.SVG" takes the SVG branch and is parsed as XML.
    if (plot.endsWith(QLatin1String(".png"))) {
      QCOMPARE(PngHeaderSize(bytes), QSize(kPlotWidth, kPlotHeight));
      QImage image;
      QVERIFY(image.loadFromData(bytes, "PNG"));
      QCOMPARE(image.size(), QSize(kPlotWidth, kPlotHeight));
      // A pixel near the corner, away from the axes, shows an opaque white background.
      QCOMPARE(image.pixel(2, 2), qRgb(255, 255, 255));
      // More than 20 pixels, because one marker covers several pixels.
      QVERIFY(PixelsOf(image, kMainColor) > 20);  // the sample's point is drawn
    } else {
      QXmlStreamReader xml(bytes);
      while (!xml.atEnd() && !xml.isStartElement()) xml.readNext();
      QCOMPARE(xml.name().toString(), QStringLiteral("svg"));
      QCOMPARE(xml.namespaceUri().toString(), QStringLiteral("http://www.w3.org/2000/svg"));
      // Only the end of the viewBox, width then height, is compared; its origin is not.
      QVERIFY(xml.attributes().value("viewBox").toString().endsWith(
          QStringLiteral("%1 %2").arg(kPlotWidth).arg(kPlotHeight)));
      while (!xml.atEnd()) xml.readNext();
      QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
      const QString text = QString::fromUtf8(bytes);
      for (const char* shown : {"Pressure (kbar)", "(log units)", "FMQ buffer", "xeno_o.txt"}) {
        QVERIFY2(text.contains(QLatin1String(shown)), shown);
      }
      // The leading '>' means the label must start an element's text. It is R1 under the old
      // method and the weighted mean under the new.
      QVERIFY(text.contains(oldMethod ? QStringLiteral(">R1 ± 1") : QStringLiteral(">Weighted mean ± 1")));
    }
  }

  // With several files each run's plot carries the report's name; with
  // --csv as well, the tables are those of a run without --plot.
  void severalFilesAndTables() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("plots"));
    WriteFile(dir.filePath("a.txt"), SampleFor("brenmar"));
    WriteFile(dir.filePath("b.txt"), SampleFor("brenmar"));
    // A run without --plot gives the reference tables. They are removed afterwards, so the second
    // run has to write them anew.
    Result r = Run("brenmar", {"--batch", "--csv", "a.txt", "b.txt"}, dir.path());
    QCOMPARE(r.status, 0);
    const QByteArray tableA = ReadFile(dir.filePath("a_o.csv"));
    const QByteArray tableB = ReadFile(dir.filePath("b_o.csv"));
    QVERIFY(tableA.startsWith("program,method,method_key,sample,"));
    QFile::remove(dir.filePath("a_o.csv"));
    QFile::remove(dir.filePath("b_o.csv"));

    // With several files, the plot name gets "_" and the report's base name before its suffix. For
    // example, plots/chart.png with a.txt (report a_o.txt) becomes plots/chart_a_o.png.
    r = Run("brenmar", {"--batch", "--plot=plots/chart.png", "--csv", "a.txt", "b.txt"},
            dir.path());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QByteArray("a_o.txt\nb_o.txt\n"));
    // Exactly these two files: no plot under the plain name chart.png is written.
    QCOMPARE(QDir(dir.filePath("plots")).entryList(QDir::Files),
             (QStringList{"chart_a_o.png", "chart_b_o.png"}));
    for (const char* name : {"plots/chart_a_o.png", "plots/chart_b_o.png"}) {
      QCOMPARE(PngHeaderSize(ReadFile(dir.filePath(name))), QSize(kPlotWidth, kPlotHeight));
    }
    // The tables must match those of the run without --plot byte for byte.
    QCOMPARE(ReadFile(dir.filePath("a_o.csv")), tableA);
    QCOMPARE(ReadFile(dir.filePath("b_o.csv")), tableB);
  }

  // A plot that cannot be written fails its run: a message like the other
  // failures, exit status 1, the report's path not printed; the batch goes on.
  void plotThatCannotBeWritten_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    // out is the whole expected stdout, while err is only a prefix of stderr. The disk-full row
    // therefore leaves the system's error text unchecked.
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("missing folder")
        << QStringList{"--plot", "nodir/chart.png", "a.txt"} << QByteArray()
        << QByteArray("vantor: nodir/chart.png: cannot write plot: No such file or directory\n");
    // full.png is a symbolic link to /dev/full, where every write fails for lack of space.
    QTest::newRow("disk full") << QStringList{"--plot", "full.png", "a.txt"} << QByteArray()
                               << QByteArray("vantor: full.png: cannot write plot: ");
    // chart_a_o.svg exists as a folder, so only a.txt's plot fails. b.txt's run still prints its
    // report and writes chart_b_o.svg.
    QTest::newRow("one of several")
        << QStringList{"--plot", "chart.svg", "a.txt", "b.txt"} << QByteArray("b_o.txt\n")
        << QByteArray("vantor: chart_a_o.svg: cannot write plot: Is a directory\n");
    QTest::newRow("failed run draws nothing")
        << QStringList{"--plot", "chart.png", "bad.txt"} << QByteArray()
        << QByteArray("vantor: bad.txt:3: invalid number");
  }
  void plotThatCannotBeWritten() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    WriteFile(dir.filePath("a.txt"), SampleFor("vantor"));
    WriteFile(dir.filePath("b.txt"), SampleFor("vantor"));
    QByteArray bad = SampleFor("vantor");
    // A letter O in place of the zero makes the pressure line, the file's third line, unreadable.
    bad.replace("40 1200", "4O 1200");
    WriteFile(dir.filePath("bad.txt"), bad);
    // Every row gets the same setup, and each uses only the parts it names.
    QVERIFY(QFile::link("/dev/full", dir.filePath("full.png")));
    QVERIFY(QDir(dir.path()).mkpath("chart_a_o.svg"));

    const Result r = Run("vantor", QStringList{"--batch"} + args, dir.path());
    // Status 1 even when another file of the batch succeeds.
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, out);
    QVERIFY2(r.err.startsWith(err), r.err.constData());
    // Exactly one line on stderr: the one failure message.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!QFile::exists(dir.filePath("chart.png")));
    if (args.contains("b.txt")) {
      // chart_b_o.svg must be an SVG and not a PNG, even though the plot of the failed a.txt was
      // asked for in the same format.
      QCOMPARE(PngHeaderSize(ReadFile(dir.filePath("chart_b_o.svg"))), QSize(-1, -1));
      QVERIFY(ReadFile(dir.filePath("chart_b_o.svg")).contains("<svg"));
    }
  }
};

ORMIC_WINDOW_TEST_MAIN(PlotBatchTest)
#include "plot_batch_test.moc"
