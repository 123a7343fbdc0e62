// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include "assemblages/assemblages.h"

namespace ormic {

namespace {

// Built on first use, so registrations from other files' static initializers find it whatever the
// initialization order.
std::vector<const Assemblage*>& Registry() {
  static std::vector<const Assemblage*> registry = {&kVantorAssemblage, &kBrenmarAssemblage};
  return registry;
}

}  // namespace

std::span<const Assemblage* const> Assemblages() { return Registry(); }

const Assemblage* FindAssemblage(std::string_view name) {
  for (const Assemblage* a : Registry()) {
    if (a->name == name) return a;
  }
  return nullptr;
}

// A name already present keeps its first entry; the result is always true.
bool RegisterAssemblage(const Assemblage& a) {
  if (FindAssemblage(a.name) == nullptr) Registry().push_back(&a);
  return true;
}

}  // namespace ormic
