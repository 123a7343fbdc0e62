// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/main_window.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <QAction>
#include <QActionGroup>
#include <QByteArray>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QColor>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRect>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedLayout>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTextOption>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "assemblages/assemblages.h"
#include "report/run_warnings.h"
#include "oxybar/pt.h"
#include "run/run_error.h"
#include "shell/plot_window.h"
#include "shell/report_view.h"
#include "shell/results_page.h"

namespace ormic {

namespace {

struct Rect {
  int left, top, width, height;
  QRect ToQRect() const { return QRect(left, top, width, height); }
};

// What differs between the programs' windows.
struct ProgramLayout {
  std::string_view program;
  const char* caption;  // window caption before the first run
  Rect form;
  const char* title;  // Label1
  Rect titleRect;
  const char* titleFace;
  bool titleItalic;
  const char* subtitle;  // Label2
  const char* methodBoxName;
  const char* methodBoxCaption;
  Rect methodBoxRect;
  Rect plotRect;  // in the free space right of the check box
};

constexpr ProgramLayout kLayouts[] = {
    {"vantor",
    "garnet fO2",
    {420, 241, 798, 407},
    "vantor",
    {320, 4, 72, 33},
    "FreeSans",
    false,
    "log(fO2) for gt-ol-opx  Quillan 2016",
    "OldMethod",
    "Use 1995 G&W method",
    {528, 14, 157, 23},
    {715, 8, 75, 25}},
    {"brenmar",
    "Spinel fO2",
    {271, 197, 807, 407},
    "Brenmar",
    {304, 4, 80, 33},
    "Sans",
    true,
    "log(fO2) for sp-ol-opx  Quillan 2016",
    "CheckBoxOld",
    "Use old B&W method",
    {504, 15, 145, 23},
    {724, 8, 75, 25}},
};

// The window of an assemblage that has no layout of its own is vantor's.
const ProgramLayout& LayoutOf(const Assemblage& program) {
  for (const ProgramLayout& layout : kLayouts) {
    if (layout.program == program.name) return layout;
  }
  return kLayouts[0];
}

// The same in both windows. The bevel spans the width at the top; the tabs
// of the memo and the results fill the rest of the window below it.
constexpr int kBevelHeight = 49;
constexpr Rect kLabel2Rect{240, 32, 224, 14};
constexpr Rect kRunRect{8, 8, 75, 25};
constexpr Rect kExitRect{88, 8, 75, 25};
constexpr int kTitlePixels = 21;
constexpr int kSubtitlePixels = 12;
constexpr int kMemoPixels = 13;
const char* const kSubtitleFace = "Trebuchet MS";
const char* const kMemoFace = "FreeMono";
const char* const kCaptionPrefix = "Ormic 2 - ";

// The layout was drawn for faces with the widths of Helvetica. Where the
// named face is missing (or is only an alias, like "Sans"), FreeSans, which
// has those widths, stands in before the system's generic match, so that the
// captions fit their fixed boxes.
const char* const kStandInFace = "FreeSans";
constexpr int kDefaultPixels = 12;  // buttons and check box

QFont SansFont(const char* face, int pixels, bool italic) {
  QFont font;
  font.setFamilies({QString::fromLatin1(face), QString::fromLatin1(kStandInFace)});
  font.setStyleHint(QFont::SansSerif);
  font.setFixedPitch(false);
  font.setPixelSize(pixels);
  font.setItalic(italic);
  return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, const Rect& rect,
                  const QFont& font) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);  // keeps the two blanks of Label2
  label->setText(QString::fromLatin1(text));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(false);
  label->setFont(font);
  label->setGeometry(rect.ToQRect());
  return label;
}

