// SPDX-License-Identifier: GPL-3.0-or-later
// vantor: log fO2 of garnet peridotite (garnet, olivine, orthopyroxene).
#include "assemblages/assemblages.h"
#include "shell/program_main.h"

int main(int argc, char** argv) { return ormic::ProgramMain(ormic::kVantorAssemblage, argc, argv); }
