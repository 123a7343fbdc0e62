// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the Run command: the open dialog that chooses the sample
// file, the error dialog of a failed run and the warning box of a run that
// ended with warnings. The window reaches them through RunDialogs, so that a
// test can choose a file, cancel, or read the error or warning text without a
// modal dialog.
#pragma once

#include <optional>

#include <QDialog>
#include <QString>

#include "state/calc_state.h"

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QWidget;

namespace ormic {

class RunDialogs {
 public:
  virtual ~RunDialogs() = default;

  // Shows the open dialog starting in `initialDir`; the chosen file's full
  // path, or nothing when the dialog was cancelled or closed without a name.
  virtual std::optional<QString> ChooseSampleFile(const QString& initialDir) = 0;

  // Shows the error dialog of a failed run and returns when it is closed.
  virtual void ShowError(const QString& text) = 0;

  // Shows the warnings of a run that ended well (a file that seems to be
  // another program's, rows of a table not read) and returns when the box is
  // closed.
  virtual void ShowWarnings(const QString& text) = 0;

  // Asks, when the window is closed during a run, whether to cancel the run
  // (and then close); false keeps the run and the window.
  virtual bool ConfirmCancelRun() = 0;
};

// The real dialogs: OpenDialog1, a standard critical message box and a
// warning box, all modal to `parent`.
class QtRunDialogs final : public RunDialogs {
 public:
  QtRunDialogs(QWidget* parent, QString errorTitle);

  std::optional<QString> ChooseSampleFile(const QString& initialDir) override;
  void ShowError(const QString& text) override;
  void ShowWarnings(const QString& text) override;
  bool ConfirmCancelRun() override;

 private:
  QWidget* parent_;
  QString errorTitle_;
};

// Sets up OpenDialog1: "Text Files" (*.txt, selected), "Spreadsheets"
// (*.xlsx *.ods *.csv *.tsv) and "All Files" (*.*),
// an existing file only, resizable, detail view, starting in `initialDir`.
void SetUpOpenDialog(QFileDialog& dialog, const QString& initialDir);

// Session > Uncertainties...: whether the results add the uncertainties of
// P and T, the run-wide sigma T (K) and sigma P (kbar) (empty: not given),
// and the Monte-Carlo draws per sample (empty or 0: none) with their seed.
// OK with an entry the core does not take shows the core's message and
// keeps the dialog open.
class UncertaintyDialog final : public QDialog {
  Q_OBJECT

 public:
  UncertaintyDialog(const UncertaintySettings& settings, QWidget* parent = nullptr);

  // The settings as shown at first, and as typed once OK was accepted.
  const UncertaintySettings& settings() const { return settings_; }
  // The message of the last entry refused; empty when none was.
  QString message() const;

  void accept() override;

 private:
  // The settings the fields give, or false with the message and the field.
  bool Read(UncertaintySettings& out, QString& message, QLineEdit*& field) const;

  UncertaintySettings settings_;
  QCheckBox* withPt_ = nullptr;
  QLineEdit* sigmaT_ = nullptr;
  QLineEdit* sigmaP_ = nullptr;
  QLineEdit* draws_ = nullptr;
  QLineEdit* seed_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace ormic