// A caption for a button or check box: "&" is shown, not taken as a mnemonic.
// Text the calculation core words (UTF-8).
QString FromCore(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ShownAsIs(const char* caption) {
  return QString::fromLatin1(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// "Ormic 2 - " and the report's name; a "[*]" in the name is shown as it is
// rather than taken for the window-modified mark.
QString CaptionFor(const std::string& reportPath) {
  QString name = PathText(std::string(FileNamePart(reportPath)));
  name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return QString::fromLatin1(kCaptionPrefix) + name;
}

QString RunErrorText(const RunError& e, const QString& reportPath) {
  const std::string_view what = RunErrorHeadline(e.kind());
  QString text = QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size()));
  text += QStringLiteral("\n\nFile: ") + PathText(e.path());
  if (e.line() > 0) text += QStringLiteral("\nLine: ") + QString::number(e.line());
  text += QStringLiteral("\nCause: ") + QString::fromLocal8Bit(e.cause());
  if (LeavesPartialReport(e.kind())) {
    text += QStringLiteral("\n\nThe run was abandoned; the incomplete report is left in\n") +
            reportPath;
  }
  return text;
}

QString Grouped(std::int64_t n) { return QLocale(QLocale::English).toString(n); }

// The report of a successful run as the window shows it: read on the
// worker's thread, into text for the memo or into an index for the view.
void LoadReport(RunJob& job, qint64 largeReportBytes);

}  // namespace

// What a run's worker and the window share. While the run goes the window
// reads only the counters and sets `cancel`; everything else belongs to the
// worker until it has finished.
// The progress of a run for the window's thread, and the window's Cancel.
struct RunCounters final : SampleObserver {
  bool OnSampleDone(const RunProgress& progress) override {
    samples.store(progress.samples, std::memory_order_relaxed);
    bytesRead.store(progress.bytesRead, std::memory_order_relaxed);
    fileBytes.store(progress.fileBytes, std::memory_order_relaxed);
    return !cancel.load(std::memory_order_relaxed);
  }

  std::atomic<std::int64_t> samples{0};
  std::atomic<std::uint64_t> bytesRead{0};
  std::atomic<std::uint64_t> fileBytes{0};
  std::atomic<bool> cancel{false};
};

struct RunJob {
  RunJob(const Assemblage& program, bool oldMethod) : plot(program, oldMethod), screen(program, oldMethod) {
    observers.Add(&plot);
    observers.Add(&screen);
    observers.Add(&counters);
    observers.Add(&warnings);
  }

  PlotCollector plot;
  ScreenResultsCollector screen;
  RunCounters counters;
  RunWarnings warnings;
  ObserverList observers;
  std::string reportPath;
  std::optional<RunError> runError;
  std::optional<std::string> otherError;  // anything else that ended the run
  // The report: text for the memo, or the index of a large one for the view;
  // readError when it could not be read back.
  QString text;
  std::optional<ReportIndex> index;
  std::optional<QString> readError;
};

namespace {

void LoadReport(RunJob& job, qint64 largeReportBytes) {
  QFile file(PathText(job.reportPath));
  if (!file.open(QIODevice::ReadOnly)) {
    job.readError = file.errorString();
    return;
  }
  if (file.size() >= largeReportBytes) {
    file.close();
    std::string error;
    job.index = IndexReportFile(job.reportPath, &error);
    if (!job.index) job.readError = QString::fromLocal8Bit(error);
    return;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    job.readError = file.errorString();
    return;
  }
  // Sample names are copied into the report byte for byte; a file that is
  // not UTF-8 is shown as Latin-1.
  QStringDecoder utf8(QStringDecoder::Utf8);
  job.text = utf8.decode(bytes);
  if (utf8.hasError()) job.text = QString::fromLatin1(bytes);
}

// A dropped file is copied from, never moved away from its folder.
bool AcceptAsCopy(QDropEvent* event) {
  if (event->possibleActions() & Qt::CopyAction) {
    event->setDropAction(Qt::CopyAction);
  } else if (event->possibleActions() & Qt::LinkAction) {
    event->setDropAction(Qt::LinkAction);
  } else {
    return false;
  }
  event->accept();
  return true;
}

// The sample file a drag carries: exactly one local file that is not a
// folder, with its absolute path; nothing otherwise.
std::optional<QString> DraggedSampleFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QFileInfo info(urls.front().toLocalFile());
  if (!info.exists() || info.isDir()) return std::nullopt;
  return info.absoluteFilePath();
}

