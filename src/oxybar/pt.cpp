// SPDX-License-Identifier: GPL-3.0-or-later
#include "oxybar/pt.h"

#include <cmath>

#include "chem/oxides.h"
#include "numeric/number_text.h"
#include "thermobar/solver.h"

namespace ormic {

namespace {

namespace tb = thermobar;

// FeO per wt % of Fe2O3 (FeO + 0.899809 Fe2O3 is the total iron as FeO).
constexpr double kFe2O3AsFeO = 0.899809;

// Every host other than kSpinel maps to garnet, including kNone. So the functions that must reject
// kNone test ptHost themselves.
tb::Assemblage ThermobarAssemblage(const Assemblage& a) {
  return a.ptHost == PtHost::kSpinel ? tb::Assemblage::kSpinel : tb::Assemblage::kGarnet;
}

// An empty text takes the assemblage's default. Text that fails to parse falls back silently to
// the library's default pairing, whereas CheckPtPairing reports the same text as an error.
tb::Pairing PairingOf(const Assemblage& a, std::string_view text) {
  const tb::Assemblage kind = ThermobarAssemblage(a);
  if (text.empty()) text = a.ptDefault;
  const tb::PairingChoice choice = tb::ParsePairing(text, kind);
  return choice.ok ? choice.pairing : tb::DefaultPairing(kind);
}

// "NG09 (Nimis & Grütter 2010, eq. 4)".
std::string Cited(const tb::Calibration& c) {
  std::string text(c.key);
  text += " (";
  text += c.cite;
  text += ')';
  return text;
}

// The pipeline's oxides (SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O
// K2O) as the thermobarometers take them (SiO2 TiO2 Al2O3 Cr2O3 FeO(total)
// MnO NiO MgO CaO Na2O K2O).
tb::Analysis ThermobarAnalysis(const MineralState& m, const ReadLine& line) {
  // The blank flag of each oxide is bit (index − 1) of line.blank, because the pipeline's oxide
  // indices start at 1.
  tb::Analysis a;
  a.present = true;
  const auto& x = m.analysis;
  const auto set = [&](tb::Oxide oxide, int from) {
    a.wt[oxide] = x[from];
    if ((line.blank >> (from - 1)) & 1u) a.blank |= tb::OxideBit(oxide);
  };
  set(tb::kSiO2, kSiO2);
  set(tb::kTiO2, kTiO2);
  set(tb::kAl2O3, kAl2O3);
  set(tb::kCr2O3, kCr2O3);
  set(tb::kMnO, kMnO);
  set(tb::kMgO, kMgO);
  set(tb::kCaO, kCaO);
  set(tb::kNa2O, kNa2O);
  set(tb::kK2O, kK2O);
  // Total iron; blank only when neither FeO nor Fe2O3 was given.
  const bool feoBlank = (line.blank >> (kFeO - 1)) & 1u;
  const bool fe2o3Blank = (line.blank >> (kFe2O3 - 1)) & 1u;
  // A blank iron oxide counts as 0. Example: FeO 8.0 and Fe2O3 1.0 give 8.0 + 0.899809 × 1.0 =
  // 8.899809 wt % total FeO.
  a.wt[tb::kFeO] = (feoBlank ? 0 : x[kFeO]) + kFe2O3AsFeO * (fe2o3Blank ? 0 : x[kFe2O3]);
  if (feoBlank && fe2o3Blank) a.blank |= tb::OxideBit(tb::kFeO);
  // NiO is not among the eleven pipeline oxides, so it comes from the line's own nio value and
  // nioBlank flag.
  a.wt[tb::kNiO] = line.nio;
  if (line.nioBlank) a.blank |= tb::OxideBit(tb::kNiO);
  return a;
}

// The words of `paragraph` in lines of at most 80 columns, indented by six.
void AppendWrapped(std::string& text, std::string_view paragraph) {
  // Example: a paragraph of 100 one-letter words puts 37 words on the first line. That is 6
  // columns of indent plus 37 × 2 − 1 = 73, which makes 79 columns.
  constexpr std::size_t kIndent = 6;
  constexpr std::size_t kWidth = 80;
  std::size_t column = 0;
  std::size_t at = 0;
  while (at < paragraph.size()) {
    std::size_t end = paragraph.find(' ', at);
    if (end == std::string_view::npos) end = paragraph.size();
    const std::string_view word = paragraph.substr(at, end - at);
    // Columns count characters, not the bytes of UTF-8.
    std::size_t width = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte "ü" counts as one
    // column.
    for (const char c : word) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // A word goes to a new line only when the current line already holds a word. A single word
    // wider than 74 columns therefore runs past column 80.
    if (column > 0 && column + 1 + width > kWidth) {
      text += '\n';
      column = 0;
    }
    if (column == 0) {
      text.append(kIndent, ' ');
      column = kIndent;
    } else {
      text += ' ';
      ++column;
    }
    text += word;
    column += width;
    // Skips the one space after the word. Two spaces in a row yield an empty word, which still
    // adds one separating space.
    at = end + 1;
  }
  // The text always ends with a newline. An empty paragraph adds just "\n".
  text += '\n';
}

std::string Warning(std::string_view what) {
  std::string text = "* warning: P and T from the analyses: ";
  text += what;
  return text;
}

}  // namespace

// error is written only when false is returned, and then it must point to a string.
bool CheckPtPairing(const Assemblage& a, std::string_view pairing, std::string* error) {
  if (a.ptHost == PtHost::kNone) {
    *error = std::string(a.name) + " offers no thermobarometers";
    return false;
  }
  const tb::PairingChoice choice =
      tb::ParsePairing(pairing.empty() ? a.ptDefault : pairing, ThermobarAssemblage(a));
  if (!choice.ok) *error = choice.error;
  return choice.ok;
}

tb::Pairing PtPairing(const Assemblage& a, const PtSettings& pt) {
  return PairingOf(a, pt.pairing);
}

std::string PtPairingKey(const Assemblage& a, const PtSettings& pt) {
  return tb::PairingKey(PairingOf(a, pt.pairing));
}

// A spinel pairing has no barometer, so only its thermometer is cited and P stays the sample's
// own.
std::string PtHeadLine(const Assemblage& a, const PtSettings& pt) {
  const tb::Pairing pairing = PairingOf(a, pt.pairing);
  if (pairing.assemblage == tb::Assemblage::kSpinel) {
    return "T from the analyses: " + Cited(tb::ThermometerInfo(pairing.thermometer)) +
           ", at each sample's P";
  }
  return "P and T from the analyses: " + Cited(tb::ThermometerInfo(pairing.thermometer)) +
         " with " + Cited(tb::BarometerInfo(pairing.barometer));
}

std::string PtAdviceText(const Assemblage& a) {
  if (a.ptHost == PtHost::kNone) return {};
  return std::string(tb::AdviceText(ThermobarAssemblage(a)));
}

std::string PtChoicesText(const Assemblage& a) {
  if (a.ptHost == PtHost::kNone) return std::string(a.name) + " offers no thermobarometers\n";
  const tb::Assemblage kind = ThermobarAssemblage(a);
  // The pairing from an empty text is the default, and it is used only to mark which entries print
  // "(default)".
  const tb::Pairing fallback = PairingOf(a, {});
  std::string text;
  const auto entry = [&text](const tb::Calibration& c, bool isDefault) {
    text += "  ";
    text += c.key;
    if (isDefault) text += " (default)";
    text += '\n';
    AppendWrapped(text, c.name);
    AppendWrapped(text, c.reference);
    if (!c.caveat.empty()) AppendWrapped(text, c.caveat);
  };
  text += "Thermometers:\n";
  for (const tb::Thermometer t : tb::Thermometers(kind)) {
    entry(tb::ThermometerInfo(t), t == fallback.thermometer);
  }
  // Only the garnet assemblage lists barometers. The spinel text describes a thermometer alone.
  if (kind == tb::Assemblage::kGarnet) {
    text += "Barometers:\n";
    for (const tb::Barometer b : tb::Barometers()) {
      entry(tb::BarometerInfo(b), b == fallback.barometer);
    }
    text += "A pairing is THERMOMETER:BAROMETER, e.g. --pt NG09:NG85 (the default).\n";
  } else {
    text += "A pairing is a thermometer alone, e.g. --pt BA91 (the default), at each sample's P\n"
            "(or --pressure KBAR where a table gives none; 15 kbar without it).\n";
  }
  return text;
}

// Gives the same entries as PtChoicesText, but as data. The list stays empty when the assemblage
// has no thermobarometers.
PtChoiceList PtChoicesOf(const Assemblage& a) {
  PtChoiceList list;
  if (a.ptHost == PtHost::kNone) return list;
  const tb::Assemblage kind = ThermobarAssemblage(a);
  const tb::Pairing fallback = PairingOf(a, {});
  const auto entry = [](const tb::Calibration& c, bool isDefault) {
    return PtCalibrationEntry{std::string(c.key), std::string(c.name), std::string(c.reference),
                              std::string(c.caveat), isDefault};
  };
  for (const tb::Thermometer t : tb::Thermometers(kind)) {
    list.thermometers.push_back(entry(tb::ThermometerInfo(t), t == fallback.thermometer));
  }
  if (kind == tb::Assemblage::kGarnet) {
    for (const tb::Barometer b : tb::Barometers()) {
      list.barometers.push_back(entry(tb::BarometerInfo(b), b == fallback.barometer));
    }
  }
  return list;
}

// The parts are joined without checking. A garnet key becomes "THERMOMETER:BAROMETER", a spinel
// key the thermometer alone.
std::string PtPairingOf(const Assemblage& a, std::string_view thermometer,
                        std::string_view barometer) {
  std::string key(thermometer);
  if (ThermobarAssemblage(a) == tb::Assemblage::kGarnet) key.append(":").append(barometer);
  return key;
}

// Unlike SolveSamplePt, the line is used as read, with no Fe-number expansion.
thermobar::Analysis ThermobarAnalysisOf(const ReadLine& line) {
  MineralState m;
  m.analysis = line.analysis;
  return ThermobarAnalysis(m, line);
}

void SolveSamplePt(CalcState& st, const ReadLine (&lines)[3], PtBasis* basis) {
  const Assemblage& a = *st.assemblage;
  SamplePt& pt = st.sample.pt;
  // Clearing pt and basis first means a failed solve leaves no values from an earlier sample.
  pt.Clear();
  if (basis != nullptr) *basis = PtBasis{};
  pt.pressureGiven = st.sample.pressure;
  pt.temperatureGiven = st.sample.temperature;
  const tb::Pairing pairing = PairingOf(a, st.pt.pairing);

  // The analyses as given, a line in the Fe-number form expanded at the
  // given conditions.
  const double entered = st.sample.temperature;
  // ExpandFeNumber runs with the sample temperature in kelvin. It is put back to the entered value
  // after the loop, because later steps add 273 themselves.
  st.sample.temperature = entered + 273;
  tb::SampleAnalyses sample;
  for (const ReadLine& line : lines) {
    const Phase* phase = a.PhaseOf(line.phaseCode);
    // Lines of unknown phases or with no P-T role take no part. When two lines share a role, the
    // later one replaces the earlier in both the slot and the analysis.
    if (phase == nullptr || phase->ptRole == PtRole::kNone) continue;
    MineralState m;
    m.analysis = line.analysis;
    ExpandFeNumber(st, m, line.phaseCode);
    const tb::Analysis analysis = ThermobarAnalysis(m, line);
    if (basis != nullptr) {
      // A role that is neither host nor orthopyroxene can only be olivine here, since kNone was
      // skipped above.
      const int slot = phase->ptRole == PtRole::kHost            ? tb::kHostSlot
                       : phase->ptRole == PtRole::kOrthopyroxene ? tb::kOpxSlot
                                                                 : tb::kOlivineSlot;
      basis->lines[slot] = line;
      basis->lines[slot].analysis = m.analysis;
      basis->slotGiven[slot] = true;
    }
    switch (phase->ptRole) {
      case PtRole::kHost: sample.host = analysis; break;
      case PtRole::kOrthopyroxene: sample.opx = analysis; break;
      case PtRole::kOlivine: sample.olivine = analysis; break;
      case PtRole::kNone: break;
    }
  }
  st.sample.temperature = entered;

  const tb::Assemblage kind = ThermobarAssemblage(a);
  // The spinel assemblage's P where the table gives none: the run's, or
  // 15 kbar.
  if (kind == tb::Assemblage::kSpinel && pt.pressureLacking) {
    // A NaN run pressure means none was set for the run. Only the spinel assemblage takes a
    // pressure that is not solved for.
    st.sample.pressure =
        std::isnan(st.pt.pressure) ? tb::kDefaultSpinelPressureKbar : st.pt.pressure;
  }
  const double spinelPressure = st.sample.pressure;
  const tb::Result result = tb::SolveSample(sample, pairing, spinelPressure);
  if (basis != nullptr) {
    basis->solved = result.status == tb::Status::kConverged;
    basis->analyses = sample;
    basis->pairing = pairing;
    basis->spinelPressure = spinelPressure;
  }
  pt.status = tb::StatusText(result.status);
  pt.iterations = result.iterations;

  // A garnet solve replaces both P and T. A spinel solve replaces only T, and P stays the given or
  // fallback value.
  if (result.status == tb::Status::kConverged) {
    pt.solved = true;
    st.sample.temperature = result.temperatureC;
    if (kind == tb::Assemblage::kGarnet) st.sample.pressure = result.pressureKbar;
    const std::string ranges = tb::RangesLeftText(pairing, result.rangesLeft);
    std::size_t start = 0;
    // Each line of the ranges text becomes its own warning. A trailing newline leaves start at the
    // end, so it adds no empty warning.
    while (start < ranges.size()) {
      std::size_t end = ranges.find('\n', start);
      if (end == std::string::npos) end = ranges.size();
      std::string line = ranges.substr(start, end - start);
      pt.Add(Warning(line));
      start = end + 1;
    }
  } else {
    std::string why(pt.status);
    if (result.status == tb::Status::kMissingOxides) {
      why += ": " + tb::MissingText(result.inputs, kind);
    } else if (result.status == tb::Status::kNotConverged) {
      why += " after " + std::to_string(tb::kMaxSteps) + " steps";
    }
    // What a failed solve falls back on: the given T (spinel: at its P,
    // which is always there), or P and T (garnet).
    const bool lacking = pt.temperatureLacking ||
                         (kind == tb::Assemblage::kGarnet && pt.pressureLacking);
    // Example: a garnet sample with T given but P lacking has nothing to fall back on, so
    // RunPipeline suppresses its results.
    if (lacking) {
      pt.nothingToFallBackOn = true;
      why += kind == tb::Assemblage::kGarnet ? "; no P and T given to fall back on: no results"
                                             : "; no T given to fall back on: no results";
    } else {
      why += kind == tb::Assemblage::kGarnet ? "; the given P and T were used"
                                             : "; the given T was used";
    }
    pt.Add(Warning(why));
  }
  // This is reported whether or not the solve converged.
  if (result.inputs.AnyAssumedZero()) {
    pt.Add(Warning("taken as 0 where not given: " + tb::AssumedZeroText(result.inputs, kind)));
  }
}

}  // namespace ormic
