// SPDX-License-Identifier: GPL-3.0-or-later
// vantor: log fO2 of garnet peridotite (garnet, olivine, orthopyroxene).
#include "oxybar/pipeline.h"
#include "shell/program_main.h"

int main(int argc, char** argv) {
  static const ormic::ProgramInfo kVantor{ormic::Program::Vantor, "vantor",
                                          ormic::RunPipelineVantor};
  return ormic::ProgramMain(kVantor, argc, argv);
}
