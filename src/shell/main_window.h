// SPDX-License-Identifier: GPL-3.0-or-later
// The main window of both programs: a bevel with the program's title, the
// Run and Close buttons, the method check box and the Plot button, and below
// it the memo that shows the report of the last run.
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

#include "state/calc_state.h"
#include "report/plot_data.h"
#include "shell/run_command.h"
#include "shell/run_dialogs.h"

class QCheckBox;
class QEvent;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ormic {

class PlotWindow;

// Form1. Keyboard: Ctrl+O and Ctrl+R run, Ctrl+Q closes; a sample file
// dropped on the window is run as if it had been chosen in the open dialog.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Without `dialogs` the window uses the real open dialog and error box;
  // otherwise `dialogs` must outlive the window.
  explicit TForm1(const ProgramInfo& program, RunDialogs* dialogs = nullptr,
                  QWidget* parent = nullptr);
  ~TForm1() override;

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
  void RunFile(const QString& path);

 public slots:
  void RunClick();
  void ExitClick();
  void OldMethodChange();    // vantor's check box
  void CheckBoxOldChange();  // brenmar's check box
  void PlotClick();          // opens the plot of the last run

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  void PlaceBevelAndMemo();
  void SetMethodFromCheckBox();
  // Takes a drag that carries a sample file; false leaves it to others.
  bool TakeFileDrag(QEvent* event);
  std::optional<QString> ReadReport(const QString& path);

  ProgramInfo program_;
  std::unique_ptr<CalcState> state_;
  std::unique_ptr<RunDialogs> ownDialogs_;
  RunDialogs* dialogs_;
  QString inputFileName_;
  QString reportFileName_;
  std::optional<PlotData> lastPlot_;
  PlotWindow* plotWindow_ = nullptr;

  QFrame* bevel1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* exit_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
  QCheckBox* oldMethod_ = nullptr;
  QPushButton* plot_ = nullptr;
};

}  // namespace ormic
