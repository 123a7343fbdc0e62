// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue of calibrations, the default pairings and the pairing parser.
#include "thermobar/calibrations.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ormic::thermobar {

namespace {

// NaN marks an open side of a range and a missing sigma. Below and Above skip a NaN bound, so an
// entry whose four bounds are all kOpen is never reported as out of range.
constexpr double kOpen = std::numeric_limits<double>::quiet_NaN();

// Arguments go in the order of CalibrationRange's fields: T bounds in °C first, then P bounds in
// kbar.
constexpr CalibrationRange Range(double tMinC, double tMaxC, double pMinKbar, double pMaxKbar) {
  return {tMinC, tMaxC, pMinKbar, pMaxKbar};
}

// Indexed by Thermometer.
const std::array<Calibration, 8> kThermometers{{
    {.key = "NG09",
     .name = "opx–garnet Fe–Mg (Nimis & Grütter 2010)",
     .reference = "Nimis, P. & Grütter, H. (2010) Internally consistent geothermometers for garnet "
                  "peridotites and pyroxenites. Contrib. Mineral. Petrol. 159, 411–427, eq. 4",
     .cite = "Nimis & Grütter 2010, eq. 4",
     .range = Range(900, kOpen, kOpen, kOpen),
     .rangeNote = "accuracy below about 900 °C not demonstrated by experiments",
     .sigma = 35,
     .sigmaNote = "about ±35 °C: NG10 accept |T(NG09) − T(TA98)| ≤ 70 °C, about two standard "
                  "errors",
     .caveat = "",
     .inGarnet = true,
     .inSpinel = false},
    {.key = "HA84",
     .name = "garnet–opx Fe–Mg (Harley 1984)",
     .reference = "Harley, S.L. (1984) An experimental study of the partitioning of Fe and Mg "
                  "between garnet and orthopyroxene. Contrib. Mineral. Petrol. 86, 359–373, eq. 11",
     .cite = "Harley 1984, eq. 11",
     .range = Range(900, 1200, 5, 30),
     .rangeNote = "experiments in FMAS and CFMAS, about 900–1200 °C and 5–30 kbar",
     .sigma = kOpen,
     .sigmaNote = "none",
     .caveat = "precise, but up to about 150 °C off TA98 far from 1100 °C (NG10)",
     .inGarnet = true,
     .inSpinel = false},
    {.key = "BKCa",
     .name = "Ca in opx (Brey & Köhler 1990)",
     .reference = "Brey, G.P. & Köhler, T. (1990) Geothermobarometry in four-phase lherzolites II. "
                  "New thermobarometers, and practical assessment of existing thermobarometers. "
                  "J. Petrol. 31, 1353–1378, eq. 10",
     .cite = "Brey & Köhler 1990, eq. 10",
     .range = Range(900, 1400, 10, 60),
     .rangeNote = "experiments of Brey et al. (1990), 10–60 kbar, 900–1400 °C",
     .sigma = kOpen,
     .sigmaNote = "none",
     .caveat = "assumes opx saturated in Ca: a minimum T without coexisting cpx",
     .inGarnet = true,
     .inSpinel = true},
    {.key = "BKCa+NG10",
     .name = "Ca in opx (Brey & Köhler 1990) with the Nimis & Grütter (2010) correction",
     .reference = "Brey, G.P. & Köhler, T. (1990) Geothermobarometry in four-phase lherzolites II. "
                  "New thermobarometers, and practical assessment of existing thermobarometers. "
                  "J. Petrol. 31, 1353–1378, eq. 10; corrected by Nimis, P. & Grütter, H. (2010) "
                  "Internally consistent geothermometers for garnet peridotites and pyroxenites. "
                  "Contrib. Mineral. Petrol. 159, 411–427, eq. 1",
     .cite = "Brey & Köhler 1990, eq. 10, corrected by Nimis & Grütter 2010, eq. 1",
     .range = Range(900, 1400, 10, 60),
     .rangeNote = "the experiments behind BKCa, 10–60 kbar, 900–1400 °C",
     .sigma = kOpen,
     .sigmaNote = "none",
     .caveat = "assumes opx saturated in Ca: a minimum T without coexisting cpx",
     .inGarnet = true,
     .inSpinel = true},
    {.key = "OW79",
     .name = "olivine–garnet Fe–Mg (O'Neill & Wood 1979)",
     .reference = "O'Neill, H.St.C. & Wood, B.J. (1979) An experimental study of Fe–Mg "
                  "partitioning between garnet and olivine and its calibration as a "
                  "geothermometer. Contrib. Mineral. Petrol. 70, 59–70, eq. 26; volume term as "
                  "corrected by O'Neill, H.St.C. (1980) Contrib. Mineral. Petrol. 72, 337",
     .cite = "O'Neill & Wood 1979, eq. 26, with O'Neill 1980",
     .range = Range(kOpen, kOpen, kOpen, kOpen),
     .rangeNote = "",
     .sigma = kOpen,
     .sigmaNote = "none",
     .caveat = "imprecise: more than 200 °C off TA98 (NG10)",
     .inGarnet = true,
     .inSpinel = false},
    {.key = "BA91",
     .name = "olivine–spinel Mg–Fe2+ (Ballhaus et al. 1991)",
     .reference = "Ballhaus, C., Berry, R.F. & Green, D.H. (1991) High pressure experimental "
                  "calibration of the olivine–orthopyroxene–spinel oxygen geobarometer: "
                  "implications for the oxidation state of the upper mantle. Contrib. Mineral. "
                  "Petrol. 107, 27–40 (thermometer on p. 35)",
     .cite = "Ballhaus, Berry & Green 1991",
     .range = Range(kOpen, kOpen, kOpen, kOpen),
     .rangeNote = "",
     .sigma = kOpen,
     .sigmaNote = "none",
     .caveat = "olivine–spinel exchange goes on during cooling: often below pyroxene thermometers",
     .inGarnet = false,
     .inSpinel = true},
    {.key = "OW87",
     .name = "olivine–spinel Mg–Fe2+ (O'Neill & Wall 1987)",
     .reference = "O'Neill, H.St.C. & Wall, V.J. (1987) The olivine–orthopyroxene–spinel oxygen "
                  "geobarometer, the nickel precipitation curve, and the oxygen fugacity of the "
                  "Earth's upper mantle. J. Petrol. 28, 1169–1191, eq. 20",
     .cite = "O'Neill & Wall 1987, eq. 20",
     .range = Range(kOpen, kOpen, kOpen, kOpen),
     .rangeNote = "",
     .sigma = kOpen,
     .sigmaNote = "none",
     .caveat = "",
     .inGarnet = false,
     .inSpinel = true},
    {.key = "LI95",
     .name = "olivine–spinel Mg–Fe2+ (Li et al. 1995)",
     .reference = "Li, J., Kornprobst, J., Vielzeuf, D. & Fabriès, J. (1995) An improved "
                  "experimental calibration of the olivine–spinel geothermometer. Chinese J. "
                  "Geochem. 14, 68–77, eqs. 9–10",
     .cite = "Li, Kornprobst, Vielzeuf & Fabriès 1995, eqs. 9–10",
     .range = Range(kOpen, kOpen, kOpen, kOpen),
     .rangeNote = "",
     .sigma = kOpen,
     .sigmaNote = "none",
     .caveat = "constants not yet checked against the paper",
     .inGarnet = false,
     .inSpinel = true},
}};

// Indexed by Barometer.
const std::array<Calibration, 3> kBarometers{{
    {.key = "NG85",
     .name = "Al in opx with garnet (Nickel & Green 1985)",
     .reference = "Nickel, K.G. & Green, D.H. (1985) Empirical geothermobarometry for garnet "
                  "peridotites and implications for the nature of the lithosphere, kimberlites "
                  "and diamonds. Earth Planet. Sci. Lett. 73, 158–170, eq. 5",
     .cite = "Nickel & Green 1985, eq. 5",
     .range = Range(kOpen, kOpen, kOpen, 60),
     .rangeNote = "may read low above about 60 kbar (NG10)",
     .sigma = kOpen,
     .sigmaNote = "none",
     .caveat = "",
     .inGarnet = true,
     .inSpinel = false},
    {.key = "NG85-T98",
     .name = "Al in opx with garnet, Ti-corrected Mg-Tschermak (Nickel & Green 1985; Taylor 1998)",
     .reference = "Nickel, K.G. & Green, D.H. (1985) Empirical geothermobarometry for garnet "
                  "peridotites and implications for the nature of the lithosphere, kimberlites "
                  "and diamonds. Earth Planet. Sci. Lett. 73, 158–170, eq. 5; Mg-Tschermak of "
                  "Taylor, W.R. (1998) N. Jb. Miner. Abh. 172, 381–408",
     .cite = "Nickel & Green 1985, eq. 5, with the Ti correction of Taylor 1998",
     .range = Range(kOpen, kOpen, kOpen, 60),
     .rangeNote = "as NG85, may read low above about 60 kbar",
     .sigma = kOpen,
     .sigmaNote = "none",
     .caveat = "",
     .inGarnet = true,
     .inSpinel = false},
    {.key = "BKN",
     .name = "Al in opx with garnet (Brey & Köhler 1990)",
     .reference = "Brey, G.P. & Köhler, T. (1990) Geothermobarometry in four-phase lherzolites II. "
                  "New thermobarometers, and practical assessment of existing thermobarometers. "
                  "J. Petrol. 31, 1353–1378, Table 3",
     .cite = "Brey & Köhler 1990, Table 3",
     .range = Range(900, 1400, 10, 60),
     .rangeNote = "experiments at 10–60 kbar, 900–1400 °C; refitted for 60–100 kbar by Brey et "
                  "al. (2008)",
     .sigma = kOpen,
     .sigmaNote = "none",
     .caveat = "",
     .inGarnet = true,
     .inSpinel = false},
}};

// Garnet thermometers in the order they are offered, with the default NG09 first. Lookups go
// through these lists, not through the inGarnet and inSpinel flags, so a new thermometer must be
// added here as well as to the catalogue. BKCa and BKCa+NG10 appear in both lists.
constexpr std::array<Thermometer, 5> kGarnetThermometers{
    Thermometer::kNg09, Thermometer::kHa84, Thermometer::kBkca, Thermometer::kBkcaNg10,
    Thermometer::kOw79};
// Spinel thermometers, with the default BA91 first.
constexpr std::array<Thermometer, 5> kSpinelThermometers{
    Thermometer::kBa91, Thermometer::kOw87, Thermometer::kLi95, Thermometer::kBkca,
    Thermometer::kBkcaNg10};
// Every barometer, each offered only in the garnet assemblage.
constexpr std::array<Barometer, 3> kAllBarometers{Barometer::kNg85, Barometer::kNg85T98,
                                                  Barometer::kBkn};

// Any value other than kGarnet gets the spinel text.
std::string_view AssemblageName(Assemblage assemblage) {
  return assemblage == Assemblage::kGarnet ? "garnet assemblage (gt + opx + ol)"
                                           : "spinel assemblage (sp + opx + ol)";
}

// Strips only spaces and tabs, so " NG09\t" becomes "NG09". Empty or all-blank text gives an empty
// view, which the error builders report as "no thermometer given" or "no barometer given".
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Folds only ASCII A–Z to lower case; any other byte must match exactly. Different lengths fail
// before any character is compared.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Joins the keys in the order of the span, with ", " between them. For example, the garnet list
// gives "NG09, HA84, BKCa, BKCa+NG10, OW79".
template <class Id>
std::string KeyList(std::span<const Id> ids, const Calibration& (*info)(Id)) {
  std::string list;
  for (Id id : ids) {
    if (!list.empty()) list += ", ";
    list += info(id).key;
  }
  return list;
}

std::string ThermometerList(Assemblage assemblage) {
  return KeyList<Thermometer>(Thermometers(assemblage), ThermometerInfo);
}

// Gives "NG85, NG85-T98, BKN".
std::string BarometerList() { return KeyList<Barometer>(Barometers(), BarometerInfo); }

// A key of any calibration written in another case, for the hint.
std::string_view KeyInOtherCase(std::string_view name) {
  // Searches the thermometers, then the barometers, whatever the assemblage, and returns the first
  // key that matches. The hint can therefore name a key not offered where the user is working:
  // "ba91" in the garnet assemblage suggests BA91. An empty view means no hint.
  for (const Calibration& c : kThermometers) {
    if (SameIgnoringCase(c.key, name)) return c.key;
  }
  for (const Calibration& c : kBarometers) {
    if (SameIgnoringCase(c.key, name)) return c.key;
  }
  return {};
}

// Exact, case-sensitive match against the keys of this assemblage's list only. *found is written
// only on success, and `found` must point to a Thermometer.
bool FindThermometer(std::string_view name, Assemblage assemblage, Thermometer* found) {
  for (Thermometer t : Thermometers(assemblage)) {
    if (ThermometerInfo(t).key == name) {
      *found = t;
      return true;
    }
  }
  return false;
}

// Same as FindThermometer, over every barometer.
bool FindBarometer(std::string_view name, Barometer* found) {
  for (Barometer b : Barometers()) {
    if (BarometerInfo(b).key == name) {
      *found = b;
      return true;
    }
  }
  return false;
}

// Wraps the name in double quotes without escaping anything inside it.
std::string Quoted(std::string_view name) {
  std::string text(1, '"');
  text += name;
  text += '"';
  return text;
}

// Why `name` is not a thermometer of `assemblage`, with the valid choices.
std::string ThermometerError(std::string_view name, Assemblage assemblage) {
  // This suffix ends every message. The checks below run from most to least specific: the other
  // assemblage's thermometer, then a barometer key, then empty text, then a case hint, then a
  // plain unknown. For example, "BA91" in the garnet assemblage yields "BA91 is a thermometer of
  // the spinel assemblage (sp + opx + ol); the garnet assemblage (gt + opx + ol) offers NG09, …".
  const std::string choices =
      "; the " + std::string(AssemblageName(assemblage)) + " offers " + ThermometerList(assemblage);
  const Assemblage other =
      assemblage == Assemblage::kGarnet ? Assemblage::kSpinel : Assemblage::kGarnet;
  // Only used as out-parameters of the lookups; their values are never read.
  Thermometer t;
  Barometer b;
  if (FindThermometer(name, other, &t)) {
    return std::string(name) + " is a thermometer of the " + std::string(AssemblageName(other)) +
           choices;
  }
  if (FindBarometer(name, &b)) {
    // In the spinel assemblage, a barometer key cannot be used at all.
    if (assemblage == Assemblage::kSpinel) {
      return std::string(name) + " is a barometer of the garnet assemblage; the spinel assemblage "
             "has none (P is given)" + choices;
    }
    // In the garnet assemblage, a barometer key written alone is taken as a misplaced barometer.
    // "NG85" suggests "NG09:NG85".
    return std::string(name) + " is a barometer; write THERMOMETER:BAROMETER, e.g. NG09:" +
           std::string(name) + choices;
  }
  // Reached for blank text or input such as ":NG85", where Trim left nothing before the colon.
  if (name.empty()) return "no thermometer given" + choices;
  // "ng09" gives "(names are case-sensitive: NG09?)".
  const std::string_view otherCase = KeyInOtherCase(name);
  if (!otherCase.empty()) {
    return "unknown thermometer " + Quoted(name) + " (names are case-sensitive: " +
           std::string(otherCase) + "?)" + choices;
  }
  return "unknown thermometer " + Quoted(name) + choices;
}

std::string BarometerError(std::string_view name) {
  const std::string choices = "; the barometers are " + BarometerList();
  Thermometer t;
  // A thermometer key from either assemblage after the colon, e.g. "NG09:BA91", is named as a
  // thermometer rather than as unknown.
  if (FindThermometer(name, Assemblage::kGarnet, &t) ||
      FindThermometer(name, Assemblage::kSpinel, &t)) {
    return std::string(name) + " is a thermometer, not a barometer" + choices;
  }
  // Reached for "NG09:" or "NG09:  ".
  if (name.empty()) return "no barometer given after ':'" + choices;
  const std::string_view otherCase = KeyInOtherCase(name);
  if (!otherCase.empty()) {
    return "unknown barometer " + Quoted(name) + " (names are case-sensitive: " +
           std::string(otherCase) + "?)" + choices;
  }
  return "unknown barometer " + Quoted(name) + choices;
}

// Leaves `ok` false and `pairing` value-initialised, so callers must test `ok` before using the
// pairing.
PairingChoice Failure(std::string error) {
  PairingChoice choice;
  choice.error = std::move(error);
  return choice;
}

// A NaN bound is an open side. A NaN value also fails both comparisons, so it is never flagged.
// With tMinC 900, a value of 850 makes Below true.
bool Below(double value, double bound) { return !std::isnan(bound) && value < bound; }
bool Above(double value, double bound) { return !std::isnan(bound) && value > bound; }

// %g prints 900 rather than 900.000000. Both bounds give "900–1200 °C", a low bound alone gives
// "900 °C and above", and otherwise the text is "up to 60 kbar". A range bit is set only when a
// bound on that side is a number, so callers always pass at least one.
std::string BoundsText(double low, double high, const char* unit) {
  char text[64];
  if (!std::isnan(low) && !std::isnan(high)) {
    std::snprintf(text, sizeof text, "%g–%g %s", low, high, unit);
  } else if (!std::isnan(low)) {
    std::snprintf(text, sizeof text, "%g %s and above", low, unit);
  } else {
    std::snprintf(text, sizeof text, "up to %g %s", high, unit);
  }
  return text;
}

// Lines are separated by '\n' with none trailing. A typical line: "NG09: T outside its calibration
// range, 900 °C and above (accuracy below about 900 °C not demonstrated by experiments)".
void AddRangeLine(std::string& text, const Calibration& c, bool temperature) {
  if (!text.empty()) text += '\n';
  text += c.key;
  text += temperature ? ": T outside its calibration range, " : ": P outside its calibration range, ";
  text += temperature ? BoundsText(c.range.tMinC, c.range.tMaxC, "°C")
                      : BoundsText(c.range.pMinKbar, c.range.pMaxKbar, "kbar");
  text += " (";
  text += c.rangeNote;
  text += ')';
}

// Tests T against the T bounds and P against the P bounds of one calibration. The caller chooses
// which bits to set, so the same helper serves thermometer and barometer. HA84 at 1250 °C and 35
// kbar sets both tBit and pBit.
std::uint8_t RangeBits(const Calibration& c, double temperatureC, double pressureKbar,
                       std::uint8_t tBit, std::uint8_t pBit) {
  std::uint8_t bits = 0;
  if (Below(temperatureC, c.range.tMinC) || Above(temperatureC, c.range.tMaxC)) bits |= tBit;
  if (Below(pressureKbar, c.range.pMinKbar) || Above(pressureKbar, c.range.pMaxKbar)) bits |= pBit;
  return bits;
}

}  // namespace

