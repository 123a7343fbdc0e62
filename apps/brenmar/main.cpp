// SPDX-License-Identifier: GPL-3.0-or-later
// brenmar: log fO2 of spinel peridotite (spinel, olivine, orthopyroxene).
#include "oxybar/pipeline.h"
#include "shell/program_main.h"

int main(int argc, char** argv) {
  static const ormic::ProgramInfo kBrenmar{ormic::Program::Brenmar, "brenmar",
                                           ormic::RunPipelineBrenmar};
  return ormic::ProgramMain(kBrenmar, argc, argv);
}
