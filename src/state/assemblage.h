// SPDX-License-Identifier: GPL-3.0-or-later
// An assemblage described as data: its phases and their models, the
// parameters the models read, the redox equilibria with the end-members'
// coefficients, the methods, and the few report lines in which the programs
// differ. One engine (oxybar/) computes any of them; each program is one
// entry (assemblages/), and the shells ask the entry for names and labels.
#pragma once

#include <array>
#include <limits>
#include <span>
#include <string_view>

#include "numeric/extended.h"
#include "state/mineral_state.h"

namespace ormic {

struct CalcState;

// The conditions a sample's parameters are computed from.
struct Conditions {
  double temperature = 0;  // K
  double pressure = 0;     // kbar
  bool oldMethod = false;
};

// The rules a mineral line of a phase is prepared by before its model runs.
enum class Preparation {
  kNone,
  kGarnet,         // Fe2O3 estimated from the temperature when not given
  kOrthopyroxene,  // Fe-number lines; Fe2O3 folded into FeO or set to 0.4 wt %
  kOlivine,        // Fe-number lines; Fe2O3 set to 0.001 wt %
};

// What a phase is to the thermobarometers (P and T from the analyses).
enum class PtRole {
  kNone,
  kHost,  // the garnet or spinel of the assemblage
  kOrthopyroxene,
  kOlivine,
};

// The thermobarometers an assemblage offers: none, those of garnet
// peridotite (P and T solved together) or of spinel peridotite (T at a
// given P).
enum class PtHost { kNone, kGarnet, kSpinel };

struct Phase {
  std::string_view name;     // as sample files and the report spell it: "g"
  std::string_view mineral;  // "garnet", for messages
  MineralModel model = nullptr;
  FerricIron ferric;
  Preparation preparation = Preparation::kNone;
  // Fe-number lines of orthopyroxene: the Al2O3 (wt %) their analysis gets,
  // and whether such a line's Fe2O3 is folded into FeO under every method.
  double (*feNumberAlumina)(double temperature, double pressure) = nullptr;
  bool feNumberFoldsFerric = false;
  // A line of this phase whose SiO2 (wt %) lies outside these bounds
  // withholds the sample's results.
  double withholdSiO2Below = -std::numeric_limits<double>::infinity();
  double withholdSiO2Above = std::numeric_limits<double>::infinity();
  PtRole ptRole = PtRole::kNone;
};

// An entry of `inputs` after the stored analyses: an interaction parameter
// of a phase's model, or a reaction constant (H) of the equilibria.
struct Parameter {
  std::string_view name;
  int phase = 0;  // the phase code whose model reads it; 0: no model does
  double (*value)(const Conditions& c) = nullptr;
  // Variance of the value x under the method; without it, sigma squared.
  double (*variance)(double x, bool oldMethod) = nullptr;
  double sigma = 0;  // of a constant, and of correlated parameters
};

// Correlation of two parameters (positions counted from 1 among the
// parameters), whose covariance is covariance(r, sigma_a, sigma_b).
struct Correlation {
  int a = 0;
  int b = 0;
  double r = 0;
};

// coefficient * R*T * ln a of an end-member slot of a phase, a term of that
// phase's share of an equilibrium's activity term.
struct ActivityTerm {
  int phase = 0;
  int slot = 0;
  double coefficient = 0;
};

// A phase's term of an equilibrium that is not an activity:
// coefficient * value(conditions), the first of that phase's share.
struct ConstantTerm {
  int phase = 0;
  double coefficient = 0;
  double (*value)(const Conditions& c) = nullptr;
};

inline constexpr int kMaxActivityTerms = 8;

struct Reaction {
  std::string_view label;  // "R1"
  std::string_view text;   // "2ski = 4fa + fs + O2"
  // In the order each phase's share sums them.
  std::array<ActivityTerm, kMaxActivityTerms> terms{};
  int termCount = 0;
  ConstantTerm constant{};
};

struct ReactionConstants {
  Extended a = 0, b = 0, c = 0, d = 0, e = 0;
};

enum class EquilibriumForm {
  kQuotient,  // log fO2 = (N - S) / (n R T ln 10)
  kOffset,    // log fO2 = N - S / (R T ln 10)
};

// One method's expression of log fO2 for a reaction: the numerator N from
// the constants, T, P and H (each its own function, since the bits depend
// on the order of the operations), divided with the activity term S.
struct Equilibrium {
  Extended (*numerator)(const ReactionConstants& r, Extended t, Extended p, Extended h) = nullptr;
  ReactionConstants constants{};
  int o2 = 1;      // O2 per reaction (n)
  int hInput = 0;  // position of its H in `inputs`; 0: none
  EquilibriumForm form = EquilibriumForm::kQuotient;
};

// A method reports no equilibrium and no mean when a stored analysis holds
// less than `below` wt % of an oxide.
struct Invalidity {
  int phase = 0;  // 0: never
  int oxide = 0;
  double below = 0;
  std::string_view text;  // the report's line instead
};

enum class ResultsLayout {
  kFull,   // FMQ with its uncertainty, every equilibrium, the weighted mean
  kBrief,  // equilibrium 1 and the FMQ value
};

struct Method {
  std::string_view key;   // "2016", as the Python module takes it
  std::string_view name;  // "Castrell, Quillan & Pennow 2016"
  // [k - 1] for reaction k: its expression (null: none), and whether the
  // report and the results give it.
  std::array<const Equilibrium*, kMaxReactions> equilibria{};
  std::array<bool, kMaxReactions> reported{};
  bool formsMean = false;
  double fitLimit = 0;              // of the weighted mean's f
  std::string_view fitLimitText;    // "1.61", as the report prints it
  double (*fmq)(double pressure, double temperature) = nullptr;
  std::array<int, kMaxPhases + 1> variants{};  // model variant by phase code
  ResultsLayout layout = ResultsLayout::kFull;
  Invalidity invalidity{};
};

// The terms of one phase's shares, gathered from the reactions (in their
// order) so that a model's run is followed by only its own terms.
struct ShareTerm {
  int reaction = 0;
  int slot = 0;         // 0: the reaction's constant term
  double coefficient = 0;
  bool first = false;   // the first term of its reaction
};
struct PhaseShareTerms {
  bool takesPart = false;  // false: the phase's shares are left as they are
  std::array<bool, kMaxReactions + 1> hasTerm{};  // reactions it has a term in
  int count = 0;
  std::array<ShareTerm, kMaxReactions * (kMaxActivityTerms + 1)> terms{};
};

struct Assemblage;
constexpr PhaseShareTerms GatherShareTerms(const Assemblage& a, int phaseCode);

struct Assemblage {
  std::string_view name;         // the program: "vantor"
  std::string_view description;  // "garnet - olivine - orthopyroxene"
  std::string_view reportTitle;  // the report's first line
  std::span<const Phase> phases;  // phase codes 1..n
  int storedPhases = 0;  // phases 1..storedPhases are stored and equilibrated
  std::span<const Parameter> parameters;
  std::span<const Correlation> correlations;
  double (*covariance)(double r, double sigmaA, double sigmaB) = nullptr;
  // Variance of oxide `oxide` of the stored analysis of phase `phase`.
  double (*storedVariance)(int phase, int oxide, const double* analysis) = nullptr;
  // A mineral line: the Fe2O3 (wt %) a line given without any is stored
  // with (0: none), and the variances of its Fe2O3 and FeO in inputCov
  // (every oxide's is first (1.5 % + 0.02 wt %)^2; null: they stay so).
  double lineZeroFe2O3 = 0;
  void (*lineIronVariances)(CalcState& st) = nullptr;
  double varyInputAbove = 0;   // |input| above which an input is varied
  double varyLogFO2Above = 0;  // |log fO2| above which it is varied
  std::span<const Reaction> reactions;
  // The phases whose shares make up each activity term, in the order they
  // are added.
  std::array<int, kMaxPhases> shareOrder{};
  // The shares of a phase worked out from `reactions` at compile time
  // (SharesOf<reactions>, oxybar/share_terms.h); null: term by term.
  void (*shares)(double rt, const double* constants, MineralState& m, int code) = nullptr;
  std::span<const Method> methods;  // [0] the current method, [1] the old one
  // The report: an empty first line, a rule above every sample header, the
  // total of the cations' uncertainties, the end-members printed, and whether
  // a sample whose results are withheld loses its mineral tables from then on.
  bool leadingEmptyLine = false;
  bool ruleBeforeSampleHeader = false;
  bool cationSigmaTotal = false;
  bool withheldHidesTables = false;
  std::span<const std::string_view> reportedEndMembers;
  // The thermobarometers it offers and its default pairing ("NG09:NG85").
  PtHost ptHost = PtHost::kNone;
  std::string_view ptDefault;