// Indexes by the enum's value, so kThermometers must stay in the order of Thermometer's
// declaration: kNg09 at 0 through kLi95 at 7.
const Calibration& ThermometerInfo(Thermometer thermometer) {
  return kThermometers[static_cast<std::size_t>(thermometer)];
}

// kBarometers must likewise follow Barometer's order: kNg85, kNg85T98, kBkn.
const Calibration& BarometerInfo(Barometer barometer) {
  return kBarometers[static_cast<std::size_t>(barometer)];
}

// Any assemblage other than garnet gets the spinel list. The spans view namespace-scope arrays and
// so remain valid for the life of the program.
std::span<const Thermometer> Thermometers(Assemblage assemblage) {
  if (assemblage == Assemblage::kGarnet) return kGarnetThermometers;
  return kSpinelThermometers;
}

std::span<const Barometer> Barometers() { return kAllBarometers; }

PairingChoice ParsePairing(std::string_view text, Assemblage assemblage) {
  // Only the first colon splits the text. When there is no colon, substr(0, npos) takes the whole
  // text as the thermometer.
  const std::size_t colon = text.find(':');
  const std::string_view first = Trim(text.substr(0, colon));
  Thermometer thermometer;

  // In the spinel assemblage any colon is rejected, even in "BA91:", before the thermometer is
  // looked up.
  if (assemblage == Assemblage::kSpinel) {
    if (colon != std::string_view::npos) {
      return Failure("the spinel assemblage has no barometer (P is given): write a thermometer "
                     "alone, one of " + ThermometerList(assemblage));
    }
    if (!FindThermometer(first, assemblage, &thermometer)) {
      return Failure(ThermometerError(first, assemblage));
    }
    // `barometer` is not read for spinel; kNg85 matches kDefaultSpinelPairing.
    return {true, {assemblage, thermometer, Barometer::kNg85}, {}};
  }

  // The thermometer is checked before the colon, so a bad thermometer is reported even when the
  // barometer is also missing.
  if (!FindThermometer(first, assemblage, &thermometer)) {
    return Failure(ThermometerError(first, assemblage));
  }
  if (colon == std::string_view::npos) {
    // "NG09" alone gives "NG09 needs a barometer: write NG09:BAROMETER with one of NG85, NG85-T98,
    // BKN".
    return Failure(std::string(first) + " needs a barometer: write " + std::string(first) +
                   ":BAROMETER with one of " + BarometerList());
  }
  const std::string_view second = Trim(text.substr(colon + 1));
  // A second colon, as in "NG09:NG85:BKN", is rejected, and the message quotes the whole untrimmed
  // input.
  if (second.find(':') != std::string_view::npos) {
    return Failure("one thermometer and one barometer, e.g. NG09:NG85; got " + Quoted(text));
  }
  Barometer barometer;
  if (!FindBarometer(second, &barometer)) return Failure(BarometerError(second));
  return {true, {assemblage, thermometer, barometer}, {}};
}

