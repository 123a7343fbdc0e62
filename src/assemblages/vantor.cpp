// SPDX-License-Identifier: GPL-3.0-or-later
// vantor: garnet - olivine - orthopyroxene, with clinopyroxene lines
// modelled and reported. Four equilibria between skiagite, pyrope and
// almandine (garnet), enstatite and ferrosilite (orthopyroxene) and fayalite
// and forsterite (olivine):
//   R1  2ski = 4fa + fs + O2
//   R2  2ski + fo = 5fa + en + O2
//   R3  6ski + 2py = 2alm + 12fa + 3en + 3O2
//   R4  2py + 2andr + 2fs = 2gr + 4fa + 3en + O2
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
#include "stats/propagation.h"

namespace ormic {

namespace {

constexpr int kGarnet = 1;
constexpr int kOpx = 2;
constexpr int kOlivine = 3;

// --- Phases -------------------------------------------------------------

// An orthopyroxene given by its Fe number gets the Al2O3 of an
// orthopyroxene in equilibrium with garnet at the sample's T (K) and P.
double OpxFeNumberAlumina(double t, double p) { return std::exp(5.449 - 3530 / t - 90.8 * p / t); }

constexpr Phase kPhases[] = {
    {.name = "g",
     .mineral = "garnet",
     .model = GarnetModel,
     .preparation = Preparation::kGarnet,
     .withholdSiO2Below = 20,
     .ptRole = PtRole::kHost},
    {.name = "opx",
     .mineral = "orthopyroxene",
     .model = OpxModel,
     .ferric = {FerricRule::kBoundedScaling, 0.15},
     .preparation = Preparation::kOrthopyroxene,
     .feNumberAlumina = OpxFeNumberAlumina,
     .feNumberFoldsFerric = true,
     .ptRole = PtRole::kOrthopyroxene},
    {.name = "ol",
     .mineral = "olivine",
     .model = OlivineModel,
     .ferric = {FerricRule::kBoundedScaling, 0.05},
     .preparation = Preparation::kOlivine,
     .ptRole = PtRole::kOlivine},
    {.name = "cpx",
     .mineral = "clinopyroxene",
     .model = ClinopyroxeneModel,
     .ferric = {FerricRule::kBoundedScaling, 0.95}},
};

// --- Parameters: inputs 34-59 -------------------------------------------

// Interaction energies, J/mol: 10 % and 1000 J/mol; under Gudmundsson &
// Wood 1995 inputs 43-47 vary by 20 J/mol.
double Interaction(double x, bool /*oldMethod*/) { return Sqr(0.1 * x + 1000); }
double InteractionGw95(double x, bool oldMethod) { return oldMethod ? 400 : Sqr(0.1 * x + 1000); }

// The garnet's skiagite and uvarovite terms; the old method has its own.
double Wskiagite(const Conditions& c) {
  if (c.oldMethod) return 70 * c.pressure - 40200;
  const Extended tx = c.temperature;
  const Extended px = c.pressure;
  return static_cast<double>(-53800 - 1.7_ext * tx + 68 * px);
}
double Wuvarovite(const Conditions& c) {
  if (c.oldMethod) return -50000;
  const Extended tx = c.temperature;
  const Extended px = c.pressure;
  return static_cast<double>(10200 - 33.8_ext * tx + 121 * px);
}

// Garnet terms that Gudmundsson & Wood 1995 leave out (0).
#define GARNET_TERM(expression) \
  [](const Conditions& c) { return c.oldMethod ? 0.0 : (expression); }

constexpr std::array<Parameter, 15> kGarnetParameters = {{
    // Garnet (inputs 34-48).
    {"W py-gr", kGarnet, GARNET_TERM(40000 - 12 * c.temperature + 100 * c.pressure), Interaction},
    {"W gr-al", kGarnet, GARNET_TERM(4000 + 100 * c.pressure), Interaction},
    {"W py-al", kGarnet, GARNET_TERM(4000 + 10 * c.pressure), Interaction},
    {"W py-sp", kGarnet, GARNET_TERM(9000 + 40 * c.pressure), Interaction},
    {"W gr-sp", kGarnet, GARNET_TERM(60 * c.pressure), Interaction},
    {"W al-sp", kGarnet, GARNET_TERM(2000 + 20 * c.pressure), Interaction},
    {"W al-sk", kGarnet, GARNET_TERM(2000.0), Interaction},
    {"W gr-uv", kGarnet, GARNET_TERM(2000.0), Interaction},
    {"W uv-sk term", kGarnet, GARNET_TERM(2000.0), Interaction},
    {"W py-sk term", kGarnet, Wskiagite, InteractionGw95},
    {"W sk term", kGarnet, Wskiagite, InteractionGw95},
    {"W sk-sp term", kGarnet, GARNET_TERM(30 * c.pressure - 30000), InteractionGw95},
    {"W py-uv term", kGarnet, Wuvarovite, InteractionGw95},
    {"W uv term", kGarnet, Wuvarovite, InteractionGw95},
    {"W uv-sp term", kGarnet, GARNET_TERM(30 * c.pressure - 30000), Interaction},
}};

#undef GARNET_TERM

// Reaction constants H1-H4 (inputs 56-59), J/mol, with their standard deviations.
constexpr std::array<Parameter, 4> kReactionConstants = {{
    {"H1", 0, [](const Conditions& c) { return c.oldMethod ? -390550.0 : -344674.0; }, nullptr, 2350},
    {"H2", 0, [](const Conditions&) { return -339012.0; }, nullptr, 2350},
    {"H3", 0, [](const Conditions&) { return -971930.0; }, nullptr, 6930},
    {"H4", 0, [](const Conditions&) { return -396151.0; }, nullptr, 1260},
}};

// Then orthopyroxene (49-54) and olivine (55).
constexpr auto kParameters = JoinParameters(
    kGarnetParameters,
    OpxParameters(kOpx, [](const Conditions&) { return 5000.0; }, Interaction, Interaction),
    std::array{OlivineParameter(kOlivine, Interaction)}, kReactionConstants);

// H1-H4 are parameters 23-26.
constexpr Correlation kCorrelations[] = {
    {23, 24, 0.95}, {23, 25, 0.95}, {23, 26, 0.2},
    {24, 25, 0.95}, {24, 26, 0.2}, {25, 26, 0.2},
};

double Covariance(double r, double sigmaA, double sigmaB) { return r * sigmaA * sigmaB; }

// Stored analyses: 1.5 % and 0.02 wt %; Fe2O3 and FeO by the Fe2O3 given.
double StoredVariance(int phase, int oxide, const double* analysis) {
  if (oxide == kFe2O3 || oxide == kFeO) {
    const double fe2o3 = analysis[kFe2O3 - 1];
    return phase == kGarnet ? Sqr(fe2o3 / 5 + 0.1) : Sqr(fe2o3);
  }
  return Sqr(0.015 * analysis[oxide - 1] + 0.02);
}

// A line's iron: garnet Fe2O3 and FeO by the Fe2O3 given; in the other
// phases an Fe2O3 above 0.01 wt % varies by half of it, and FeO by at least
// as much.
void LineIronVariances(CalcState& st) {
  const double fe2o3 = st.line.mineral.analysis[kFe2O3];
  auto& s = st.work.inputCov;
  if (st.line.phaseCode == kGarnet) {
    s(kFe2O3, kFe2O3) = Sqr(fe2o3 / 5 + 0.2);
    s(kFeO, kFeO) = Sqr(fe2o3 / 5 + 0.2);
  } else if (fe2o3 > 0.01) {
    s(kFe2O3, kFe2O3) = Sqr(0.5 * fe2o3);
    if (s(kFeO, kFeO) < s(kFe2O3, kFe2O3)) s(kFeO, kFeO) = s(kFe2O3, kFe2O3);
  }
}

// --- Equilibria ---------------------------------------------------------

using namespace garnet;
using opx::en;
using opx::fs;
using olivine::fa;
using olivine::fo;

constexpr Reaction kReactions[] = {
    {"R1", "2ski = 4fa + fs + O2",
     {{{kGarnet, sk, -2}, {kOpx, fs, 1}, {kOlivine, fa, 4}}}, 3},
    {"R2", "2ski + fo = 5fa + en + O2",
     {{{kGarnet, sk, -2}, {kOpx, en, 1}, {kOlivine, fa, 5}, {kOlivine, fo, -1}}}, 4},
    {"R3", "6ski + 2py = 2alm + 12fa + 3en + 3O2",
     {{{kGarnet, sk, -6}, {kGarnet, py, -2}, {kGarnet, alm, 2}, {kOpx, en, 3}, {kOlivine, fa, 12}}},
     5},
    {"R4", "2py + 2andr + 2fs = 2gr + 4fa + 3en + O2",
     {{{kGarnet, sk, -2}, {kGarnet, alm, 2}, {kGarnet, py, -2}, {kOpx, en, 3}, {kOpx, fs, -2},
       {kOlivine, fa, 4}}},
     6,
     // 2 W(R4) of garnet, not an input (not varied, whatever the method).
     {kGarnet, 2,
      [](const Conditions& c) {
        const Extended tx = c.temperature;
        const Extended px = c.pressure;
        return static_cast<double>(-53800 - 1.7_ext * tx + 68 * px);
      }}},
};

Extended Numerator(const ReactionConstants& r, Extended t, Extended p, Extended h) {
  return r.a * t + h + r.c * (t * t) + r.d * (p * p) + r.e * p * t - r.b * p;
}

// Gudmundsson & Wood 1995.
Extended NumeratorGw95(const ReactionConstants& /*r*/, Extended t, Extended p, Extended h) {
  return 187.4_ext * t + h - 861 * p;
}

constexpr Equilibrium kEquilibria[] = {
    {Numerator, {163.36_ext, 858, 0.0075577_ext, 2.3764_ext, 0.020898_ext}, 1, 56},
    {Numerator, {164.59_ext, 829, 0.0076931_ext, 2.038_ext, 0.11299_ext}, 1, 57},
    {Numerator, {462.79_ext, 2141, 0.0252302_ext, 5.1024_ext, 0.42632_ext}, 3, 58},
    {Numerator, {141.02_ext, 320, 0.0081706_ext, 1.2421_ext, 0.35412_ext}, 1, 59},
};
constexpr Equilibrium kEquilibriumGw95 = {NumeratorGw95, {}, 1, 56};

constexpr Method kMethods[] = {
    {.key = "2016",
     .name = "Castrell, Quillan & Pennow 2016",
     .equilibria = {&kEquilibria[0], &kEquilibria[1], &kEquilibria[2], &kEquilibria[3]},
     .reported = {true, true, true, true},
     .formsMean = true,
     .fitLimit = 1.61,
     .fitLimitText = "1.61",
     .fmq = FmqBuffer},
    {.key = "1995",
     .name = "Gudmundsson & Wood 1995",
     // Equilibrium 1 of its own; the others are computed as the current
     // method's but not reported.
     .equilibria = {&kEquilibriumGw95, &kEquilibria[1], &kEquilibria[2], &kEquilibria[3]},
     .reported = {true, false, false, false},
     .fmq = FmqBuffer,
     .variants = {0, 0, opx::kSiteProducts, 0, 0},
     .layout = ResultsLayout::kBrief},
};

constexpr std::string_view kReportedEndMembers[] = {"sk", "py", "al", "fa", "fo", "fs", "en"};

}  // namespace

constexpr Assemblage kVantorAssemblage = {
    .name = "vantor",
    .description = "garnet – olivine – orthopyroxene",
    .reportTitle = "Output from program Vantor (Quillan, modified Jan 2016)",
    .phases = kPhases,
    .storedPhases = 3,
    .parameters = kParameters,
    .correlations = kCorrelations,
    .covariance = Covariance,
    .storedVariance = StoredVariance,
    // A line without Fe2O3 is stored with 0.001 wt % of it.
    .lineZeroFe2O3 = 0.001,
    .lineIronVariances = LineIronVariances,
    .varyInputAbove = 0.001,
    .varyLogFO2Above = 0,
    .reactions = kReactions,
    .shareOrder = {kOpx, kOlivine, kGarnet, 0},
    .shares = SharesOf<kReactions>,
    .methods = kMethods,
    .ruleBeforeSampleHeader = true,
    .withheldHidesTables = true,
    .reportedEndMembers = kReportedEndMembers,
    .ptHost = PtHost::kGarnet,
    .ptDefault = "NG09:NG85",
};

static_assert(kVantorAssemblage.InputCount() == 59);

}  // namespace ormic
