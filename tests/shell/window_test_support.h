// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tests share: both programs, sample files, a stand-in for
// the run dialogs, and a main() that runs on the offscreen platform.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtTest>

#include "shell/main_window.h"
#include "command/run_command.h"
#include "shell/run_dialogs.h"

namespace ormic::test {

const Assemblage& ProgramNamed(const QString& name);  // "vantor" or "brenmar"

// A valid sample file of one sample for each program.
extern const char kVantorSample[];
extern const char kBrenmarSample[];
QByteArray SampleFor(const QString& program);

void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);  // empty when the file is missing

// The open dialog and the error box as a test scripts them: each Run takes
// the next queued answer; errors are collected instead of shown.
class FakeRunDialogs final : public RunDialogs {
 public:
  void WillChoose(const QString& path) { answers_.push_back({true, path}); }
  void WillCancel() { answers_.push_back({false, {}}); }

  std::optional<QString> ChooseSampleFile(const QString& initialDir) override;
  void ShowError(const QString& text) override { errors.push_back(text); }
  void ShowWarnings(const QString& text) override { warnings.push_back(text); }
  // Closing during a run: answers `cancelRunAnswer` and counts the question.
  bool ConfirmCancelRun() override {
    ++cancelRunQuestions;
    return cancelRunAnswer;
  }

  QStringList initialDirs;  // one per time the dialog was shown
  QStringList errors;
  QStringList warnings;
  int unscriptedAsks = 0;   // dialogs shown with no answer queued
  bool cancelRunAnswer = true;
  int cancelRunQuestions = 0;

 private:
  struct Answer {
    bool chosen;
    QString path;
  };
  std::deque<Answer> answers_;
};

// Form1 with the scripted dialogs, shown on the offscreen screen.
struct ScriptedWindow {
  explicit ScriptedWindow(const QString& program) : form(ProgramNamed(program), &dialogs) {}

  FakeRunDialogs dialogs;
  MainWindow form;

  QWidget* part(const char* name) const { return form.findChild<QWidget*>(QLatin1String(name)); }
  QString memoText() const;
  // The caption as the window system shows it.
  QString shownCaption() const;
};

// Runs `act` on the next modal dialog from inside its event loop; `act` must
// close the dialog. Gives up after 10 s.
void OnNextModalDialog(std::function<void(QWidget*)> act);

// Makes the tests independent of a display.
void UseOffscreenPlatform();

}  // namespace ormic::test

#define ORMIC_WINDOW_TEST_MAIN(TestClass)        \
  int main(int argc, char** argv) {              \
    ormic::test::UseOffscreenPlatform();         \
    QApplication app(argc, argv);                \
    TestClass tc;                                \
    return QTest::qExec(&tc, argc, argv);        \
  }
