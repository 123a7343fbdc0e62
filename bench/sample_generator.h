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

// Samples at the edges of the calculation: temperatures and pressures with
// many digits, zero, negative and out-of-range conditions; zero, tiny, huge
// and many-digit oxide values; Fe2O3 of 0; Fe-number lines; repeated, missing,
// unknown and clinopyroxene phases. Every value reads as a number, so a whole
// file runs to its end marker.
void WriteTrickySampleFile(std::ostream& out, Assemblage assemblage, std::int64_t samples,
                           std::uint64_t seed = 7);

}  // namespace ormic::bench
