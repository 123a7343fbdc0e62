// SPDX-License-Identifier: GPL-3.0-or-later
// brenmar: log fO2 of spinel peridotite (spinel, olivine, orthopyroxene).
#include "assemblages/assemblages.h"
#include "shell/program_main.h"

int main(int argc, char** argv) { return ormic::ProgramMain(ormic::kBrenmarAssemblage, argc, argv); }
