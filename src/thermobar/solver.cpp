// SPDX-License-Identifier: GPL-3.0-or-later
// The input check, the dispatch to the calibrations and the P-T iteration.
#include "thermobar/solver.h"

#include <cmath>

#include "thermobar/equations.h"

namespace ormic::thermobar {

namespace {

// The common failure value: the dispatchers return it, and a Result that has not converged keeps
// it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An infinite ln K_D or ln Ca (a zero Fe, Mg or Ca) would pass through the
// division as T = 0 K; it is a zero division, so not finite.
double IfFinite(double logTerm, double value) { return std::isfinite(logTerm) ? value : kNaN; }

// Any slot other than the host or opx one gives the olivine.
const Analysis& AnalysisIn(const SampleAnalyses& sample, int slot) {
  switch (slot) {
    case kHostSlot: return sample.host;
    case kOpxSlot: return sample.opx;
    default: return sample.olivine;
  }
}

// Lists the labels of the set bits in table order, the first after a space and the rest after ",
// ". A mask with TiO2 and Na2O turns "opx" into "opx TiO2, Na2O".
void AppendOxides(std::string& text, OxideMask mask) {
  bool first = true;
  for (int i = 0; i < kOxideCount; ++i) {
    if (!(mask & OxideBit(static_cast<Oxide>(i)))) continue;
    text += first ? " " : ", ";
    text += kOxideTable[i].label;
    first = false;
  }
}

void AppendItem(std::string& text, std::string_view item) {
  // Items after the first are separated by "; ".
  if (!text.empty()) text += "; ";
  text += item;
}

Result Converged(double temperatureK, double pressureKbar, int iterations) {
  Result r;
  r.status = Status::kConverged;
  r.temperatureK = temperatureK;
  r.temperatureC = temperatureK - 273.15;
  r.pressureKbar = pressureKbar;
  r.iterations = iterations;
  return r;
}

Result Failed(Status status, int iterations) {
  Result r;
  r.status = status;
  r.iterations = iterations;
  return r;
}

}  // namespace

std::string_view StatusText(Status status) {
  switch (status) {
    case Status::kConverged: return "converged";
    case Status::kNotConverged: return "not converged";
    case Status::kNotFinite: return "not finite";
    case Status::kMissingOxides: return "missing oxides";
  }
  // Only reached for a value outside the enum.
  return "";
}

Mineral SlotMineral(Assemblage assemblage, int slot) {
  switch (slot) {
    case kHostSlot:
      // Only the host slot depends on the assemblage.
      return assemblage == Assemblage::kGarnet ? Mineral::kGarnet : Mineral::kSpinel;
    case kOpxSlot: return Mineral::kOrthopyroxene;
    default: return Mineral::kOlivine;
  }
}

InputCheck CheckInputs(const SampleAnalyses& sample, Assemblage assemblage) {
  InputCheck check;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const Analysis& analysis = AnalysisIn(sample, slot);
    // An absent analysis sets its bit and skips the blank checks, so its missing and assumedZero
    // masks stay 0.
    if (!analysis.present) {
      check.absent |= static_cast<std::uint8_t>(1u << slot);
      continue;
    }
    const BlankRules rules = BlankRulesFor(SlotMineral(assemblage, slot));
    // Blank oxides split by the mineral's rules. Required ones block the solve through Complete(),
    // while minor ones only go into the assumed-zero text.
    check.missing[slot] = analysis.blank & rules.required;
    check.assumedZero[slot] = analysis.blank & rules.minor;
  }
  return check;
}

std::string MissingText(const InputCheck& check, Assemblage assemblage) {
  std::string text;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::string_view mineral = MineralName(SlotMineral(assemblage, slot));
    // An absent analysis is named instead of its oxides, since it has no masks.
    if (check.absent & (1u << slot)) {
      AppendItem(text, "no " + std::string(mineral) + " analysis");
    } else if (check.missing[slot]) {
      std::string item(mineral);
      AppendOxides(item, check.missing[slot]);
      AppendItem(text, item);
    }
  }
  return text;
}

