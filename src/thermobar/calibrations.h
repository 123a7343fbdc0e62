// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue of thermometers and barometers (key, reference, calibration
// range, published uncertainty, assemblage), the default pairings, and the
// parser of a pairing such as "NG09:NG85" or "BA91".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ormic::thermobar {

enum class Assemblage : std::uint8_t {
  kGarnet,  // gt + opx + ol: P and T solved together
  kSpinel,  // sp + opx + ol: T at a given P
};

enum class Thermometer : std::uint8_t { kNg09, kHa84, kBkca, kBkcaNg10, kOw79, kBa91, kOw87, kLi95 };
enum class Barometer : std::uint8_t { kNg85, kNg85T98, kBkn };

// Where a calibration was made or is trusted, in degrees C and kbar. NaN
// leaves a side open.
struct CalibrationRange {
  double tMinC;
  double tMaxC;
  double pMinKbar;
  double pMaxKbar;
};

struct Calibration {
  std::string_view key;        // as written in a pairing
  std::string_view name;       // short description
  std::string_view reference;  // the full reference, equation included
  std::string_view cite;       // short: "Nimis & Grütter 2010, eq. 4"
  CalibrationRange range;      // all NaN when the sources give none
  std::string_view rangeNote;  // what the range means; empty when none
  double sigma;                // published 1 sigma (K or kbar); NaN when none
  std::string_view sigmaNote;  // where it comes from; "none" when none
  std::string_view caveat;     // what a user should know; empty when nothing
  bool inGarnet;               // offered in the garnet assemblage
  bool inSpinel;               // offered in the spinel assemblage
};

const Calibration& ThermometerInfo(Thermometer thermometer);
const Calibration& BarometerInfo(Barometer barometer);

// In the order they are offered.
std::span<const Thermometer> Thermometers(Assemblage assemblage);
std::span<const Barometer> Barometers();  // garnet assemblage only

// A thermometer with a barometer (garnet), or a thermometer at a given P
// (spinel; `barometer` is not read).
struct Pairing {
  Assemblage assemblage;
  Thermometer thermometer;
  Barometer barometer;
};

// Nimis & Grütter (2010) for cpx-free garnet peridotite; Ballhaus et al.
// (1991) for spinel peridotite, at an assumed pressure.
inline constexpr Pairing kDefaultGarnetPairing{Assemblage::kGarnet, Thermometer::kNg09, Barometer::kNg85};
inline constexpr Pairing kDefaultSpinelPairing{Assemblage::kSpinel, Thermometer::kBa91, Barometer::kNg85};
inline constexpr double kDefaultSpinelPressureKbar = 15;

constexpr Pairing DefaultPairing(Assemblage assemblage) {
  return assemblage == Assemblage::kGarnet ? kDefaultGarnetPairing : kDefaultSpinelPairing;
}

// "NG09:NG85" in the garnet assemblage, "BA91" in the spinel one; keys as
// listed (case matters), blanks around them ignored. On failure `error` says
// what is wrong and names the valid choices.
struct PairingChoice {
  bool ok = false;
  Pairing pairing{};
  std::string error;
};
PairingChoice ParsePairing(std::string_view text, Assemblage assemblage);

// The text ParsePairing reads back: "NG09:NG85", "BA91".
std::string PairingKey(const Pairing& pairing);

// Which pairings to choose, in two or three sentences.
std::string_view AdviceText(Assemblage assemblage);

// Which calibration ranges a result leaves, as bits.
enum RangeLeft : std::uint8_t {
  kThermometerT = 1,
  kThermometerP = 2,
  kBarometerT = 4,
  kBarometerP = 8,
};
std::uint8_t RangesLeft(const Pairing& pairing, double temperatureK, double pressureKbar);
// One line per range left, for a report's warnings ("" when none).
std::string RangesLeftText(const Pairing& pairing, std::uint8_t rangesLeft);

}  // namespace ormic::thermobar
