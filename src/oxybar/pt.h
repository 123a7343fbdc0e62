// SPDX-License-Identifier: GPL-3.0-or-later
// P and T of a sample from its own analyses, for a run that takes them from
// there (PtSettings): the thermobarometers the assemblage offers, the
// analyses as the sample gives them, the solve, and the lines the report and
// the results table show of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/calc_state.h"
#include "thermobar/solver.h"

namespace ormic {

// A mineral line as read, before its preparation.
struct ReadLine {
  Vec1<double, kOxideCount> analysis;
  std::string name;
  int phaseCode = 0;
  // Of a table: the oxides whose cells were empty (bit i - 1 for oxide i of
  // the analysis) and NiO when the table has it; a sample file gives every
  // value and no NiO (0).
  unsigned blank = 0;
  double nio = 0;
  bool nioBlank = false;
};

// Whether `pairing` ("NG09:NG85", "BA91"; empty: the default) is one the
// assemblage offers; otherwise *error says why and names the choices.
bool CheckPtPairing(const Assemblage& a, std::string_view pairing, std::string* error);

// The pairing a run uses.
thermobar::Pairing PtPairing(const Assemblage& a, const PtSettings& pt);

// The pairing a run uses, as written ("NG09:NG85").
std::string PtPairingKey(const Assemblage& a, const PtSettings& pt);

// The report head's line: "P and T from the analyses: NG09 (Nimis & Grütter
// 2010, eq. 4) with NG85 (Nickel & Green 1985, eq. 5)".
std::string PtHeadLine(const Assemblage& a, const PtSettings& pt);

// Which pairings to choose, in a few sentences.
std::string PtAdviceText(const Assemblage& a);

// The choices of an assemblage, one per line, with their references and the
// default marked (the batch mode's --pt list).
std::string PtChoicesText(const Assemblage& a);

// The thermobarometers of an assemblage as a shell lists them: key, short
// name, full reference and what a user should know, in the order offered.
struct PtCalibrationEntry {
  std::string key;
  std::string name;
  std::string reference;
  std::string caveat;
  bool isDefault = false;
};
struct PtChoiceList {
  std::vector<PtCalibrationEntry> thermometers;
  std::vector<PtCalibrationEntry> barometers;  // empty: T alone, at a given P
};
PtChoiceList PtChoicesOf(const Assemblage& a);

// "NG09:NG85" of a thermometer and a barometer key; the thermometer alone
// where the assemblage has no barometers.
std::string PtPairingOf(const Assemblage& a, std::string_view thermometer,
                        std::string_view barometer);

// Solves the P and T of the sample from its three lines (as read, the sample's
// given P and T in st.sample) and sets st.sample.pt; when the solve succeeds,
// st.sample.pressure and st.sample.temperature (deg C) become its values.
// The sample's lines outside the assemblage's roles are left out; a phase
// the sample does not give is absent.
// What the solve worked on, for the uncertainties of its P and T: the
// analyses as the thermobarometers took them and, by slot (host, opx,
// olivine), the line they came from with its analysis as expanded.
struct PtBasis {
  bool solved = false;
  thermobar::SampleAnalyses analyses;
  thermobar::Pairing pairing{};
  double spinelPressure = 0;  // kbar: the P the spinel assemblage's T is at
  ReadLine lines[thermobar::kSlotCount];  // analysis as expanded
  bool slotGiven[thermobar::kSlotCount] = {};
};

void SolveSamplePt(CalcState& st, const ReadLine (&lines)[3], PtBasis* basis = nullptr);

// The analysis of a line as the thermobarometers take it (total iron as FeO,
// NiO, blanks).
thermobar::Analysis ThermobarAnalysisOf(const ReadLine& line);

}  // namespace ormic
