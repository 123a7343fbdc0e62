// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/run_dialogs.h"

#include <cmath>
#include <string>

#include <QCheckBox>
#include <QColor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "numeric/number_text.h"
#include "oxybar/uncertainty.h"

namespace ormic {

void SetUpOpenDialog(QFileDialog& dialog, const QString& initialDir) {
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Only a file that already exists can be chosen, so a typed name of a missing file is not
  // accepted.
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Qt's own dialog: a desktop's native one may ignore the view mode.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // The filters are set before selectNameFilter, which can only pick one of those already set; the
  // text filter is the one the dialog opens with.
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

// Returns nothing when the dialog is not accepted, when no file is selected, or when the first
// name is empty; otherwise the first selected path.
std::optional<QString> QtRunDialogs::ChooseSampleFile(const QString& initialDir) {
  QFileDialog dialog(parent_);
  SetUpOpenDialog(dialog, initialDir);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  return files.front();
}

void QtRunDialogs::ShowError(const QString& text) {
  // exec makes the box modal to the parent and returns only once it is closed.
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
  // No is the default button, so Enter keeps the run; only an explicit Yes returns true.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

namespace {

// The number as AppendShortest writes it, used to fill a sigma field from the settings.
QString ShortestText(double value) {
  std::string text;
  AppendShortest(text, value);
  return QString::fromStdString(text);
}

QLineEdit* Field(QWidget* parent, const char* name, const QString& text) {
  // The field is parented to the dialog, which deletes it, and named so it can be found by object
  // name.
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setClearButtonEnabled(true);
  return field;
}

}  // namespace

UncertaintyDialog::UncertaintyDialog(const UncertaintySettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName(QStringLiteral("UncertaintyDialog"));
  setWindowTitle(QStringLiteral("Uncertainties"));
  withPt_ = new QCheckBox(QStringLiteral("&Add the uncertainties of P and T"), this);
  withPt_->setObjectName(QStringLiteral("UncertaintyWithPt"));
  withPt_->setChecked(settings.withPt);
  // A NaN sigma (not given) is shown as an empty field, and Read turns an empty field back into
  // NaN, so an unset sigma stays unset through OK.
  sigmaT_ = Field(this, "SigmaT", std::isnan(settings.sigmaT) ? QString() : ShortestText(settings.sigmaT));
  sigmaP_ = Field(this, "SigmaP", std::isnan(settings.sigmaP) ? QString() : ShortestText(settings.sigmaP));
  // Zero or negative draws are shown empty; Read gives 0 for empty, so no check stays no check.
  draws_ = Field(this, "MonteCarloDraws",
                 settings.monteCarlo > 0 ? QString::number(settings.monteCarlo) : QString());
  seed_ = Field(this, "MonteCarloSeed", QString::number(settings.seed));
  // The seed gets no placeholder, since it always has a number.
  for (QLineEdit* field : {sigmaT_, sigmaP_, draws_}) field->setPlaceholderText(QStringLiteral("none"));
  sigmaT_->setToolTip(QStringLiteral("The 1σ of T of every sample without its own; empty: not given."));
  sigmaP_->setToolTip(QStringLiteral("The 1σ of P of every sample without its own; empty: not given."));
  draws_->setToolTip(QStringLiteral("Draws per sample of the Monte-Carlo check; empty or 0: no check."));
  seed_->setToolTip(QStringLiteral("The same seed gives the same draws on every computer."));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("σT (&K):"), sigmaT_);
  form->addRow(QStringLiteral("σP (k&bar):"), sigmaP_);
  form->addRow(QStringLiteral("Monte-Carlo &draws:"), draws_);
  form->addRow(QStringLiteral("&Seed:"), seed_);

  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("UncertaintyMessage"));
  message_->setTextFormat(Qt::PlainText);  // the entry is quoted as typed
  message_->setWordWrap(true);
  QPalette palette = message_->palette();
  // Dark red text for a refused entry; the label stays hidden until accept fails.
  palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
  message_->setPalette(palette);
  message_->hide();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("UncertaintyButtons"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(withPt_);
  layout->addLayout(form);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  setMinimumWidth(380);
}

QString UncertaintyDialog::message() const { return message_->text(); }

// Fills `out` field by field and stops at the first refused entry, so `out` may be partly written;
// accept reads into a copy and drops it on failure. Each parser writes into the shared `error`,
// and fail prefixes the field's name, as in "σT: " followed by the parser's text.
bool UncertaintyDialog::Read(UncertaintySettings& out, QString& message, QLineEdit*& field) const {
  out.withPt = withPt_->isChecked();
  std::string error;
  const auto fail = [&](QLineEdit* f, const QString& what) {
    field = f;
    message = what + QStringLiteral(": ") + QString::fromStdString(error);
    return false;
  };
  const auto sigma = [&](QLineEdit* f, double& value) {
    const std::string text = f->text().trimmed().toStdString();
    if (text.empty()) {
      value = std::nan("");
      return true;
    }
    return ParseSigma(text, value, &error);
  };
  if (!sigma(sigmaT_, out.sigmaT)) return fail(sigmaT_, QStringLiteral("σT"));
  if (!sigma(sigmaP_, out.sigmaP)) return fail(sigmaP_, QStringLiteral("σP"));
  const QString draws = draws_->text().trimmed();
  // toLongLong gives 0 both for "0" and for text it cannot read, so its ok flag tells them apart:
  // "0" or "000" means no check without calling ParseDraws, while "abc" gives 0 with the flag
  // false and goes to ParseDraws, which refuses it.
  bool zero = false;
  out.monteCarlo = 0;
  if (!draws.isEmpty() && !(draws.toLongLong(&zero) == 0 && zero) &&
      !ParseDraws(draws.toStdString(), out.monteCarlo, &error)) {
    return fail(draws_, QStringLiteral("Monte-Carlo draws"));
  }
  const QString seed = seed_->text().trimmed();
  // An empty seed gives the default seed, not the one shown at first.
  out.seed = UncertaintySettings{}.seed;
  if (!seed.isEmpty() && !ParseSeed(seed.toStdString(), out.seed, &error)) {
    return fail(seed_, QStringLiteral("Seed"));
  }
  return true;
}

void UncertaintyDialog::accept() {
  // Starts from the current settings, so the members Read does not write (threads, fromTable) keep
  // their values.
  UncertaintySettings read = settings_;
  QString message;
  QLineEdit* field = nullptr;
  // Every false return of Read passes through fail, which sets the field, so field is not null
  // here; the dialog stays open with the bad entry selected for retyping.
  if (!Read(read, message, field)) {
    message_->setText(message);
    message_->show();
    field->setFocus();
    field->selectAll();
    return;
  }
  // Cleared before accepting, so message() is empty after a successful OK.
  message_->clear();
  message_->hide();
  settings_ = read;
  QDialog::accept();
}

}  // namespace ormic