bool IsDragEvent(const QEvent* event) {
  return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop;
}

}  // namespace

MainWindow::MainWindow(const Assemblage& program, RunDialogs* dialogs, QWidget* parent)
    : QWidget(parent),
      program_(&program),
      state_(std::make_unique<CalcState>(program)),
      dialogs_(dialogs) {
  if (dialogs_ == nullptr) {
    ownDialogs_ = std::make_unique<QtRunDialogs>(
        this, QString::fromLatin1(LayoutOf(program).caption));
    dialogs_ = ownDialogs_.get();
  }
  BuildLayout();

  connect(runButton_, &QPushButton::clicked, this, &MainWindow::RunClicked);
  connect(closeButton_, &QPushButton::clicked, this, &MainWindow::CloseClicked);
  connect(plotButton_, &QPushButton::clicked, this, &MainWindow::PlotClicked);
  connect(oldMethodBox_, &QCheckBox::toggled, this, &MainWindow::OldMethodToggled);

  // Keyboard habits; they add nothing to the layout.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_O),
                                   QKeySequence(Qt::CTRL | Qt::Key_R)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &MainWindow::RunClicked);
  }
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
          &MainWindow::CloseClicked);
  // The report and the results tabs, from anywhere in the window.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                   QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this,
            [this] { tabs_->setCurrentIndex(1 - tabs_->currentIndex()); });
  }

  // Sample files may be dropped anywhere on the window, the memo included;
  // the memo keeps taking dropped text.
  setAcceptDrops(true);
  reportText_->viewport()->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildLayout() {
  const ProgramLayout& layout = LayoutOf(*program_);
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(layout.caption));
  setGeometry(layout.form.ToQRect());
  setFont(SansFont(kStandInFace, kDefaultPixels, false));

  // Created first, so that it lies below the labels, buttons and check box.
  bevel_ = new QFrame(this);
  bevel_->setObjectName(QStringLiteral("Bevel1"));
  bevel_->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel_->setLineWidth(1);

  title_ = MakeLabel(this, "Label1", layout.title, layout.titleRect,
                      SansFont(layout.titleFace, kTitlePixels, layout.titleItalic));
  QPalette maroon = title_->palette();
  maroon.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
  title_->setPalette(maroon);
  subtitle_ = MakeLabel(this, "Label2", layout.subtitle, kLabel2Rect,
                      SansFont(kSubtitleFace, kSubtitlePixels, false));

  runButton_ = new QPushButton(QStringLiteral("Run"), this);
  runButton_->setObjectName(QStringLiteral("Run"));
  runButton_->setGeometry(kRunRect.ToQRect());

  closeButton_ = new QPushButton(QStringLiteral("Close"), this);
  closeButton_->setObjectName(QStringLiteral("Exit"));
  closeButton_->setGeometry(kExitRect.ToQRect());

  // The memo on the first tab (with the view of a large report in its place
  // when there is one), the results on the second.
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("ReportTabs"));
  tabs_->setDocumentMode(true);
  // Tab walks the window's controls as before; Ctrl+Tab switches the tabs.
  tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
  auto* reportPage = new QWidget(tabs_);
  reportPage->setObjectName(QStringLiteral("ReportPage"));
  reportStack_ = new QStackedLayout(reportPage);
  reportStack_->setContentsMargins(0, 0, 0, 0);
  reportText_ = new QPlainTextEdit(reportPage);
  reportText_->setObjectName(QStringLiteral("Memo1"));
  QFont mono{QString::fromLatin1(kMemoFace)};
  mono.setStyleHint(QFont::Monospace);
  mono.setFixedPitch(true);
  mono.setPixelSize(kMemoPixels);
  reportText_->setFont(mono);
  reportText_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  reportText_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  reportText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  reportText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  reportText_->setTabChangesFocus(true);  // Tab moves on to the check box
  reportStack_->addWidget(reportText_);
  tabs_->addTab(reportPage, QStringLiteral("Report"));
  resultsPage_ = new ResultsPage(tabs_);
  tabs_->addTab(resultsPage_, QStringLiteral("Results"));

  // The Session menu beside the tabs, and its shortcut anywhere in the window.
  resetAction_ = new QAction(QStringLiteral("Reset stored analyses"), this);
  resetAction_->setObjectName(QStringLiteral("ResetStoredAnalyses"));
  resetAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  resetAction_->setShortcutContext(Qt::WindowShortcut);
  resetAction_->setToolTip(QStringLiteral(
      "Forgets the analyses stored by earlier runs, as a new window would:\n"
      "a sample that lacks a phase then takes it from this run only."));
  resetAction_->setEnabled(false);
  addAction(resetAction_);
  connect(resetAction_, &QAction::triggered, this, &MainWindow::ResetStoredAnalyses);
  auto* sessionButton = new QToolButton(tabs_);
  auto* sessionMenu = new QMenu(sessionButton);
  sessionMenu->addAction(resetAction_);
  BuildPtMenu(sessionMenu);
  uncertaintyAction_ = sessionMenu->addAction(QStringLiteral("Uncertainties…"));
  uncertaintyAction_->setObjectName(QStringLiteral("Uncertainties"));
  uncertaintyAction_->setToolTip(QStringLiteral(
      "The uncertainties of P and T in the results and the Monte-Carlo check of the next run."));
  connect(uncertaintyAction_, &QAction::triggered, this, &MainWindow::EditUncertainties);
  sessionMenu->setToolTipsVisible(true);
  sessionButton->setObjectName(QStringLiteral("Session"));
  sessionButton->setText(QStringLiteral("Session"));
  sessionButton->setMenu(sessionMenu);
  sessionButton->setPopupMode(QToolButton::InstantPopup);
  sessionButton->setAutoRaise(true);
  sessionButton->setFocusPolicy(Qt::NoFocus);
  tabs_->setCornerWidget(sessionButton, Qt::TopRightCorner);

  oldMethodBox_ = new QCheckBox(ShownAsIs(layout.methodBoxCaption), this);
  oldMethodBox_->setObjectName(QString::fromLatin1(layout.methodBoxName));
  oldMethodBox_->setGeometry(layout.methodBoxRect.ToQRect());
  oldMethodBox_->setChecked(false);

  // Added to the layout: it opens the chart of the last run, so it waits
  // for the first successful one.
  plotButton_ = new QPushButton(QStringLiteral("Plot"), this);
  plotButton_->setObjectName(QStringLiteral("Plot"));
  plotButton_->setGeometry(layout.plotRect.ToQRect());
  plotButton_->setEnabled(false);
  plotButton_->setToolTip(QStringLiteral(
      "Plots ΔFMQ against pressure or temperature for the samples of the last run.\n"
      "Available after a successful run."));

  PlaceBevelAndReport();

  setTabOrder(runButton_, closeButton_);
  setTabOrder(closeButton_, reportText_);
  setTabOrder(reportText_, oldMethodBox_);
  setTabOrder(oldMethodBox_, plotButton_);
  runButton_->setFocus();
}