  constexpr int PhaseCount() const { return static_cast<int>(phases.size()); }
  constexpr int ReactionCount() const { return static_cast<int>(reactions.size()); }
  // The stored analyses, then the parameters.
  constexpr int InputCount() const {
    return storedPhases * kOxideCount + static_cast<int>(parameters.size());
  }
  constexpr const Phase* PhaseOf(int code) const {
    return code >= 1 && code <= PhaseCount() ? &phases[static_cast<std::size_t>(code - 1)] : nullptr;
  }
  constexpr const Method& MethodOf(bool oldMethod) const {
    return methods[oldMethod && methods.size() > 1 ? 1 : 0];
  }
  constexpr bool HasOldMethod() const { return methods.size() > 1; }
  // Position in `inputs` of a phase's first parameter; 0 when it has none.
  constexpr int FirstParameter(int code) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i].phase == code) return storedPhases * kOxideCount + static_cast<int>(i) + 1;
    }
    return 0;
  }
};

constexpr PhaseShareTerms GatherShareTerms(const Assemblage& a, int phaseCode) {
  PhaseShareTerms gathered;
  for (int k = 1; k <= a.ReactionCount(); ++k) {
    const Reaction& r = a.reactions[static_cast<std::size_t>(k - 1)];
    const auto add = [&](int slot, double coefficient) {
      ShareTerm& t = gathered.terms[static_cast<std::size_t>(gathered.count++)];
      t.reaction = k;
      t.slot = slot;
      t.coefficient = coefficient;
      t.first = !gathered.hasTerm[static_cast<std::size_t>(k)];
      gathered.hasTerm[static_cast<std::size_t>(k)] = true;
      gathered.takesPart = true;
    };
    if (r.constant.phase == phaseCode && r.constant.value != nullptr) add(0, r.constant.coefficient);
    for (int i = 0; i < r.termCount; ++i) {
      const ActivityTerm& term = r.terms[static_cast<std::size_t>(i)];
      if (term.phase == phaseCode) add(term.slot, term.coefficient);
    }
  }
  return gathered;
}

}  // namespace ormic