std::string AssumedZeroText(const InputCheck& check, Assemblage assemblage) {
  std::string text;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!check.assumedZero[slot]) continue;
    std::string item(MineralName(SlotMineral(assemblage, slot)));
    AppendOxides(item, check.assumedZero[slot]);
    AppendItem(text, item);
  }
  return text;
}

double GarnetTemperature(const GarnetAssemblage& a, Thermometer thermometer, double P) {
  switch (thermometer) {
    case Thermometer::kNg09:
      return IfFinite(a.lnKdGtOpx, Ng09Temperature(a.gt, a.lnKdGtOpx, P));
    case Thermometer::kHa84:
      return IfFinite(a.lnKdGtOpx, Ha84Temperature(a.gt, a.lnKdGtOpx, P));
    case Thermometer::kBkca:
      // BKCa has no ln K_D, so ln of opx Ca stands in for it. A zero Ca gives -inf and therefore
      // NaN.
      return IfFinite(std::log(a.opx.ca), BkcaTemperature(a.opx.ca, P));
    case Thermometer::kBkcaNg10:
      return IfFinite(std::log(a.opx.ca), Ng10Corrected(BkcaTemperature(a.opx.ca, P)));
    case Thermometer::kOw79:
      return IfFinite(a.lnKdGtOl, Ow79Temperature(a.gt, a.ol, a.lnKdGtOl, P));
    default:
      return kNaN;
  }
}

// Barometer results are not passed through IfFinite. SolveGarnet catches a non-finite P.
double GarnetPressure(const GarnetAssemblage& a, Barometer barometer, double T) {
  switch (barometer) {
    case Barometer::kNg85: return Ng85Pressure(a.gt, a.opx, T);
    case Barometer::kNg85T98: return Ng85T98Pressure(a.gt, a.opx, T);
    case Barometer::kBkn: return BknPressure(a.gt, a.opx, T);
  }
  return kNaN;
}

double SpinelTemperature(const SpinelAssemblage& a, Thermometer thermometer, double P) {
  switch (thermometer) {
    case Thermometer::kBa91:
      // Only BA91 takes P in GPa: 40 kbar is passed as 4.
      return IfFinite(a.lnKdOlSp, Ba91Temperature(a.sp, a.ol, a.lnKdOlSp, P / 10));  // GPa
    case Thermometer::kOw87:
      return IfFinite(a.lnKdOlSp, Ow87Temperature(a.sp, a.ol, a.lnKdOlSp, P));
    case Thermometer::kLi95:
      return IfFinite(a.lnKdOlSp, Li95Temperature(a.sp, a.lnKdOlSp));
    case Thermometer::kBkca:
      return IfFinite(std::log(a.opx.ca), BkcaTemperature(a.opx.ca, P));
    case Thermometer::kBkcaNg10:
      return IfFinite(std::log(a.opx.ca), Ng10Corrected(BkcaTemperature(a.opx.ca, P)));
    default:
      return kNaN;
  }
}

