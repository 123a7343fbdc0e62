// SPDX-License-Identifier: GPL-3.0-or-later
// Generates sample files of realistic peridotite analyses for timing and load
// runs: the bundled example compositions, varied by a few per cent with a
// fixed-seed generator, at pressures and temperatures along a mantle geotherm.
#pragma once

#include <cstdint>
#include <ostream>

namespace ormic::bench {

enum class Assemblage { Garnet, Spinel };

void WriteSampleFile(std::ostream& out, Assemblage assemblage, std::int64_t samples,
                     std::uint64_t seed = 42);

}  // namespace ormic::bench