void MainWindow::PlaceBevelAndReport() {
  bevel_->setGeometry(0, 0, width(), kBevelHeight);
  tabs_->setGeometry(0, kBevelHeight, width(), std::max(0, height() - kBevelHeight));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceBevelAndReport();
}

void MainWindow::RunClicked() {
  if (running()) return;  // Ctrl+R while a run goes
  // The dialog starts in the program's folder on every run, not in the folder
  // of the previous sample file.
  const std::optional<QString> chosen =
      dialogs_->ChooseSampleFile(QCoreApplication::applicationDirPath());
  if (!chosen || chosen->isEmpty()) return;
  RunFile(*chosen);
}

void MainWindow::RunFile(const QString& path) {
  if (running()) return;
  inputFileName_ = path;
  const std::string input = QFile::encodeName(path).toStdString();
  reportFileName_ = PathText(ReportPathFor(input));

  RunJob job(*program_, state_->useOldMethod);
  job_ = &job;
  SetRunning(true);

  // The worker has the state to itself until it has finished; the window
  // goes on with its events in the loop below.
  CalcState* state = state_.get();
  const qint64 largeReportBytes = largeReportBytes_;
  std::unique_ptr<QThread> worker(QThread::create([&job, state, input, largeReportBytes] {
    try {
      job.reportPath =
          RunSampleFile(*state, input, job.observers.Get(), TableOptions(), Assemblages());
    } catch (const RunError& e) {
      job.runError = e;
      return;
    } catch (const std::exception& e) {
      job.otherError = e.what();
      return;
    }
    LoadReport(job, largeReportBytes);
  }));
  worker->setObjectName(QStringLiteral("RunWorker"));
  QEventLoop loop;
  connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  QTimer ticker;
  ticker.setInterval(100);
  connect(&ticker, &QTimer::timeout, this, [this, &clock] {
    if (progress_ == nullptr && clock.elapsed() < progressDelayMs_) return;
    UpdateProgress();
  });
  worker->start();
  ticker.start();
  if (progressDelayMs_ <= 0) UpdateProgress();
  loop.exec();
  // The loop also ends when the application quits; the run then stops at
  // the next sample.
  if (!worker->isFinished()) job.counters.cancel = true;
  worker->wait();
  ticker.stop();

  delete progress_;
  progress_ = nullptr;
  job_ = nullptr;
  SetRunning(false);
  if (closeAfterRun_) {
    // The user closed the window during the run and chose to cancel it.
    closeAfterRun_ = false;
    close();
    return;
  }

  // Whatever the run's end, the samples it computed are stored.
  sessionSamples_ += job.counters.samples.load(std::memory_order_relaxed);
  resultsPage_->ShowSession(sessionSamples_);
  resetAction_->setEnabled(sessionSamples_ > 0);

  if (job.runError) {
    dialogs_->ShowError(RunErrorText(*job.runError, reportFileName_));
    return;
  }
  if (job.otherError) {
    dialogs_->ShowError(QStringLiteral("The run was abandoned.\n\nFile: ") + path +
                        QStringLiteral("\nCause: ") + QString::fromLocal8Bit(*job.otherError));
    return;
  }
  if (job.readError) {
    dialogs_->ShowError(QStringLiteral("The report file cannot be read.\n\nFile: ") +
                        PathText(job.reportPath) + QStringLiteral("\nCause: ") + *job.readError);
    return;
  }
  ShowReport(job);
  setWindowTitle(CaptionFor(job.reportPath));
  ScreenResults results = job.screen.Take();
  tabs_->setTabText(1, QStringLiteral("Results (%1)").arg(Grouped(static_cast<std::int64_t>(results.reported))));
  resultsPage_->ShowResults(std::move(results));

  lastPlot_ = job.plot.TakeData();
  plotButton_->setEnabled(true);
  plotButton_->setToolTip(QStringLiteral("Plots ΔFMQ against pressure or temperature for the samples of ") +
                    PathText(std::string(FileNamePart(job.reportPath))) + QStringLiteral("."));
  if (plotWindow_ != nullptr && plotWindow_->isVisible()) plotWindow_->ShowPlot(*lastPlot_);
  ShowRunWarnings(job.warnings.texts(), path);
}