Result SolveGarnet(const GarnetAssemblage& assemblage, Thermometer thermometer, Barometer barometer,
                   IterationTrace* trace, double startPressureKbar, Offsets offsets) {
  // The start T is only compared with the first computed T. The start P is the one the first
  // thermometer call uses.
  double T = kStartTemperatureK;
  double P = startPressureKbar;
  if (trace) trace->steps = 0;
  for (int k = 1; k <= kMaxSteps; ++k) {
    // The barometer takes the new T, not the previous one.
    // An offset of 0 leaves every value as it is.
    const double nextT = GarnetTemperature(assemblage, thermometer, P) + offsets.temperatureK;
    // The barometer is not called on a NaN or infinite T.
    const double nextP = std::isfinite(nextT)
                             ? GarnetPressure(assemblage, barometer, nextT) + offsets.pressureKbar
                             : kNaN;
    // The failing step is recorded too, so steps counts it.
    if (trace) {
      trace->temperatureK[k - 1] = nextT;
      trace->pressureKbar[k - 1] = nextP;
      trace->steps = k;
    }
    if (!std::isfinite(nextT) || !std::isfinite(nextP)) return Failed(Status::kNotFinite, k);
    // Both must settle: T can stop moving while P still does.
    const bool settled = std::abs(nextT - T) < kToleranceK && std::abs(nextP - P) < kToleranceKbar;
    // Assigned before returning so that Converged gets the latest pair, not the previous one.
    T = nextT;
    P = nextP;
    if (settled) return Converged(T, P, k);
  }
  // Reaching this means kMaxSteps steps without both changes under tolerance.
  return Failed(Status::kNotConverged, kMaxSteps);
}

Result EvaluateSpinel(const SpinelAssemblage& assemblage, Thermometer thermometer,
                      double pressureKbar, Offsets offsets) {
  // P is taken as given and not iterated. Only the temperature offset applies, as the spinel
  // assemblage has no barometer.
  const double T = SpinelTemperature(assemblage, thermometer, pressureKbar) + offsets.temperatureK;
  // A NaN given pressure also fails, even when T is finite.
  if (!std::isfinite(T) || !std::isfinite(pressureKbar)) return Failed(Status::kNotFinite, 0);
  return Converged(T, pressureKbar, 0);
}

bool PrepareGarnet(const SampleAnalyses& sample, GarnetAssemblage& out) {
  // `out` is left unchanged when the analyses are incomplete.
  if (!CheckInputs(sample, Assemblage::kGarnet).Complete()) return false;
  out = MakeGarnetAssemblage(Recalculate(Mineral::kGarnet, sample.host),
                             Recalculate(Mineral::kOrthopyroxene, sample.opx),
                             Recalculate(Mineral::kOlivine, sample.olivine));
  return true;
}

bool PrepareSpinel(const SampleAnalyses& sample, SpinelAssemblage& out) {
  if (!CheckInputs(sample, Assemblage::kSpinel).Complete()) return false;
  out = MakeSpinelAssemblage(Recalculate(Mineral::kSpinel, sample.host),
                             Recalculate(Mineral::kOrthopyroxene, sample.opx),
                             Recalculate(Mineral::kOlivine, sample.olivine));
  return true;
}

Result SolveSample(const SampleAnalyses& sample, const Pairing& pairing,
                   double spinelPressureKbar, Offsets offsets) {
  // The check runs for every sample, and it is stored in the result even when the solve is
  // skipped.
  const InputCheck check = CheckInputs(sample, pairing.assemblage);
  // Stays at kMissingOxides when the check is not complete.
  Result result;
  if (check.Complete()) {
    const Assemblage kind = pairing.assemblage;
    // The host is recalculated as garnet or spinel according to the pairing's assemblage.
    const Cations host = Recalculate(SlotMineral(kind, kHostSlot), sample.host);
    const Cations opx = Recalculate(Mineral::kOrthopyroxene, sample.opx);
    const Cations ol = Recalculate(Mineral::kOlivine, sample.olivine);
    if (kind == Assemblage::kGarnet) {
      result = SolveGarnet(MakeGarnetAssemblage(host, opx, ol), pairing.thermometer,
                           pairing.barometer, nullptr, kStartPressureKbar, offsets);
    } else {
      result = EvaluateSpinel(MakeSpinelAssemblage(host, opx, ol), pairing.thermometer,
                              spinelPressureKbar, offsets);
    }
    if (result.status == Status::kConverged) {
      // Only a converged result gets its range bits. Otherwise they stay 0.
      result.rangesLeft = RangesLeft(pairing, result.temperatureK, result.pressureKbar);
    }
  }
  result.inputs = check;
  return result;
}

}  // namespace ormic::thermobar
