// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/run_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace ormic {

void SetUpOpenDialog(QFileDialog& dialog, const QString& initialDir) {
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Qt's own dialog: a desktop's native one may ignore the view mode.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilters({QStringLiteral("Text Files (*.txt)"),
                         QStringLiteral("Spreadsheets (*.xlsx *.ods *.csv *.tsv)"),
                         QStringLiteral("All Files (*.*)")});
  dialog.selectNameFilter(QStringLiteral("Text Files (*.txt)"));
  dialog.setViewMode(QFileDialog::Detail);
  dialog.setSizeGripEnabled(true);
  dialog.setDirectory(initialDir);
}

QtRunDialogs::QtRunDialogs(QWidget* parent, QString errorTitle)
    : parent_(parent), errorTitle_(std::move(errorTitle)) {}

std::optional<QString> QtRunDialogs::ChooseSampleFile(const QString& initialDir) {
  QFileDialog dialog(parent_);
  SetUpOpenDialog(dialog, initialDir);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  return files.front();
}

void QtRunDialogs::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, errorTitle_, text, QMessageBox::Ok, parent_);
  // A file name is never taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void QtRunDialogs::ShowWarnings(const QString& text) {
  QMessageBox box(QMessageBox::Warning, errorTitle_, text, QMessageBox::Ok, parent_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtRunDialogs::ConfirmCancelRun() {
  QMessageBox box(QMessageBox::Question, errorTitle_,
                  QStringLiteral("A run is going on. Cancel it and close the window?"),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace ormic
