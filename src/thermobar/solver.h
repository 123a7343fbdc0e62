// SPDX-License-Identifier: GPL-3.0-or-later
// P and T of a sample from its own minerals. Garnet assemblage: thermometer
// and barometer iterated to a common point. Spinel assemblage: a thermometer
// evaluated once at a given pressure. Nothing is allocated per sample.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "thermobar/calibrations.h"
#include "thermobar/cations.h"
#include "thermobar/sites.h"

namespace ormic::thermobar {

inline constexpr double kStartPressureKbar = 40;
inline constexpr double kStartTemperatureK = 1200;  // only feeds the first convergence test
inline constexpr double kToleranceK = 0.1;
inline constexpr double kToleranceKbar = 0.1;
inline constexpr int kMaxSteps = 100;

enum class Status : std::uint8_t { kConverged, kNotConverged, kNotFinite, kMissingOxides };
// "converged", "not converged", "not finite", "missing oxides".
std::string_view StatusText(Status status);

// The three analyses of a sample. The first is garnet or spinel, as the
// pairing's assemblage says.
struct SampleAnalyses {
  Analysis host;
  Analysis opx;
  Analysis olivine;
};

// Positions of the minerals in SampleAnalyses and InputCheck.
enum Slot : int { kHostSlot, kOpxSlot, kOlivineSlot };
inline constexpr int kSlotCount = 3;

Mineral SlotMineral(Assemblage assemblage, int slot);

// What the blanks of a sample's analyses mean for the calculation.
struct InputCheck {
  std::array<OxideMask, kSlotCount> missing{};      // required oxides left blank
  std::array<OxideMask, kSlotCount> assumedZero{};  // minor oxides left blank, taken as 0
  std::uint8_t absent = 0;                          // bit per slot: no analysis at all

  bool Complete() const { return absent == 0 && !(missing[0] | missing[1] | missing[2]); }
  bool AnyAssumedZero() const { return (assumedZero[0] | assumedZero[1] | assumedZero[2]) != 0; }
};

InputCheck CheckInputs(const SampleAnalyses& sample, Assemblage assemblage);

// "opx CaO; no olivine analysis" and "garnet MnO; opx TiO2, Na2O" ("" when none).
std::string MissingText(const InputCheck& check, Assemblage assemblage);
std::string AssumedZeroText(const InputCheck& check, Assemblage assemblage);

struct Result {
  Status status = Status::kMissingOxides;
  // Only a converged result has them; otherwise NaN.
  double temperatureK = std::numeric_limits<double>::quiet_NaN();
  double temperatureC = std::numeric_limits<double>::quiet_NaN();
  double pressureKbar = std::numeric_limits<double>::quiet_NaN();
  int iterations = 0;  // steps taken; 0 for the spinel assemblage and missing oxides
  InputCheck inputs;
  std::uint8_t rangesLeft = 0;  // RangeLeft bits of a converged result
};

// Errors added to each calibration's own result (the thermometer's T, the
// barometer's P) at every step; a draw of the Monte-Carlo check gives them.
struct Offsets {
  double temperatureK = 0;
  double pressureKbar = 0;
};

// The solve of one sample: the input check, the recalculation and the P-T
// solve of the pairing. P is read for the spinel assemblage only.
Result SolveSample(const SampleAnalyses& sample, const Pairing& pairing,
                   double spinelPressureKbar = kDefaultSpinelPressureKbar,
                   Offsets offsets = {});

// The recalculated minerals of a sample whose analyses are complete, for
// single calibration evaluations; false when they are not.
bool PrepareGarnet(const SampleAnalyses& sample, GarnetAssemblage& out);
bool PrepareSpinel(const SampleAnalyses& sample, SpinelAssemblage& out);

// The steps of a garnet-assemblage solve (tests, diagnostics).
struct IterationTrace {
  int steps = 0;
  std::array<double, kMaxSteps> temperatureK{};
  std::array<double, kMaxSteps> pressureKbar{};
};

// The iteration on a prepared assemblage: T_k = f(P_{k-1}), then P_k = g(T_k),
// until both |dT| < 0.1 K and |dP| < 0.1 kbar, at most kMaxSteps steps.
Result SolveGarnet(const GarnetAssemblage& assemblage, Thermometer thermometer, Barometer barometer,
                   IterationTrace* trace = nullptr, double startPressureKbar = kStartPressureKbar,
                   Offsets offsets = {});
// One evaluation at the given pressure.
Result EvaluateSpinel(const SpinelAssemblage& assemblage, Thermometer thermometer,
                      double pressureKbar, Offsets offsets = {});

// A single calibration at P (kbar) or T (K). A thermometer not offered in the
// assemblage gives NaN.
double GarnetTemperature(const GarnetAssemblage& assemblage, Thermometer thermometer, double P);
double GarnetPressure(const GarnetAssemblage& assemblage, Barometer barometer, double T);
double SpinelTemperature(const SpinelAssemblage& assemblage, Thermometer thermometer, double P);

}  // namespace ormic::thermobar
