// SPDX-License-Identifier: GPL-3.0-or-later
// Session > Uncertainties...: what is typed in the dialog reaches the next
// run (whose report is the batch program's with the same options) and
// survives a reset of the stored analyses; an entry the core refuses keeps
// the dialog open with the core's message; the plot's Error bars choice
// draws the kind chosen, of those the run has values for.
#include <cmath>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtCharts/QScatterSeries>

#include "oxybar/uncertainty.h"
#include "shell/delta_fmq_chart.h"
#include "shell/plot_window.h"
#include "shell/program_main.h"
#include "shell/results_page.h"
#include "window_test_support.h"

using ormic::ErrorBars;
using ormic::UncertaintySettings;
using ormic::test::ReadFile;
using ormic::test::SampleFor;
using ormic::test::ScriptedWindow;
using ormic::test::WriteFile;

namespace {

// What is typed into the dialog; a field left out keeps what it shows.
struct Typed {
  bool withPt = false;
  QString sigmaT, sigmaP, draws, seed = QStringLiteral("1");
};

template <class T>
T* Part(QWidget* dialog, const char* name) {
  T* part = dialog->findChild<T*>(QLatin1String(name));
  if (part == nullptr) qFatal("the dialog has no %s", name);
  return part;
}

void TypeInto(QWidget* dialog, const Typed& typed) {
  Part<QCheckBox>(dialog, "UncertaintyWithPt")->setChecked(typed.withPt);
  const std::pair<const char*, QString> fields[] = {{"SigmaT", typed.sigmaT},
                                                    {"SigmaP", typed.sigmaP},
                                                    {"MonteCarloDraws", typed.draws},
                                                    {"MonteCarloSeed", typed.seed}};
  for (const auto& [name, text] : fields) {
    auto* field = Part<QLineEdit>(dialog, name);
    field->clear();
    QTest::keyClicks(field, text);
  }
}

QPushButton* Button(QWidget* dialog, QDialogButtonBox::StandardButton which) {
  return Part<QDialogButtonBox>(dialog, "UncertaintyButtons")->button(which);
}

// Opens Session > Uncertainties... and types `typed`; OK. Whether the dialog
// closed, and the message it showed if it did not (then it is cancelled).
struct DialogOutcome {
  bool closedByOk = false;
  QString message;
};
DialogOutcome EnterUncertainties(ScriptedWindow& w, const Typed& typed) {
  DialogOutcome outcome;
  ormic::test::OnNextModalDialog([&](QWidget* dialog) {
    QCOMPARE(dialog->objectName(), QStringLiteral("UncertaintyDialog"));
    TypeInto(dialog, typed);
    Button(dialog, QDialogButtonBox::Ok)->click();
    outcome.closedByOk = !dialog->isVisible();
    if (!outcome.closedByOk) {
      outcome.message = Part<QLabel>(dialog, "UncertaintyMessage")->text();
      Button(dialog, QDialogButtonBox::Cancel)->click();
    }
  });
  w.form.findChild<QAction*>(QStringLiteral("Uncertainties"))->trigger();
  return outcome;
}

// The batch program's report of `input` with `options`.
QByteArray BatchReport(const QString& program, const QString& input, const QStringList& options) {
  std::vector<std::string> args{program.toStdString(), "--batch", "--quiet"};
  for (const QString& o : options) args.push_back(o.toStdString());
  args.push_back(QFile::encodeName(input).toStdString());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  const int status = ormic::ProgramMain(ormic::test::ProgramNamed(program),
                                        static_cast<int>(argv.size()), argv.data());
  if (status != ormic::kExitOk) return {};
  return ReadFile(QFileInfo(input).dir().filePath(QFileInfo(input).completeBaseName() + "_o.txt"));
}

bool SameSigma(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

class WindowUncertaintyTest : public QObject {
  Q_OBJECT

 private slots:
  // The settings typed reach the state, stay through a reset of the stored
  // analyses, and the next run's report is the batch program's with the
  // same options byte for byte (and not the report of the run before).
  void settingsReachTheNextRun_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("withPt");
    QTest::addColumn<QString>("sigmaT");
    QTest::addColumn<QString>("sigmaP");
    QTest::addColumn<QString>("draws");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QStringList>("batchOptions");
    QTest::newRow("sigmas and Monte-Carlo")
        << "vantor" << false << "50" << "2.5" << "300" << "7"
        << QStringList{"--sigma-t", "50", "--sigma-p", "2.5", "--monte-carlo", "300", "--seed", "7"};
    QTest::newRow("P and T added, sigma T only")
        << "brenmar" << true << " 30 " << "" << "" << "1"
        << QStringList{"--sigma-pt", "--sigma-t", "30"};
    QTest::newRow("0 draws is no check, empty seed the default")
        << "vantor" << false << "" << "1.5" << "0" << ""
        << QStringList{"--sigma-p", "1.5"};
    QTest::newRow("Monte-Carlo alone")
        << "brenmar" << false << "" << "" << "120" << "18446744073709551615"
        << QStringList{"--monte-carlo", "120", "--seed", "18446744073709551615"};
  }
  void settingsReachTheNextRun() {
    QFETCH(QString, program);
    QFETCH(bool, withPt);
    QFETCH(QString, sigmaT);
    QFETCH(QString, sigmaP);
    QFETCH(QString, draws);
    QFETCH(QString, seed);
    QFETCH(QStringList, batchOptions);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("window") && QDir(dir.path()).mkpath("batch"));
    const QString input = dir.filePath("window/xeno.txt");
    const QString batchInput = dir.filePath("batch/xeno.txt");
    WriteFile(input, SampleFor(program));
    WriteFile(batchInput, SampleFor(program));
    const QByteArray expected = BatchReport(program, batchInput, batchOptions);
    QVERIFY(!expected.isEmpty());

    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.dialogs.WillChoose(input);
    QTest::mouseClick(w.part("Run"), Qt::LeftButton);
    const QByteArray before = ReadFile(w.form.reportFileName());
    QVERIFY(!before.isEmpty());
    QVERIFY(before != expected);

    const DialogOutcome outcome = EnterUncertainties(w, {withPt, sigmaT, sigmaP, draws, seed});
    QVERIFY2(outcome.closedByOk, qPrintable(outcome.message));
    // What the state holds is what the batch program parses from its options.
    UncertaintySettings want;
    want.withPt = withPt;
    for (int i = 0; i < batchOptions.size(); ++i) {
      const std::string value = i + 1 < batchOptions.size() ? batchOptions[i + 1].toStdString() : "";
      if (batchOptions[i] == "--sigma-t") QVERIFY(ormic::ParseSigma(value, want.sigmaT, nullptr));
      if (batchOptions[i] == "--sigma-p") QVERIFY(ormic::ParseSigma(value, want.sigmaP, nullptr));
      if (batchOptions[i] == "--monte-carlo") QVERIFY(ormic::ParseDraws(value, want.monteCarlo, nullptr));
      if (batchOptions[i] == "--seed") QVERIFY(ormic::ParseSeed(value, want.seed, nullptr));
    }
    w.form.findChild<QAction*>(QStringLiteral("ResetStoredAnalyses"))->trigger();
    const UncertaintySettings& got = w.form.state().uncertainty;
    QCOMPARE(got.withPt, want.withPt);
    QVERIFY(SameSigma(got.sigmaT, want.sigmaT));
    QVERIFY(SameSigma(got.sigmaP, want.sigmaP));
    QCOMPARE(got.monteCarlo, want.monteCarlo);
    QCOMPARE(got.seed, want.seed);

    w.dialogs.WillChoose(input);
    QTest::mouseClick(w.part("Run"), Qt::LeftButton);
    QCOMPARE(w.dialogs.errors, QStringList());
    QCOMPARE(ReadFile(w.form.reportFileName()), expected);

    // The Results tab shows the uncertainty with P and T, and the
    // Monte-Carlo range when the run drew.
    QStringList headings;
    const ormic::ScreenResultsModel* model = w.form.resultsPage()->model();
    for (int c = 0; c < model->columnCount(); ++c) {
      headings << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QVERIFY(headings.contains("ΔFMQ mean ± 1σ with P, T"));
    QCOMPARE(headings.contains("ΔFMQ Monte-Carlo 16 %"), !draws.isEmpty() && draws != "0");
    const int at = static_cast<int>(headings.indexOf("ΔFMQ mean ± 1σ with P, T"));
    QVERIFY(!model->data(model->index(0, at), Qt::DisplayRole).toString().isEmpty());

    // The dialog opens again with what was typed.
    ormic::test::OnNextModalDialog([&](QWidget* dialog) {
      QCOMPARE(Part<QCheckBox>(dialog, "UncertaintyWithPt")->isChecked(), withPt);
      QCOMPARE(Part<QLineEdit>(dialog, "SigmaT")->text(), sigmaT.trimmed());
      QCOMPARE(Part<QLineEdit>(dialog, "MonteCarloSeed")->text(),
               QString::number(want.seed));
      Button(dialog, QDialogButtonBox::Cancel)->click();
    });
    w.form.findChild<QAction*>(QStringLiteral("Uncertainties"))->trigger();
  }

  // An entry the core refuses: the dialog stays open with the core's
  // message, and the next run keeps the settings it had.
  void refusedEntryKeepsTheDialogOpen_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative sigma T") << "SigmaT" << "-5";
    QTest::newRow("sigma P not a number") << "SigmaP" << "two";
    QTest::newRow("too many draws") << "MonteCarloDraws" << "100001";
    QTest::newRow("draws not whole") << "MonteCarloDraws" << "2.5";
    QTest::newRow("negative seed") << "MonteCarloSeed" << "-3";
  }
  void refusedEntryKeepsTheDialogOpen() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    std::string coreMessage;
    double sigma = 0;
    int draws = 0;
    std::uint64_t seed = 0;
    const std::string entry = text.toStdString();
    if (field.startsWith("Sigma")) {
      QVERIFY(!ormic::ParseSigma(entry, sigma, &coreMessage));
    } else if (field == "MonteCarloDraws") {
      QVERIFY(!ormic::ParseDraws(entry, draws, &coreMessage));
    } else {
      QVERIFY(!ormic::ParseSeed(entry, seed, &coreMessage));
    }