void MainWindow::ShowRunWarnings(const std::vector<std::string>& texts, const QString& path) {
  if (texts.empty()) return;
  QString text = QString::fromStdString(RunWarningsHeadline(texts.size())) +
                 QStringLiteral("\n\nFile: ") + path;
  // The texts name sample lines and table cells as they are written.
  for (const std::string& w : texts) text += QStringLiteral("\n\n") + QString::fromLocal8Bit(w);
  dialogs_->ShowWarnings(text);
}

void MainWindow::ShowReport(RunJob& job) {
  if (job.index) {
    if (reportView_ == nullptr) {
      reportView_ = new ReportFileView(this);
      reportView_->setObjectName(QStringLiteral("ReportView"));
      reportView_->setFont(reportText_->font());
      reportView_->setAcceptDrops(false);  // dropped files go to the window
      reportStack_->addWidget(reportView_);
      setTabOrder(reportText_, reportView_);
      setTabOrder(reportView_, oldMethodBox_);
    }
    reportText_->clear();
    reportView_->ShowFile(PathText(job.reportPath), std::move(*job.index));
    reportStack_->setCurrentWidget(reportView_);
    return;
  }
  reportText_->setPlainText(job.text);
  reportStack_->setCurrentWidget(reportText_);
  if (reportView_ != nullptr) reportView_->Clear();
}

