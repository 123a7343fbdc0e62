// SPDX-License-Identifier: GPL-3.0-or-later
// The assemblages of the programs, and the registry of every assemblage a
// shell can offer by name (the Python module and the page offer all).
#pragma once

#include <span>
#include <string_view>

#include "state/assemblage.h"

namespace ormic {

// vantor: garnet - olivine - orthopyroxene (clinopyroxene lines are modelled
// and reported too).
extern const Assemblage kVantorAssemblage;
// brenmar: spinel - olivine - orthopyroxene.
extern const Assemblage kBrenmarAssemblage;

// Every registered assemblage, vantor and brenmar first, in the order of
// registration.
std::span<const Assemblage* const> Assemblages();
// The assemblage of that name, or null.
const Assemblage* FindAssemblage(std::string_view name);
// Adds an assemblage to the registry (before any shell asks for the list:
// from a static initializer of the program that defines it). Returns true
// so that it can initialise a constant.
bool RegisterAssemblage(const Assemblage& a);

}  // namespace ormic