// Both texts are string literals, so the returned views never dangle.
std::string_view AdviceText(Assemblage assemblage) {
  if (assemblage == Assemblage::kGarnet) {
    return "For garnet peridotite without clinopyroxene, Nimis & Grütter (2010) recommend their\n"
           "opx-garnet thermometer (NG09) with the NG85 barometer, the default. BKCa (with or\n"
           "without NG10) gives a minimum T without cpx; HA84 is precise but biased away from\n"
           "about 1100 °C; OW79 is too imprecise for more than a check. BKN and NG85-T98 are\n"
           "alternative barometers.";
  }
  return "Spinel peridotite has no usable barometer: P is the sample's (15 kbar is customary).\n"
         "Ballhaus, Berry & Green (1991) take T from their olivine-spinel thermometer (BA91),\n"
         "the default; OW87 and LI95 are options (LI95's constants are not verified against\n"
         "the paper), and BKCa (with or without NG10) is a check when cpx is present.";
}

// Spinel keys omit the barometer because ParsePairing rejects a colon there; this is what lets the
// key be read back. {garnet, kHa84, kBkn} gives "HA84:BKN".
std::string PairingKey(const Pairing& pairing) {
  std::string key(ThermometerInfo(pairing.thermometer).key);
  if (pairing.assemblage == Assemblage::kGarnet) {
    key += ':';
    key += BarometerInfo(pairing.barometer).key;
  }
  return key;
}