void MainWindow::SetRunning(bool running) {
  runButton_->setEnabled(!running);
  oldMethodBox_->setEnabled(!running);
  if (ptMenu_ != nullptr) ptMenu_->setEnabled(!running);
  if (uncertaintyAction_ != nullptr) uncertaintyAction_->setEnabled(!running);
  plotButton_->setEnabled(!running && lastPlot_.has_value());
  resetAction_->setEnabled(!running && sessionSamples_ > 0);
  if (running) {
    setCursor(Qt::BusyCursor);
  } else {
    unsetCursor();
    SetMethodFromCheckBox();
    SetPtFromMenu();
    SetUncertaintyOfNextRun();
  }
}

void MainWindow::UpdateProgress() {
  if (job_ == nullptr) return;
  if (progress_ == nullptr) {
    progress_ = new QProgressDialog(this);
    progress_->setObjectName(QStringLiteral("RunProgress"));
    progress_->setWindowTitle(QStringLiteral("Run - ") + QFileInfo(inputFileName_).fileName());
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(0);
    progress_->setRange(0, 1000);
    progress_->setCancelButtonText(QStringLiteral("Cancel"));
    connect(progress_, &QProgressDialog::canceled, this, &MainWindow::CancelRun);
    progress_->show();
  }
  if (job_->counters.cancel) return;
  const std::int64_t samples = job_->counters.samples.load(std::memory_order_relaxed);
  const std::uint64_t read = job_->counters.bytesRead.load(std::memory_order_relaxed);
  const std::uint64_t size = job_->counters.fileBytes.load(std::memory_order_relaxed);
  const int perMille = size > 0 ? static_cast<int>(std::min<std::uint64_t>(read, size) * 1000 / size)
                                : 0;
  progress_->setLabelText(QStringLiteral("Computing %1\n%2 samples done, %3% of the file read")
                              .arg(QFileInfo(inputFileName_).fileName(), Grouped(samples))
                              .arg(perMille / 10));
  progress_->setValue(perMille);
}

void MainWindow::CancelRun() {
  if (job_ == nullptr) return;
  job_->counters.cancel = true;
  if (progress_ != nullptr) progress_->setLabelText(QStringLiteral("Cancelling the run..."));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!running()) {
    QWidget::closeEvent(event);
    return;
  }
  // The window goes once the worker has stopped, if the user wants it.
  event->ignore();
  if (closeAfterRun_) return;
  if (dialogs_->ConfirmCancelRun() && running()) {
    closeAfterRun_ = true;
    CancelRun();
  }
}

void MainWindow::PlotClicked() {
  if (!lastPlot_) return;
  if (plotWindow_ == nullptr) plotWindow_ = new PlotWindow(this);
  plotWindow_->ShowPlot(*lastPlot_);
  plotWindow_->show();
  plotWindow_->raise();
  plotWindow_->activateWindow();
}

void MainWindow::CloseClicked() { close(); }

void MainWindow::ResetStoredAnalyses() {
  if (running()) return;
  state_ = std::make_unique<CalcState>(*program_);
  SetMethodFromCheckBox();
  SetPtFromMenu();
  SetUncertaintyOfNextRun();
  sessionSamples_ = 0;
  resultsPage_->ShowSession(0);
  resetAction_->setEnabled(false);
}

void MainWindow::OldMethodToggled() { SetMethodFromCheckBox(); }

