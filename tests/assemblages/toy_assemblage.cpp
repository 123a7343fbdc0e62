// SPDX-License-Identifier: GPL-3.0-or-later
// "toy": a made-up assemblage of olivine and orthopyroxene (with
// clinopyroxene lines modelled and reported) and one made-up equilibrium
//   R1  3fs = 6fa + O2 (not a real reaction)
// defined here only, to show that an oxybarometer is a descriptor and its
// registry entry: the batch runner, the results table and the Python module
// take it as they take vantor and brenmar.
#include <array>
#include <cmath>
#include <string_view>

#include "assemblages/assemblages.h"
#include "assemblages/shared_parameters.h"
#include "chem/oxides.h"
#include "models/models.h"
#include "oxybar/equilibria.h"
#include "oxybar/pipeline.h"

namespace ormic {

namespace {

constexpr int kOlivine = 1;
constexpr int kOpx = 2;

constexpr FerricRule kRule = FerricRule::kBoundedScaling;

constexpr Phase kPhases[] = {
    {.name = "ol", .mineral = "olivine", .model = OlivineModel, .ferric = {kRule, 0.05},
     .preparation = Preparation::kOlivine},
    {.name = "opx", .mineral = "orthopyroxene", .model = OpxModel, .ferric = {kRule, 0.15},
     .preparation = Preparation::kOrthopyroxene, .feNumberAlumina = [](double, double) { return 4.0; }},
    {.name = "cpx", .mineral = "clinopyroxene", .model = ClinopyroxeneModel, .ferric = {kRule, 0.95}},
};

double TenPercent(double x, bool /*oldMethod*/) { return Sqr(0.1 * x); }

constexpr auto kParameters = JoinParameters(
    std::array{OlivineParameter(kOlivine, TenPercent)},
    OpxParameters(kOpx, [](const Conditions&) { return 5000.0; }, TenPercent, TenPercent),
    std::array{Parameter{"H1", 0, [](const Conditions&) { return -300000.0; }, nullptr, 3000}});

double StoredVariance(int /*phase*/, int oxide, const double* analysis) {
  return Sqr(0.015 * analysis[oxide - 1] + 0.02);
}

constexpr Reaction kReactions[] = {
    {"R1", "3fs = 6fa + O2 (made up)", {{{kOpx, opx::fs, -3}, {kOlivine, olivine::fa, 6}}}, 2},
};

Extended Numerator(const ReactionConstants& r, Extended t, Extended p, Extended h) {
  return r.a * t + h - r.b * p;
}

constexpr Equilibrium kEquilibrium = {Numerator, {150, 700}, 1, 30};

constexpr Method kMethods[] = {
    {.key = "2026",
     .name = "Made-up example 2026",
     .equilibria = {&kEquilibrium},
     .reported = {true},
     .fmq = FmqBuffer},
};

constexpr std::string_view kReportedEndMembers[] = {"fa", "fo", "fs", "en"};

constexpr Assemblage kToy = {
    .name = "toy",
    .description = "olivine – orthopyroxene (made up)",
    .reportTitle = "Output from program toy (made up for the tests)",
    .phases = kPhases,
    .storedPhases = 2,
    .parameters = kParameters,
    .storedVariance = StoredVariance,
    .varyInputAbove = 0.001,
    .reactions = kReactions,
    .shareOrder = {kOpx, kOlivine, 0, 0},
    .methods = kMethods,
    .reportedEndMembers = kReportedEndMembers,
};

static_assert(kToy.InputCount() == 30);

}  // namespace

// The registry entry.
const bool kToyRegistered = RegisterAssemblage(kToy);

}  // namespace ormic