std::uint8_t RangesLeft(const Pairing& pairing, double temperatureK, double pressureKbar) {
  // Ranges are stored in °C, so 1473.15 K becomes 1200 °C before the comparison. Pressure is
  // already in kbar.
  const double temperatureC = temperatureK - 273.15;
  std::uint8_t bits = RangeBits(ThermometerInfo(pairing.thermometer), temperatureC, pressureKbar,
                                kThermometerT, kThermometerP);
  // A spinel pairing's barometer is never checked, so kBarometerT and kBarometerP stay clear for
  // it. For example, NG09:NG85 at 1123.15 K (850 °C) and 65 kbar returns kThermometerT |
  // kBarometerP = 9.
  if (pairing.assemblage == Assemblage::kGarnet) {
    bits |= RangeBits(BarometerInfo(pairing.barometer), temperatureC, pressureKbar, kBarometerT,
                      kBarometerP);
  }
  return bits;
}

// Writes one line per set bit, in the order thermometer T, thermometer P, barometer T, barometer
// P. Zero gives "". BarometerInfo is read for spinel pairings too, but their barometer bits are
// never set.
std::string RangesLeftText(const Pairing& pairing, std::uint8_t rangesLeft) {
  std::string text;
  const Calibration& t = ThermometerInfo(pairing.thermometer);
  const Calibration& b = BarometerInfo(pairing.barometer);
  if (rangesLeft & kThermometerT) AddRangeLine(text, t, true);
  if (rangesLeft & kThermometerP) AddRangeLine(text, t, false);
  if (rangesLeft & kBarometerT) AddRangeLine(text, b, true);
  if (rangesLeft & kBarometerP) AddRangeLine(text, b, false);
  return text;
}

}  // namespace ormic::thermobar
