// SPDX-License-Identifier: GPL-3.0-or-later
// brenmar: spinel - olivine - orthopyroxene. Three equilibria between
// magnetite, hercynite and spinel (spinel), enstatite and ferrosilite
// (orthopyroxene) and fayalite and forsterite (olivine):
//   R1  2mt + 3fs = 6fa + O2
//   R2  2mt + 3en = 3fa + 3fo + O2
//   R3  2mt + 3en + 6herc = 6sp + 6fa + O2
#include <array>
#include <cmath>
#include <string_view>

#include "assemblages/assemblages.h"
#include "assemblages/shared_parameters.h"
#include "chem/oxides.h"
#include "models/models.h"
#include "numeric/extended.h"
#include "oxybar/equilibria.h"
#include "oxybar/pipeline.h"
#include "oxybar/share_terms.h"

namespace ormic {

namespace {

constexpr int kSpinel = 1;
constexpr int kOpx = 2;
constexpr int kOlivine = 3;

// --- Phases -------------------------------------------------------------

constexpr FerricRule kRule = FerricRule::kRecalculateAtLimit;

constexpr Phase kPhases[] = {
    {.name = "sp",
     .mineral = "spinel",
     .model = SpinelModel,
     .ferric = {kRule, 0.9},
     .withholdSiO2Above = 20,
     .ptRole = PtRole::kHost},
    {.name = "opx",
     .mineral = "orthopyroxene",
     .model = OpxModel,
     .ferric = {kRule, 0.1},
     .preparation = Preparation::kOrthopyroxene,
     .feNumberAlumina = [](double, double) { return 4.0; },
     .ptRole = PtRole::kOrthopyroxene},
    {.name = "ol",
     .mineral = "olivine",
     .model = OlivineModel,
     .ferric = {kRule, 0.05},
     .preparation = Preparation::kOlivine,
     .ptRole = PtRole::kOlivine},
};

// --- Parameters: inputs 34-49 -------------------------------------------

// Interaction energies vary by 10 %; W(fs-en) by 2000 J/mol and W(fo-fa) by
// 1000 J/mol.
double Interaction(double x, bool /*oldMethod*/) { return Sqr(0.1 * x); }

// Spinel (inputs 34-39): sp-hc, sp-mt, sp-mc, hc-mt, hc-mc, mt-mc.
constexpr std::array<Parameter, 6> kSpinelParameters = {{
    {"W sp-hc", kSpinel, [](const Conditions& c) { return c.oldMethod ? 0.0 : 4000.0; }, Interaction},
    {"W sp-mt", kSpinel, [](const Conditions&) { return 56100.0; }, Interaction},
    {"W sp-mc", kSpinel, [](const Conditions&) { return 38800.0; }, Interaction},
    {"W hc-mt", kSpinel, [](const Conditions&) { return 31100.0; }, Interaction},
    {"W hc-mc", kSpinel, [](const Conditions&) { return 27000.0; }, Interaction},
    {"W mt-mc", kSpinel, [](const Conditions&) { return 36100.0; }, Interaction},
}};

// Reaction constants H1-H3 (inputs 47-49), J/mol, with their standard deviations.
constexpr std::array<Parameter, 3> kReactionConstants = {{
    {"H1", 0, [](const Conditions&) { return -471793.0; }, nullptr, 860},
    {"H2", 0, [](const Conditions&) { return -489249.0; }, nullptr, 910},
    {"H3", 0, [](const Conditions&) { return -467590.0; }, nullptr, 2110},
}};

// Then orthopyroxene (40-45) and olivine (46).
constexpr auto kParameters = JoinParameters(
    kSpinelParameters,
    OpxParameters(kOpx, [](const Conditions&) { return 2000.0; },
                  [](double, bool) { return 4000000.0; }, Interaction),
    std::array{OlivineParameter(kOlivine, [](double, bool) { return 1000000.0; })},
    kReactionConstants);

// H1-H3 are parameters 14-16.
constexpr Correlation kCorrelations[] = {{14, 15, 0.93}, {14, 16, 0.61}, {15, 16, 0.65}};

double Covariance(double r, double sigmaA, double sigmaB) { return sigmaA * sigmaB * r; }

// Stored analyses: 1 %; Fe2O3 and FeO by the Fe2O3 given.
double StoredVariance(int phase, int oxide, const double* analysis) {
  if (oxide == kFe2O3 || oxide == kFeO) {
    const double fe2o3 = analysis[kFe2O3 - 1];
    return phase == kSpinel ? Sqr(fe2o3 / 10) : Sqr(0.5 * fe2o3);
  }
  return Sqr(0.01 * analysis[oxide - 1]);
}

// A line's iron: Fe2O3 and FeO by the Fe2O3 given.
void LineIronVariances(CalcState& st) {
  for (int i = 1; i <= kOxideCount; ++i) st.line.covLnA(i, i) = 0;
  const double fe2o3 = st.line.mineral.analysis[kFe2O3];
  auto& s = st.work.inputCov;
  s(kFe2O3, kFe2O3) =
      st.line.phaseCode == kSpinel ? Sqr(fe2o3 / 5 + 0.1) : Sqr(0.5 * fe2o3 + 0.02);
  s(kFeO, kFeO) = s(kFe2O3, kFe2O3);
}

// --- Equilibria ---------------------------------------------------------

using spinel::hc;
using spinel::mt;
using spinel::sp;
using opx::en;
using opx::fs;
using olivine::fa;
using olivine::fo;

constexpr Reaction kReactions[] = {
    {"R1", "2mt + 3fs = 6fa + O2", {{{kSpinel, mt, -2}, {kOpx, fs, -3}, {kOlivine, fa, 6}}}, 3},
    {"R2", "2mt + 3en = 3fa + 3fo + O2",
     {{{kSpinel, mt, -2}, {kOpx, en, -3}, {kOlivine, fo, 3}, {kOlivine, fa, 3}}}, 4},
    {"R3", "2mt + 3en + 6herc = 6sp + 6fa + O2",
     {{{kSpinel, mt, -2}, {kSpinel, hc, -6}, {kSpinel, sp, 6}, {kOpx, en, -3}, {kOlivine, fa, 6}}},
     5},
};

Extended Numerator(const ReactionConstants& r, Extended t, Extended p, Extended h) {
  return r.a * t + h + r.b * p - r.c * (t * t) - r.d * (p * p) + r.e * p * t;
}

// Bryndzia & Wood 1990: log fO2 as an offset from their buffer.
Extended NumeratorBw90(const ReactionConstants& /*r*/, Extended t, Extended p, Extended /*h*/) {
  return -25017.0_ext / t + 8.561_ext + 95 * p / t + 220.0_ext / t + 0.35_ext - 36.9_ext * p / t;
}

constexpr Equilibrium kEquilibria[] = {
    {Numerator, {172.28_ext, 763, 0.0030957_ext, 1.5013_ext, 0.30644_ext}, 1, 47},
    {Numerator, {169.8_ext, 639, 0.0041382_ext, 1.649_ext, 0.083798_ext}, 1, 48},
    {Numerator, {143.15_ext, 414, 0.013081_ext, 1.2801_ext, 0.10818_ext}, 1, 49},
};
constexpr Equilibrium kEquilibriumBw90 = {NumeratorBw90, {}, 1, 0, EquilibriumForm::kOffset};

constexpr Method kMethods[] = {
    {.key = "2016",
     .name = "Castrell, Quillan & Pennow 2016",
     .equilibria = {&kEquilibria[0], &kEquilibria[1], &kEquilibria[2]},
     .reported = {true, true, true},
     .formsMean = true,
     .fitLimit = 1.73,
     .fitLimitText = "1.73",
     .fmq = FmqBuffer,
     // The equilibria need Fe3+ in spinel.
     .invalidity = {kSpinel, kFe2O3, 0.005, "No Fe3+ in spinel. Calculation invalid"}},
    {.key = "1990",
     .name = "Bryndzia & Wood 1990",
     // Equilibrium 1 of its own; the others are computed as the current
     // method's but not reported.
     .equilibria = {&kEquilibriumBw90, &kEquilibria[1], &kEquilibria[2]},
     .reported = {true, false, false},
     .fmq = FmqBufferBryndziaWood,
     .variants = {0, spinel::kBryndziaWood, opx::kIdealSiteProducts, olivine::kBryndziaWood},
     .layout = ResultsLayout::kBrief},
};

constexpr std::string_view kReportedEndMembers[] = {"mt", "fa", "fs", "fo", "sp", "en", "hc"};

}  // namespace

constexpr Assemblage kBrenmarAssemblage = {
    .name = "brenmar",
    .description = "spinel – olivine – orthopyroxene",
    .reportTitle = "Output from program brenmar (Quillan, modified Jan 2016)",
    .phases = kPhases,
    .storedPhases = 3,
    .parameters = kParameters,
    .correlations = kCorrelations,
    .covariance = Covariance,
    .storedVariance = StoredVariance,
    .lineIronVariances = LineIronVariances,
    .varyInputAbove = 1e-6,
    .varyLogFO2Above = 0.01,
    .reactions = kReactions,
    .shareOrder = {kOlivine, kOpx, kSpinel, 0},
    .shares = SharesOf<kReactions>,
    .methods = kMethods,
    .leadingEmptyLine = true,
    .cationSigmaTotal = true,
    .reportedEndMembers = kReportedEndMembers,
    .ptHost = PtHost::kSpinel,
    .ptDefault = "BA91",
};

static_assert(kBrenmarAssemblage.InputCount() == 49);

}  // namespace ormic