    ScriptedWindow w("vantor");
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    Typed typed{false, "40", "1", "10", "3"};
    if (field == "SigmaT") typed.sigmaT = text;
    if (field == "SigmaP") typed.sigmaP = text;
    if (field == "MonteCarloDraws") typed.draws = text;
    if (field == "MonteCarloSeed") typed.seed = text;
    const DialogOutcome outcome = EnterUncertainties(w, typed);
    QVERIFY(!outcome.closedByOk);
    QVERIFY2(outcome.message.contains(QString::fromStdString(coreMessage)),
             qPrintable(outcome.message));
    QVERIFY(std::isnan(w.form.state().uncertainty.sigmaT));
    QCOMPARE(w.form.state().uncertainty.monteCarlo, 0);
    QVERIFY(!w.form.uncertaintyOfNextRun().On());
  }

  // The plot's Error bars: only first order for a run without
  // uncertainties; after one with them every kind, each drawn from the
  // run's values, the bars with P and T wider than the first-order ones.
  void errorBarsFollowTheChoice() {
    QTemporaryDir dir;
    const QString input = dir.filePath("xeno.txt");
    WriteFile(input, SampleFor("vantor"));
    ScriptedWindow w("vantor");
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.dialogs.WillChoose(input);
    QTest::mouseClick(w.part("Run"), Qt::LeftButton);
    QTest::mouseClick(w.part("Plot"), Qt::LeftButton);
    ormic::PlotWindow* window = w.form.plotWindow();
    QVERIFY(window != nullptr);
    auto* box = window->findChild<QComboBox*>(QStringLiteral("ErrorBars"));
    QVERIFY(box != nullptr);
    QCOMPARE(box->count(), ormic::kErrorBarChoices);
    auto* items = qobject_cast<QStandardItemModel*>(box->model());
    const auto enabled = [items](ErrorBars bars) {
      return items->item(static_cast<int>(bars))->isEnabled();
    };
    QVERIFY(enabled(ErrorBars::kFirstOrder));
    QVERIFY(!enabled(ErrorBars::kWithPt));
    QVERIFY(!enabled(ErrorBars::kMonteCarlo));

    QVERIFY(EnterUncertainties(w, {false, "60", "3", "400", "1"}).closedByOk);
    w.dialogs.WillChoose(input);
    QTest::mouseClick(w.part("Run"), Qt::LeftButton);
    QVERIFY(window->isVisible());  // the open plot follows the run
    const ormic::PlotSample s = w.form.lastPlot()->samples.at(0);
    double widths[ormic::kErrorBarChoices] = {};
    for (int i = 0; i < ormic::kErrorBarChoices; ++i) {
      const auto bars = static_cast<ErrorBars>(i);
      const std::string_view label = ormic::ErrorBarsLabel(bars);
      QCOMPARE(box->itemText(i), QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
      QVERIFY(enabled(bars));
      box->setCurrentIndex(i);
      ormic::DeltaFmqChart* chart = window->chart();
      QCOMPARE(chart->errorBarKind(), bars);
      double low = 0;
      double high = 0;
      QVERIFY(s.ErrorBar(bars, low, high));
      QCOMPARE(chart->errorBars()->bars().size(), 1);
      QCOMPARE(chart->errorBars()->bars().front().low, low);
      QCOMPARE(chart->errorBars()->bars().front().high, high);
      // The bar is drawn over that range of the axis: its line's length.
      const QLineF drawn = chart->errorBars()->drawnLines().front();
      const QPointF a = chart->mapToPosition(QPointF(s.pressure, low), chart->mainSeries());
      const QPointF b = chart->mapToPosition(QPointF(s.pressure, high), chart->mainSeries());
      QCOMPARE(drawn.length(), QLineF(a, b).length());
      widths[i] = high - low;
    }
    QVERIFY(widths[static_cast<int>(ErrorBars::kWithPt)] >
            widths[static_cast<int>(ErrorBars::kFirstOrder)]);
    QVERIFY(widths[static_cast<int>(ErrorBars::kMonteCarlo)] !=
            widths[static_cast<int>(ErrorBars::kWithPt)]);

    // A run without them again: the choice falls back to first order.
    QVERIFY(EnterUncertainties(w, {false, "", "", "", "1"}).closedByOk);
    w.dialogs.WillChoose(input);
    QTest::mouseClick(w.part("Run"), Qt::LeftButton);
    QVERIFY(!enabled(ErrorBars::kMonteCarlo));
    QCOMPARE(box->currentIndex(), static_cast<int>(ErrorBars::kFirstOrder));
    QCOMPARE(window->chart()->errorBarKind(), ErrorBars::kFirstOrder);
    QCOMPARE(window->chart()->errorBars()->bars().front().high, s.deltaFmq + s.sigma);
  }
};

ORMIC_WINDOW_TEST_MAIN(WindowUncertaintyTest)
#include "window_uncertainty_test.moc"
