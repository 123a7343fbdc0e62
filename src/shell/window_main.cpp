// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the window: the application, Form1 and the event loop until
// the window is closed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "shell/main_window.h"
#include "shell/program_main.h"

namespace ormic {

namespace {

// Qt's messages while the application connects to the display are held back:
// when no display can be opened Qt ends the program with its own fatal
// message (an abort, a core dump) after a few generic lines; instead the
// program says in one line what is wrong and how to run without a window.
const Assemblage* startingProgram = nullptr;
std::vector<QByteArray>* heldMessages = nullptr;

bool IsPlatformFailure(const QString& message) {
  return message.contains(QLatin1String("platform plugin"), Qt::CaseInsensitive);
}

std::string DisplayProblem() {
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  if (display.isEmpty() && wayland.isEmpty()) return "no display (DISPLAY is not set)";
  if (!display.isEmpty()) return "the display '" + display.toStdString() + "' cannot be opened";
  return "the display '" + wayland.toStdString() + "' cannot be opened";
}

void StartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && IsPlatformFailure(message)) {
    const char* name = startingProgram->name.data();
    std::fprintf(stderr,
                 "%s: cannot open the window: %s; to run sample files without one, use "
                 "'%s --batch FILE...'\n",
                 name, DisplayProblem().c_str(), name);
    std::fflush(stderr);
    std::_Exit(1);
  }
  const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
  if (type == QtFatalMsg || heldMessages == nullptr) {
    std::fprintf(stderr, "%s\n", line.constData());
    return;  // Qt aborts after a fatal message, as it would anyway
  }
  heldMessages->push_back(line);
}

}  // namespace

int RunWindow(const Assemblage& program, int argc, char** argv) {
  std::vector<QByteArray> held;
  startingProgram = &program;
  heldMessages = &held;
  const QtMessageHandler previous = qInstallMessageHandler(StartUpMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(previous);
  heldMessages = nullptr;
  for (const QByteArray& line : held) std::fprintf(stderr, "%s\n", line.constData());

  QApplication::setApplicationName(
      QString::fromLatin1(program.name.data(), static_cast<qsizetype>(program.name.size())));
  MainWindow form(program);
  form.show();
  return QApplication::exec();
}

}  // namespace ormic
