// SPDX-License-Identifier: GPL-3.0-or-later
#include "assemblages/assemblages.h"
#include "window_test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>

#include "oxybar/pipeline.h"

namespace ormic::test {

// Any name other than "brenmar", a misspelled one included, selects the vantor assemblage.
const Assemblage& ProgramNamed(const QString& name) {
  return name == QLatin1String("brenmar") ? kBrenmarAssemblage : kVantorAssemblage;
}

// The last two bytes are "*\n", so the run test's chop(2) removes exactly the end line.
const char kVantorSample[] =
    "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n"
    "Test sample 1\n"
    "40 1200\n"
    "41.5 0.3 22.0 2.5 0.8 7.5 0.35 20.5 5.0 0.05 0 g\n"
    "55.0 0.1 4.0 0.5 0.4 5.6 0.13 33.0 0.8 0.1 0 opx\n"
    "40.8 0 0 0 0.001 8.9 0.13 49.5 0.1 0 0 ol\n"
    "*\n";

const char kBrenmarSample[] =
    "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n"
    "Test sample 1\n"
    "20 1000\n"
    "0.1 0.1 50.0 15.0 0 14.0 0.1 20.5 0 0 0 sp\n"
    "55.0 0.1 4.0 0.5 0.4 5.6 0.13 33.0 0.8 0.1 0 opx\n"
    "40.8 0 0 0 0.001 8.9 0.13 49.5 0.1 0 0 ol\n"
    "*\n";

// Like ProgramNamed, this falls back to vantor, and it returns a fresh QByteArray, so callers may
// replace() in it freely.
QByteArray SampleFor(const QString& program) {
  return program == QLatin1String("brenmar") ? QByteArray(kBrenmarSample)
                                             : QByteArray(kVantorSample);
}

// A failed open or a short write aborts the whole test process through qFatal, rather than failing
// one test.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes) != bytes.size()) {
    qFatal("cannot write test file %s", qPrintable(path));
  }
}

// An unreadable file and an empty file both give an empty array.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// initialDir is recorded on every call, unscripted ones included; an empty queue behaves like a
// cancel but is also counted, and WillChoose(QString()) returns an engaged, empty path.
std::optional<QString> FakeRunDialogs::ChooseSampleFile(const QString& initialDir) {
  initialDirs.push_back(initialDir);
  if (answers_.empty()) {
    ++unscriptedAsks;
    return std::nullopt;
  }
  const Answer answer = answers_.front();
  answers_.pop_front();
  if (!answer.chosen) return std::nullopt;
  return answer.path;
}

QString ScriptedWindow::memoText() const {
  // This assumes the form has a QPlainTextEdit named "Memo1"; otherwise it dereferences null.
  return form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
}

QString ScriptedWindow::shownCaption() const {
  // This is empty until the widget has a native window, which is why tests show the form first.
  return form.windowHandle() ? form.windowHandle()->title() : QString();
}

// The timer is parented to qApp and polls every 10 ms, so it keeps firing inside the modal
// dialog's nested event loop; it stops and deletes itself before act runs, so it fires once, or it
// quits silently after 10 000 ms.
void OnNextModalDialog(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  const QDeadlineTimer deadline(10000);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act, deadline] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog != nullptr && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      act(dialog);
    } else if (deadline.hasExpired()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

void UseOffscreenPlatform() {
  // An explicit QT_QPA_PLATFORM is kept; this must run before QApplication is constructed, as the
  // main macro does.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace ormic::test