void MainWindow::EditUncertainties() {
  if (running()) return;
  UncertaintyDialog dialog(uncertaintyOfNextRun_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  uncertaintyOfNextRun_ = dialog.settings();
  SetUncertaintyOfNextRun();
}

void MainWindow::SetUncertaintyOfNextRun() {
  // A run sets fromTable itself, from its table.
  if (!running()) state_->uncertainty = uncertaintyOfNextRun_;
}

void MainWindow::BuildPtMenu(QMenu* menu) {
  const PtChoiceList choices = PtChoicesOf(*program_);
  if (choices.thermometers.empty()) return;
  ptMenu_ = menu->addMenu(QStringLiteral("P and T"));
  ptMenu_->setObjectName(QStringLiteral("PtMenu"));
  ptMenu_->setToolTipsVisible(true);
  auto* source = new QActionGroup(ptMenu_);
  QAction* given = ptMenu_->addAction(QStringLiteral("As given in the file"));
  given->setObjectName(QStringLiteral("PtAsGiven"));
  given->setCheckable(true);
  given->setChecked(true);
  source->addAction(given);
  ptFromAnalyses_ = ptMenu_->addAction(QStringLiteral("From the analyses"));
  ptFromAnalyses_->setObjectName(QStringLiteral("PtFromAnalyses"));
  ptFromAnalyses_->setCheckable(true);
  ptFromAnalyses_->setToolTip(FromCore(PtAdviceText(*program_)));
  source->addAction(ptFromAnalyses_);

  // One exclusive group per kind; each entry shows its reference.
  const auto group = [this](const QString& title, const std::vector<PtCalibrationEntry>& list) {
    auto* g = new QActionGroup(ptMenu_);
    ptMenu_->addSection(title);
    for (const PtCalibrationEntry& e : list) {
      QAction* action = ptMenu_->addAction(
          FromCore(e.key) + QStringLiteral("  ") + FromCore(e.name));
      action->setObjectName(QStringLiteral("Pt") + FromCore(e.key));
      action->setData(FromCore(e.key));
      action->setCheckable(true);
      action->setChecked(e.isDefault);
      QString tip = FromCore(e.reference);
      if (!e.caveat.empty()) tip += QStringLiteral("\n") + FromCore(e.caveat);
      action->setToolTip(tip);
      g->addAction(action);
    }
    return g;
  };
  ptThermometers_ = group(QStringLiteral("Thermometer"), choices.thermometers);
  if (!choices.barometers.empty()) {
    ptBarometers_ = group(QStringLiteral("Barometer"), choices.barometers);
  }
  connect(ptMenu_, &QMenu::triggered, this, [this] { SetPtFromMenu(); });
  SetPtFromMenu();
}

void MainWindow::SetPtFromMenu() {
  if (ptMenu_ == nullptr || running()) return;
  const bool on = ptFromAnalyses_->isChecked();
  for (QActionGroup* g : {ptThermometers_, ptBarometers_}) {
    if (g != nullptr) g->setEnabled(on);
  }
  const auto checked = [](QActionGroup* g) {
    return g != nullptr && g->checkedAction() != nullptr
               ? g->checkedAction()->data().toString().toStdString()
               : std::string();
  };
  state_->pt.on = on;
  state_->pt.pairing = PtPairingOf(*program_, checked(ptThermometers_), checked(ptBarometers_));
}

void MainWindow::SetMethodFromCheckBox() {
  // During a run the state is the worker's; the box is read again at its end.
  if (!running()) state_->useOldMethod = oldMethodBox_->isChecked();
}

bool MainWindow::TakeFileDrag(QEvent* event) {
  auto* drop = static_cast<QDropEvent*>(event);
  if (running()) return false;
  const std::optional<QString> file = DraggedSampleFile(drop->mimeData());
  if (!file || !AcceptAsCopy(drop)) return false;
  if (event->type() == QEvent::Drop) {
    // Run once the drop has been answered, so that the drag source is not
    // kept waiting through the run or its error dialog.
    QMetaObject::invokeMethod(
        this, [this, path = *file] { RunFile(path); }, Qt::QueuedConnection);
  }
  return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!TakeFileDrag(event)) event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakeFileDrag(event)) event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!TakeFileDrag(event)) event->ignore();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == reportText_->viewport() && IsDragEvent(event) && TakeFileDrag(event)) return true;
  return QWidget::eventFilter(watched, event);
}

}  // namespace ormic
