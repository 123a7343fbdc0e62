// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the window: the application, Form1 and the event loop until
// the window is closed.
#include <QApplication>
#include <QString>

#include "shell/main_window.h"
#include "shell/program_main.h"

namespace ormic {

int RunWindow(const ProgramInfo& program, int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(
      QString::fromLatin1(program.name.data(), static_cast<qsizetype>(program.name.size())));
  TForm1 form(program);
  form.show();
  return QApplication::exec();
}

}  // namespace ormic
