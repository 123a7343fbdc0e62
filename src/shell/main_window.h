// SPDX-License-Identifier: GPL-3.0-or-later
// The main window of both programs: a bevel with the program's title, the
// Run and Close buttons, the method check box and the Plot button, and below
// it two tabs: the memo that shows the report of the last run, and its
// results as a table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "state/calc_state.h"
#include "report/plot_data.h"
#include "command/run_command.h"
#include "shell/run_dialogs.h"

class QAction;
class QActionGroup;
class QMenu;
class QCheckBox;
class QCloseEvent;
class QEvent;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QStackedLayout;
class QTabWidget;

namespace ormic {

class PlotWindow;
class ReportFileView;
class ResultsPage;
struct RunJob;

// The main window (object name Form1, as its parts keep theirs: Run, Exit,
// Memo1, ...). Keyboard: Ctrl+O and Ctrl+R run, Ctrl+Q closes, Ctrl+Tab
// switches between the report and the results, Ctrl+N resets the stored
// analyses (also in the Session menu beside the tabs); a sample file dropped
// on the window is run as if it had been chosen in the open dialog.
//
// A run computes in a worker thread while the window goes on repainting and
// answering; Run, the check box and Plot are disabled meanwhile, and a run
// that lasts more than a second shows a progress dialog with Cancel. The
// calculation state belongs to the window but only the worker touches it
// while a run is going.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Without `dialogs` the window uses the real open dialog and error box;
  // otherwise `dialogs` must outlive the window.
  explicit MainWindow(const Assemblage& program, RunDialogs* dialogs = nullptr,
                  QWidget* parent = nullptr);
  ~MainWindow() override;

  const CalcState& state() const { return *state_; }
  // Full paths of the last run's sample file and report.
  const QString& inputFileName() const { return inputFileName_; }
  const QString& reportFileName() const { return reportFileName_; }
  // The plot of the last successful run; nothing before the first one.
  const std::optional<PlotData>& lastPlot() const { return lastPlot_; }
  // The window of the Plot button; null until the button was first clicked.
  PlotWindow* plotWindow() const { return plotWindow_; }

  // The Run command from a chosen file on: runs it, shows the report and
  // names it in the caption, or shows the failure and changes nothing.
  // Returns when the run has ended; the window's events are handled
  // meanwhile.
  void RunFile(const QString& path);
  bool running() const { return job_ != nullptr; }

  // Reports of at least this many bytes are shown by the report view, which
  // reads the file as it is scrolled, instead of being loaded into the memo.
  void setLargeReportBytes(qint64 bytes) { largeReportBytes_ = bytes; }
  // How long a run goes before the progress dialog shows.
  void setProgressDelayMs(int ms) { progressDelayMs_ = ms; }
  // The view of a large report; null until the first one.
  ReportFileView* reportView() const { return reportView_; }
  // The progress dialog of the run going on; null between runs.
  QProgressDialog* progressDialog() const { return progress_; }
  // The Results tab.
  ResultsPage* resultsPage() const { return resultsPage_; }
  // Samples computed since the window opened or was reset, reported or not.
  std::int64_t sessionSamples() const { return sessionSamples_; }
  // What Session > Uncertainties... set for the next run.
  const UncertaintySettings& uncertaintyOfNextRun() const { return uncertaintyOfNextRun_; }

 public slots:
  void RunClicked();
  void CloseClicked();
  void OldMethodToggled();    // the check box
  void PlotClicked();          // opens the plot of the last run
  // Forgets the analyses stored by earlier runs, as a new window would have
  // none: the next run starts from a new calculation state.
  void ResetStoredAnalyses();
  // Session > Uncertainties...: the dialog, whose settings the next run takes.
  void EditUncertainties();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void PlaceBevelAndReport();
  void SetMethodFromCheckBox();
  // The Session menu's P and T: as given, or from the analyses with a pairing.
  void BuildPtMenu(QMenu* menu);
  void SetPtFromMenu();
  // Hands the uncertainty settings of the next run to the state.
  void SetUncertaintyOfNextRun();
  // Takes a drag that carries a sample file; false leaves it to others.
  bool TakeFileDrag(QEvent* event);
  void SetRunning(bool running);
  void UpdateProgress();
  void CancelRun();
  // Shows the report of a successful run in the memo or the report view.
  void ShowReport(RunJob& job);
  // Shows the warnings of a successful run, when it has any, in the warning
  // box.
  void ShowRunWarnings(const std::vector<std::string>& texts, const QString& path);

  const Assemblage* program_;
  std::unique_ptr<CalcState> state_;
  std::unique_ptr<RunDialogs> ownDialogs_;
  RunDialogs* dialogs_;
  QString inputFileName_;
  QString reportFileName_;
  std::optional<PlotData> lastPlot_;
  PlotWindow* plotWindow_ = nullptr;
  RunJob* job_ = nullptr;  // the run going on
  QProgressDialog* progress_ = nullptr;
  bool closeAfterRun_ = false;
  qint64 largeReportBytes_ = 4 << 20;
  int progressDelayMs_ = 1000;

  QFrame* bevel_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QPushButton* runButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPlainTextEdit* reportText_ = nullptr;
  QCheckBox* oldMethodBox_ = nullptr;
  QPushButton* plotButton_ = nullptr;
  ReportFileView* reportView_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QStackedLayout* reportStack_ = nullptr;  // the memo or the view of a large report
  ResultsPage* resultsPage_ = nullptr;
  QAction* resetAction_ = nullptr;
  QMenu* ptMenu_ = nullptr;
  QAction* ptFromAnalyses_ = nullptr;
  QActionGroup* ptThermometers_ = nullptr;
  QActionGroup* ptBarometers_ = nullptr;
  QAction* uncertaintyAction_ = nullptr;
  UncertaintySettings uncertaintyOfNextRun_;
  std::int64_t sessionSamples_ = 0;
};

}  // namespace ormic
