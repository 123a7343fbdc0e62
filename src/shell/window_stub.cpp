// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-in for the window in a build without Qt: no window and no charts.
#include <cstdio>
#include <memory>

#include "shell/program_main.h"

namespace ormic {

int RunWindow(const Assemblage& program, int /*argc*/, char** /*argv*/) {
  std::fprintf(stderr,
               "%s: this build has no window; run sample files with\n"
               "  %s --batch [--old-method] FILE...\n",
               program.name.data(), program.name.data());
  return kExitUsage;
}

std::unique_ptr<PlotRenderer> MakePlotRenderer(const Assemblage& /*program*/) { return nullptr; }

}  // namespace ormic
