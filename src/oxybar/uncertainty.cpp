// SPDX-License-Identifier: GPL-3.0-or-later
#include "oxybar/uncertainty.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "chem/oxides.h"
#include "numeric/extended.h"
#include "numeric/number_text.h"
#include "oxybar/equilibria.h"
#include "oxybar/pipeline.h"
#include "report/number_format.h"
#include "stats/draw_summary.h"
#include "stats/propagation.h"
#include "stats/random.h"
#include "stats/weighted_mean.h"
#include "thermobar/calibrations.h"
#include "thermobar/solver.h"

namespace ormic {

namespace tb = thermobar;

namespace {

// NaN marks a figure that cannot be had, such as a calibration whose analyses did not prepare or a
// mean whose covariance would not invert.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A sigma left unset is NaN; here it counts as 0, so a missing figure adds no variance.
double OrZero(double x) { return std::isnan(x) ? 0 : x; }

// The slot's line as the thermobarometers read it, in the sample's analyses.
tb::Analysis& SlotAnalysis(tb::SampleAnalyses& s, int slot) {
  // Any slot other than the host and opx slots is taken as the olivine slot.
  return slot == tb::kHostSlot ? s.host : slot == tb::kOpxSlot ? s.opx : s.olivine;
}

// The calibrations at fixed conditions: the thermometer's T (K) at P, the
// barometer's P (kbar) at T; NaN when the analyses are incomplete.
struct Calibrations {
  // Held by reference, so a Calibrations must not outlive the Pairing it was built from.
  const tb::Pairing& pairing;
  // Each call prepares the garnet or spinel assemblage again from `s`, so a perturbed analysis
  // passed in is seen at once; a failed preparation yields NaN.
  double Temperature(const tb::SampleAnalyses& s, double pKbar) const {
    if (pairing.assemblage == tb::Assemblage::kGarnet) {
      tb::GarnetAssemblage g;
      return tb::PrepareGarnet(s, g) ? tb::GarnetTemperature(g, pairing.thermometer, pKbar) : kNaN;
    }
    tb::SpinelAssemblage sp;
    return tb::PrepareSpinel(s, sp) ? tb::SpinelTemperature(sp, pairing.thermometer, pKbar) : kNaN;
  }
  // Only the garnet assemblage has a barometer; for spinel, P is given rather than solved, so this
  // is NaN.
  double Pressure(const tb::SampleAnalyses& s, double tK) const {
    if (pairing.assemblage != tb::Assemblage::kGarnet) return kNaN;
    tb::GarnetAssemblage g;
    return tb::PrepareGarnet(s, g) ? tb::GarnetPressure(g, pairing.barometer, tK) : kNaN;
  }
};

// The analytical sigma the thermobarometers' reading of an oxide gets: the
// common rule of the analyses, on the value as given.
double RawSigma(double x) { return 0.015 * x + 0.02; }

}  // namespace

// All three lines are prepared in order, but a line's expanded analysis reaches st.inputs only
// when it is its phase's last line, PreparedAtConditions held before preparation, and the phase
// has a stored block (start != 0).
void StoreLinesAt(CalcState& st, const SampleLines& lines) {
  const Assemblage& a = *st.assemblage;
  st.sample.opxFeNumber = 0;
  st.sample.garnetWarning.clear();
  MineralState& m = st.line.mineral;
  // A phase given twice keeps its last line.
  int last[kMaxPhases + 1] = {};
  for (int k = 0; k < 3; ++k) {
    const int code = lines.phaseCode[k];
    if (code >= 0 && code <= kMaxPhases) last[code] = k;
  }
  for (int k = 0; k < 3; ++k) {
    const int code = lines.phaseCode[k];
    m.analysis = lines.analysis[k];
    st.line.phaseCode = code;
    const bool again = PreparedAtConditions(st, m, code);
    // Every line's preparation runs, for what one line tells the next.
    PrepareMineral(st);
    const int start = StoredAnalysisStart(st, code);
    if (!again || start == 0 || last[code] != k) continue;
    RunLineModel(st, m, code);
    auto& x = m.analysis;
    // Applied after RunLineModel: a zero Fe2O3 left by the model is replaced by the assemblage's
    // value when that is positive.
    if (a.lineZeroFe2O3 > 0 && x[kFe2O3] == 0) x[kFe2O3] = a.lineZeroFe2O3;
    for (int i = 1; i <= kOxideCount; ++i) st.inputs[start + i - 1] = x[i];
  }
}

// First-order errors of the solved P and T. A sample's own sigma, when not NaN, beats the run-wide
// one. Without a solved basis, only those sigmas come back (NaN as 0) and solved stays false.
PtErrors ErrorsOfPt(const CalcState& st, const SampleFacts* facts, const PtBasis* basis) {
  PtErrors e;
  const UncertaintySettings& set = st.uncertainty;
  const double givenT = facts != nullptr && !std::isnan(facts->sigmaT) ? facts->sigmaT : set.sigmaT;
  const double givenP = facts != nullptr && !std::isnan(facts->sigmaP) ? facts->sigmaP : set.sigmaP;
  if (basis == nullptr || !basis->solved) {
    e.sigmaT = OrZero(givenT);
    e.sigmaP = OrZero(givenP);
    return e;
  }

  e.solved = true;
  const tb::Pairing& pairing = basis->pairing;
  const bool garnet = pairing.assemblage == tb::Assemblage::kGarnet;
  const tb::Calibration& thermometer = tb::ThermometerInfo(pairing.thermometer);
  // The published calibration sigma wins; otherwise the given sigma T stands in for it.
  e.calibrationT = !std::isnan(thermometer.sigma) ? thermometer.sigma : OrZero(givenT);
  if (garnet) {
    const tb::Calibration& barometer = tb::BarometerInfo(pairing.barometer);
    e.calibrationP = !std::isnan(barometer.sigma) ? barometer.sigma : OrZero(givenP);
  }
  const double t0 = st.sample.temperature;  // K
  const double p0 = st.sample.pressure;
  const Calibrations cal{pairing};
  // Baseline calibration values at the solution, from which every forward difference below is
  // taken.
  const double fT0 = cal.Temperature(basis->analyses, p0);
  const double fP0 = garnet ? cal.Pressure(basis->analyses, t0) : 0;

  // The couplings of the two calibrations at the solution.
  const double hP = DerivativeStep(p0);
  // couplingA is dT/dP of the thermometer and couplingB is dP/dT of the barometer. From T = fT(P,
  // x) and P = fP(T, x), solving for dT/dx gives (fT_x + a fP_x) / (1 - ab), which is why d is
  // formed.
  e.couplingA = DerivativeEntry(cal.Temperature(basis->analyses, p0 + hP), fT0, hP);
  if (garnet) {
    const double hT = DerivativeStep(t0);
    e.couplingB = DerivativeEntry(cal.Pressure(basis->analyses, t0 + hT), fP0, hT);
  }
  const double a = e.couplingA;
  const double b = e.couplingB;
  const double d = 1 - a * b;

  // dT/dx and dP/dx of the solution, oxide by oxide of the lines the
  // thermobarometers read, at the stored input of the same oxide.
  double varT = 0;
  double varP = 0;
  double cov = 0;
  for (int slot = 0; slot < tb::kSlotCount; ++slot) {
    if (!basis->slotGiven[slot]) continue;
    const ReadLine& line = basis->lines[slot];
    const int start = StoredAnalysisStart(st, line.phaseCode);
    if (start == 0) continue;
    for (int i = 1; i <= kOxideCount; ++i) {
      const double x = line.analysis[i];
      const int j = start + i - 1;
      // Oxides at or below the assemblage's threshold and cells left blank in the table are not
      // varied; nothing is set for them here.
      if (std::fabs(x) <= st.assemblage->varyInputAbove || ((line.blank >> (i - 1)) & 1u)) continue;
      ReadLine moved = line;
      const double h = DerivativeStep(x);
      moved.analysis[i] = x + h;
      tb::SampleAnalyses s = basis->analyses;
      // Only the perturbed slot's reading changes. It is re-expanded as the thermobarometers take
      // it, so derived quantities such as total iron follow the change.
      SlotAnalysis(s, slot) = ThermobarAnalysisOf(moved);
      const double fT = DerivativeEntry(cal.Temperature(s, p0), fT0, h);
      const double fP = garnet ? DerivativeEntry(cal.Pressure(s, t0), fP0, h) : 0;
      e.gradT[j] = garnet ? (fT + a * fP) / d : fT;
      e.gradP[j] = garnet ? (fP + b * fT) / d : 0;
      // For example, an oxide given as 40 gets sigma 0.015 * 40 + 0.02 = 0.62.
      e.rawSigma[j] = RawSigma(x);
      const double s2 = e.rawSigma[j] * e.rawSigma[j];
      // The oxides are treated as independent, so each adds its gradient squared times its own
      // variance, and its gradient product to the covariance.
      varT += e.gradT[j] * e.gradT[j] * s2;
      varP += e.gradP[j] * e.gradP[j] * s2;
      cov += e.gradT[j] * e.gradP[j] * s2;
    }
  }
  const double cT2 = e.calibrationT * e.calibrationT;
  if (garnet) {
    const double cP2 = e.calibrationP * e.calibrationP;
    // Calibration errors pass through the same coupled system: T's own error enters T as 1/d and
    // P's as a/d, and the mirror holds for P.
    varT += (cT2 + a * a * cP2) / (d * d);
    varP += (b * b * cT2 + cP2) / (d * d);
    cov += (b * cT2 + a * cP2) / (d * d);
  } else {
    // T at a given P: the P's own sigma moves T through the thermometer.
    const double sP = OrZero(givenP);
    // Here varP is only the given P's variance (gradP is zero for spinel), and T follows P through
    // the thermometer slope a.
    varT += cT2 + a * a * sP * sP;
    varP = sP * sP;
    cov = a * sP * sP;
  }
  e.sigmaT = std::sqrt(varT);
  e.sigmaP = std::sqrt(varP);
  // Stored as a covariance, not a standard deviation.
  e.covTP = cov;
  return e;
}

namespace {

// Sets the sample's conditions (T in K, P in kbar) with what depends on
// them: rt, the parameters and constants, and the stored analyses of its
// lines, prepared again.
void SetConditions(CalcState& st, const SampleLines& lines, double t, double p) {
  st.sample.temperature = t;
  st.sample.pressure = p;
  st.sample.rt = static_cast<double>(8.3143_ext * t);
  // The conditions are set first, so both stores see the new T, P and rt; the sample inputs are
  // stored before the lines are prepared again.
  StoreSampleInputs(st);
  StoreLinesAt(st, lines);
}

// log fO2 of every equilibrium and the buffer at other conditions (T in K);
// the state is left as it was.
void EvaluateAt(CalcState& st, const SampleLines& lines, double t, double p,
                Vec1<double, kMaxReactions>& y, double& fmq) {
  // Every field that SetConditions and EvaluateEquilibria touch is saved and restored, so
  // successive calls all start from the same state.
  const SampleState saved = st.sample;
  const Vec inputs = st.inputs;
  const MineralState mineral = st.line.mineral;
  const int phaseCode = st.line.phaseCode;
  SetConditions(st, lines, t, p);
  EvaluateEquilibria(st, y);
  fmq = st.method().fmq(p, t);
  st.sample = saved;
  st.inputs = inputs;
  st.line.mineral = mineral;
  st.line.phaseCode = phaseCode;
}

// The weights of the reported mean (the generalised least-squares estimate
// with the analytical covariances): mean = sum of w[k] * logFO2[k].
bool MeanWeights(const CalcState& st, double (&w)[kMaxReactions + 1], double* weightSum = nullptr) {
  // Generalised least-squares weights, w = V^-1 1 / (1^T V^-1 1), which sum to 1. For example, V =
  // diag(1, 4) gives an inverse of diag(1, 0.25), a sum of 1.25, and weights 0.8 and 0.2. The sum
  // itself is returned because 1/sqrt(sum) is the unscaled sigma of the mean.
  const int n = st.EquilibriumCount();
  // A per-thread buffer, reused across calls.
  static thread_local Mat inverse;
  if (!InvertMatrix(st.results.covLogFO2, inverse, n, n, n)) return false;
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) sum += inverse(i, j);
  }
  for (int i = 1; i <= n; ++i) {
    double column = 0;
    for (int j = 1; j <= n; ++j) column += inverse(j, i);
    w[i] = column / sum;
  }
  if (weightSum != nullptr) *weightSum = sum;
  return true;
}

// The terms T and P add to the covariances of the values: dT and dP are the
// derivatives of the values against T and P, cT and cP their covariances
// with T and P through the analyses. All zero without errors of P and T.
void PtTerms(int m, const double* dT, const double* dP, const double* cT, const double* cP,
             const PtErrors& e, Mat& delta) {
  const double sT2 = e.sigmaT * e.sigmaT;
  const double sP2 = e.sigmaP * e.sigmaP;
  for (int k = 1; k <= m; ++k) {
    for (int l = 1; l <= m; ++l) {
      double x = 0;
      // Each term is added only when its sigma is nonzero, so an infinite or NaN derivative cannot
      // turn a zero contribution into NaN through 0 * inf.
      if (sT2 != 0) x += dT[k] * dT[l] * sT2;
      if (sP2 != 0) x += dP[k] * dP[l] * sP2;
      if (e.covTP != 0) x += (dT[k] * dP[l] + dP[k] * dT[l]) * e.covTP;
      // cT and cP already carry both sigmas; the cross covariance between a value and T through
      // shared inputs enters symmetrically in (k, l) and (l, k).
      if (e.solved) x += cT[k] * dT[l] + cT[l] * dT[k] + cP[k] * dP[l] + cP[l] * dP[k];
      delta(k, l) = x;
    }
  }
}

}  // namespace

// Results are reset first. The covariance of the log fO2 values is rebuilt as the analytical one
// plus the terms from P and T, using forward differences in T and P taken by evaluating every
// equilibrium again.
void PropagateWithPt(CalcState& st, const PtErrors& e, const SampleLines& lines) {
  PtUncertainty& u = st.results.withPt;
  u = PtUncertainty{};
  u.sigmaT = e.sigmaT;
  u.sigmaP = e.sigmaP;
  u.covTP = e.covTP;
  const int m = st.EquilibriumCount();
  const double t0 = st.sample.temperature;
  const double p0 = st.sample.pressure;
  const auto& y0 = st.results.logFO2;
  const double fmq0 = st.results.fmqLogFO2;

  Vec1<double, kMaxReactions> yT, yP;
  double fmqT = 0;
  double fmqP = 0;
  const double hT = DerivativeStep(t0);
  const double hP = DerivativeStep(p0);
  // EvaluateAt restores the state, so both steps start from the same solution.
  EvaluateAt(st, lines, t0 + hT, p0, yT, fmqT);
  EvaluateAt(st, lines, t0, p0 + hP, yP, fmqP);
  const double fmqdT = DerivativeEntry(fmqT, fmq0, hT);
  const double fmqdP = DerivativeEntry(fmqP, fmq0, hP);

  double dT[kMaxReactions + 1] = {};
  double dP[kMaxReactions + 1] = {};
  double bT[kMaxReactions + 1] = {};  // of the distance from the buffer
  double bP[kMaxReactions + 1] = {};
  double cT[kMaxReactions + 1] = {};
  double cP[kMaxReactions + 1] = {};
  for (int k = 1; k <= m; ++k) {
    // Equilibria not flagged keep derivatives of zero, yet still get bT = -fmqdT below, because
    // their distance from the buffer moves with the buffer.
    if (st.work.varyLogFO2[k]) {
      dT[k] = DerivativeEntry(yT[k], y0[k], hT);
      dP[k] = DerivativeEntry(yP[k], y0[k], hP);
    }
    bT[k] = dT[k] - fmqdT;
    bP[k] = dP[k] - fmqdP;
    if (e.solved) {
      // Cov(log fO2 k, T) through the analyses: the stored analysis and the
      // thermobarometers' reading of an oxide move together.
      for (int j = 1; j <= st.capacity; ++j) {
        if (e.rawSigma[j] == 0) continue;
        // Assumes a correlation of one between the stored input's error and the thermobarometers'
        // reading of the same oxide, so their covariance is the product of their sigmas.
        const double c = st.work.jacLogFO2(k, j) * std::sqrt(st.work.inputCov(j, j)) * e.rawSigma[j];
        cT[k] += c * e.gradT[j];
        cP[k] += c * e.gradP[j];
      }
    }
  }

  static thread_local Mat v;
  static thread_local Mat delta;
  static thread_local Mat deltaB;
  PtTerms(m, dT, dP, cT, cP, e, delta);
  PtTerms(m, bT, bP, cT, cP, e, deltaB);
  for (int k = 1; k <= m; ++k) {
    for (int l = 1; l <= m; ++l) v(k, l) = st.results.covLogFO2(k, l) + delta(k, l);
  }
  for (int k = 1; k <= m; ++k) u.sigma[k] = std::sqrt(v(k, k));

  // Without a mean, equilibrium 1 is the reported value, and its sigma serves as both mean sigmas.
  if (!st.method().formsMean) {
    u.meanSigma = u.meanSigmaLinear = u.sigma[1];
    u.meanFit = kNaN;
    u.dfmqSigma = std::sqrt(st.results.covLogFO2(1, 1) + deltaB(1, 1));
    return;
  }
  // The mean keeps the weights of the analytical covariances: its variance
  // with P and T is its own (as reported, scaled by its fit) plus w^T delta w.
  // Its fit with P and T is that of the values about it against V + delta.
  double w[kMaxReactions + 1] = {};
  double weightSum = 0;
  // A singular covariance leaves no weights, so every mean figure is NaN.
  if (!MeanWeights(st, w, &weightSum)) {
    u.meanSigma = u.meanSigmaLinear = u.dfmqSigma = u.meanFit = kNaN;
    return;
  }
  double added = 0;
  double addedB = 0;
  for (int k = 1; k <= m; ++k) {
    for (int l = 1; l <= m; ++l) {
      // Holding the analytical weights fixed, the extra variance of the mean is w^T delta w.
      added += w[k] * delta(k, l) * w[l];
      addedB += w[k] * deltaB(k, l) * w[l];
    }
  }
  const auto with = [](double sigma, double extra) {
    // A zero extra returns the sigma unchanged.
    return extra == 0 ? sigma : std::sqrt(sigma * sigma + extra);
  };
  // meanSigma builds on the reported sigma, which is already scaled by the fit; meanSigmaLinear
  // builds on the unscaled 1/sqrt(weightSum).
  u.meanSigma = with(st.results.meanSigma, added);
  u.dfmqSigma = with(st.results.meanSigma, addedB);
  u.meanSigmaLinear = with(1 / std::sqrt(weightSum), added);
  u.meanFit = kNaN;
  static thread_local Mat inverse;
  if (InvertMatrix(v, inverse, m, m, m)) {
    const double mean = st.results.meanLogFO2;
    double chi = 0;
    for (int i = 1; i <= m; ++i) {
      for (int j = 1; j <= m; ++j) chi += (y0[i] - mean) * (y0[j] - mean) * inverse(i, j);
    }
    // The reduced chi-square of the values about the reported mean, with m - 1 degrees of freedom;
    // a negative or NaN result is reported as a fit of 0.
    chi = chi / (m - 1);
    u.meanFit = chi < 0 || std::isnan(chi) ? 0 : std::sqrt(chi);
  }
}

namespace {

// Lower-triangular L with L L^T = S over the listed inputs; a pivot that is
// not positive leaves its column zero (an input with no variance).
void Cholesky(const Mat& s, const std::vector<int>& index, std::vector<double>& l) {
  // Works on the submatrix picked by `index`, packed row-major n by n. For example, S = [[4, 2],
  // [2, 5]] gives l00 = 2, l10 = 1 and l11 = sqrt(5 - 1) = 2.
  const std::size_t n = index.size();
  l.assign(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double sum = s(index[i], index[j]);
      for (std::size_t k = 0; k < j; ++k) sum -= l[i * n + k] * l[j * n + k];
      if (i == j) {
        l[i * n + i] = sum > 0 ? std::sqrt(sum) : 0;
      } else {
        // A zero pivot zeroes the rest of its column, so that input's deviate moves nothing.
        l[i * n + j] = l[j * n + j] > 0 ? sum / l[j * n + j] : 0;
      }
    }
  }
}

// Shared read-only by every worker; each draw writes only to its own worker's state.
struct DrawSetup {
  const CalcState* base;
  const PtErrors* errors;
  const PtBasis* basis;
  std::vector<int> index;   // varied inputs
  std::vector<double> l;    // their Cholesky factor
  std::vector<int> zOf;     // by input position: its deviate's place, or -1
  // Oxides the thermobarometers read whose stored counterpart is not varied
  // (prepared to a constant): a deviate of their own, after T's and P's.
  std::vector<int> own;
  const SampleLines* lines = nullptr;
  double weights[kMaxReactions + 1] = {};
  std::uint64_t seed = 0;
  std::uint64_t sample = 0;
};

// One draw on the worker's state: false when it gives no value.
bool Draw(const DrawSetup& d, CalcState& w, int draw, double& logFO2, double& dfmq) {
  const CalcState& st = *d.base;
  const PtErrors& e = *d.errors;
  // Deviates are drawn in a fixed order (inputs, then T, P and own), seeded by seed, sample and
  // draw index, so a draw gives the same value whichever thread runs it.
  NormalDeviates g(DrawSeed(d.seed, d.sample, static_cast<std::uint64_t>(draw)));
  const std::size_t n = d.index.size();
  double z[kMaxCapacity];
  for (std::size_t q = 0; q < n; ++q) z[q] = g.Next();
  const double zT = g.Next();
  const double zP = g.Next();
  double zOwn[kMaxCapacity + 1];
  for (std::size_t q = 0; q < d.own.size(); ++q) zOwn[q] = g.Next();

  double t = st.sample.temperature;
  double p = st.sample.pressure;
  if (e.solved && d.basis != nullptr) {
    const PtBasis& b = *d.basis;
    tb::SampleAnalyses s = b.analyses;
    for (int slot = 0; slot < tb::kSlotCount; ++slot) {
      if (!b.slotGiven[slot]) continue;
      ReadLine line = b.lines[slot];
      const int start = StoredAnalysisStart(st, line.phaseCode);
      if (start == 0) continue;
      for (int i = 1; i <= kOxideCount; ++i) {
        const int j = start + i - 1;
        if (e.rawSigma[j] == 0) continue;
        if (d.zOf[j] >= 0) {
          // A varied stored input reuses its own deviate here, so the stored value and the
          // thermobarometers' reading move together.
          line.analysis[i] += e.rawSigma[j] * z[d.zOf[j]];
        } else {
          const auto at = std::find(d.own.begin(), d.own.end(), j) - d.own.begin();
          line.analysis[i] += e.rawSigma[j] * zOwn[at];
        }
      }
      SlotAnalysis(s, slot) = ThermobarAnalysisOf(line);
    }
    const bool garnet = b.pairing.assemblage == tb::Assemblage::kGarnet;
    // The garnet solve is passed the basis's spinelPressure; otherwise, P is the given P moved by
    // its sigma.
    const double pAt = garnet ? b.spinelPressure : p + e.sigmaP * zP;
    const tb::Offsets offsets{e.calibrationT * zT, garnet ? e.calibrationP * zP : 0};
    const tb::Result r = tb::SolveSample(s, b.pairing, pAt, offsets);
    if (r.status != tb::Status::kConverged) return false;
    // The solver returns T in deg C; it is converted here with 273.
    t = r.temperatureC + 273;
    p = garnet ? r.pressureKbar : pAt;
  } else {
    t += e.sigmaT * zT;
    p += e.sigmaP * zP;
  }
  // Also rejects a NaN temperature.
  if (!(t > 0)) return false;

  // The worker's inputs are reset from the base, so no draw's perturbation carries into the next.
  w.inputs = st.inputs;
  SetConditions(w, *d.lines, t, p);
  // Correlated input noise L z is added after SetConditions, on top of the analyses just stored at
  // the drawn conditions.
  for (std::size_t q = 0; q < n; ++q) {
    double delta = 0;
    for (std::size_t r = 0; r <= q; ++r) delta += d.l[q * n + r] * z[r];
    w.inputs[d.index[q]] += delta;
  }
  Vec1<double, kMaxReactions> y;
  EvaluateEquilibria(w, y);
  const Method& method = st.method();
  // The mean uses the fixed analytical weights; any non-finite equilibrium rejects the draw.
  if (method.formsMean) {
    logFO2 = 0;
    for (int k = 1; k <= st.EquilibriumCount(); ++k) {
      if (!std::isfinite(y[k])) return false;
      logFO2 += d.weights[k] * y[k];
    }
  } else {
    logFO2 = y[1];
  }
  dfmq = logFO2 - method.fmq(p, t);
  return std::isfinite(logFO2) && std::isfinite(dfmq);
}

}  // namespace

int DrawThreads(const UncertaintySettings& settings) {
#ifdef __EMSCRIPTEN__
  (void)settings;
  return 1;
#else
  if (settings.threads > 0) return settings.threads;
  const unsigned cores = std::thread::hardware_concurrency();
  // A hardware count of 0 means it is unknown, so one thread is used.
  return cores > 0 ? static_cast<int>(cores) : 1;
#endif
}

void MonteCarloCheck(CalcState& st, const PtErrors& errors, const PtBasis* basis,
                     const SampleLines& lines, std::int64_t sample) {
  MonteCarloResult& mc = st.results.monteCarlo;
  mc = MonteCarloResult{};
  const int draws = st.uncertainty.monteCarlo;
  if (draws <= 0) return;
  mc.draws = draws;

  DrawSetup d;
  d.base = &st;
  d.errors = &errors;
  d.basis = basis;
  d.seed = st.uncertainty.seed;
  d.sample = static_cast<std::uint64_t>(sample);
  d.lines = &lines;
  // Indexed by 1-based input position; -1 marks an input that is not varied.
  d.zOf.assign(static_cast<std::size_t>(kMaxCapacity + 1), -1);
  for (int j = 1; j <= st.capacity; ++j) {
    if (!st.work.varyInput[j]) continue;
    d.zOf[static_cast<std::size_t>(j)] = static_cast<int>(d.index.size());
    d.index.push_back(j);
  }
  Cholesky(st.work.inputCov, d.index, d.l);
  for (int j = 1; j <= st.capacity; ++j) {
    // These are oxides the thermobarometers read with a nonzero sigma whose stored input is not
    // varied; each gets a separate deviate.
    if (errors.rawSigma[j] != 0 && d.zOf[static_cast<std::size_t>(j)] < 0) d.own.push_back(j);
  }
  if (st.method().formsMean && !MeanWeights(st, d.weights)) {
    // Every draw counts as failed, since no mean can be formed.
    mc.failed = draws;
    mc.note = "the covariance of the equilibria is singular: no weighted mean to draw";
    return;
  }

  std::vector<double> logFO2(static_cast<std::size_t>(draws));
  std::vector<double> dfmq(static_cast<std::size_t>(draws));
  // char rather than bool, because vector<bool> packs bits and threads writing neighbouring
  // entries would share bytes. Each thread writes only its own index range, so no lock is needed.
  std::vector<char> ok(static_cast<std::size_t>(draws));
  const auto run = [&](int from, int to) {
    // A copy of the state per thread (on the heap: it is large).
    const auto w = std::make_unique<CalcState>(st);
    for (int i = from; i < to; ++i) {
      const auto k = static_cast<std::size_t>(i);
      ok[k] = Draw(d, *w, i, logFO2[k], dfmq[k]) ? 1 : 0;
    }
  };
  // Capped at draws so that no thread gets an empty range.
  const int threads = std::min(DrawThreads(st.uncertainty), draws);
  if (threads <= 1) {
    run(0, draws);
  } else {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      // The products are taken in 64 bits. For example, 10 draws on 3 threads split as 0-3, 3-6
      // and 6-10.
      const int from = static_cast<int>(static_cast<std::int64_t>(draws) * t / threads);
      const int to = static_cast<int>(static_cast<std::int64_t>(draws) * (t + 1) / threads);
      pool.emplace_back(run, from, to);
    }
    for (std::thread& th : pool) th.join();
  }

  std::vector<double> a;
  std::vector<double> b;
  a.reserve(logFO2.size());
  b.reserve(dfmq.size());
  for (std::size_t k = 0; k < ok.size(); ++k) {
    if (!ok[k]) continue;
    a.push_back(logFO2[k]);
    b.push_back(dfmq[k]);
  }
  // Failed draws are left out of both summaries.
  mc.failed = draws - static_cast<int>(a.size());
  mc.logFO2 = SummarizeDraws(a);
  mc.dfmq = SummarizeDraws(b);

  // Why the check and the first-order figures part, when they do.
  const double linear = st.results.withPt.meanSigmaLinear;
  if (mc.failed > 0) {
    mc.note = std::to_string(mc.failed) + " of " + std::to_string(draws) +
              " draws gave no value (a model or the P-T solve failed for them); the figures are "
              "those of the others";
  }
  // A note is added when the draws' sd differs from the first-order sigma by more than 10%; for
  // example, 0.36 against 0.30 gives a ratio of 1.2.
  if (draws >= 2 && std::isfinite(mc.logFO2.sd) && std::isfinite(linear) && linear > 0 &&
      std::fabs(mc.logFO2.sd / linear - 1) > 0.1) {
    if (!mc.note.empty()) mc.note += "; ";
    mc.note += "sd of the draws " + FormatFixed(mc.logFO2.sd, 0, 2) + ", first order " +
               FormatFixed(linear, 0, 2) +
               ": log fO2 is not linear in the inputs over their errors (near a model's limits)";
  }
}

std::string UncertaintyHeadLine(const CalcState& st) {
  const UncertaintySettings& set = st.uncertainty;
  // Returns an empty line when uncertainties are off.
  if (!set.On()) return {};
  std::string line = "Uncertainties with P and T: ";
  const auto sigmaText = [](double sigma, int decimals, const char* unit) {
    return FormatFixed(sigma, 0, decimals) + unit;
  };
  std::string given;
  if (!std::isnan(set.sigmaT)) given += "sigma T " + sigmaText(set.sigmaT, 0, " K");
  if (!std::isnan(set.sigmaP)) {
    if (!given.empty()) given += ", ";
    given += "sigma P " + sigmaText(set.sigmaP, 1, " kbar");
  }
  // Describes, for the run-wide settings, the same choice ErrorsOfPt makes: a published
  // calibration sigma, else the given sigma standing in, else 0.
  if (st.pt.on) {
    const tb::Pairing pairing = PtPairing(*st.assemblage, st.pt);
    line += "from the thermobarometers (the analyses' errors";
    const auto calibration = [&](const tb::Calibration& c, const char* what, double runWide,
                                 int decimals, const char* unit) {
      line += "; ";
      line += c.key;
      if (!std::isnan(c.sigma)) {
        line += " sigma " + sigmaText(c.sigma, decimals, unit) + " published";
      } else if (!std::isnan(runWide)) {
        line += " publishes none: ";
        line += what;
        line += " " + sigmaText(runWide, decimals, unit) + " stands in";
      } else {
        line += " publishes none and no ";
        line += what;
        line += " is given: 0";
      }
    };
    calibration(tb::ThermometerInfo(pairing.thermometer), "sigma T", set.sigmaT, 0, " K");
    if (pairing.assemblage == tb::Assemblage::kGarnet) {
      calibration(tb::BarometerInfo(pairing.barometer), "sigma P", set.sigmaP, 1, " kbar");
    } else {
      line += "; P ";
      // With no sigma P given, the spinel P adds no error.
      line += std::isnan(set.sigmaP) ? "taken as exact" : "sigma " + sigmaText(set.sigmaP, 1, " kbar");
    }
    line += ")";
  } else if (!given.empty()) {
    line += given;
    line += set.fromTable ? " (run-wide; a sample's own in the table first)" : " (run-wide)";
  } else if (set.fromTable) {
    line += "each sample's own from the table";
  } else {
    line += "none given (sigma T and P 0)";
  }
  if (set.monteCarlo > 0) {
    line += "; Monte-Carlo check: " + std::to_string(set.monteCarlo) + " draws per sample, seed " +
            std::to_string(set.seed);
  }
  return line;
}

namespace {

// Only spaces and tabs are trimmed.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool ParseSigma(std::string_view text, double& value, std::string* error) {
  const std::string_view t = Trimmed(text);
  double x = 0;
  // Rejects empty, unparsable, non-finite or negative text; 0 is accepted. The error quotes the
  // text untrimmed.
  if (t.empty() || !ParseDouble(t.data(), t.data() + t.size(), x) || !std::isfinite(x) || x < 0) {
    if (error != nullptr) {
      *error = "a standard deviation must be a number of 0 or more, not '" + std::string(text) + "'";
    }
    return false;
  }
  value = x;
  return true;
}

bool ParseDraws(std::string_view text, int& value, std::string* error) {
  const std::string_view t = Trimmed(text);
  long long n = 0;
  // The whole trimmed text must be consumed. Parsing into long long lets an over-large count fail
  // the range check rather than wrap; a leading '+' is not accepted by from_chars.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || n < 1 ||
      n > UncertaintySettings::kMaxDraws) {
    if (error != nullptr) {
      *error = "the number of Monte-Carlo draws must be a whole number from 1 to " +
               std::to_string(UncertaintySettings::kMaxDraws) + ", not '" + std::string(text) + "'";
    }
    return false;
  }
  value = static_cast<int>(n);
  return true;
}

bool ParseSeed(std::string_view text, std::uint64_t& value, std::string* error) {
  const std::string_view t = Trimmed(text);
  std::uint64_t n = 0;
  // The full unsigned 64-bit range is accepted; a '-' sign or a value over the maximum makes
  // from_chars fail.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
    if (error != nullptr) {
      *error = "the seed must be a whole number from 0 to 18446744073709551615, not '" +
               std::string(text) + "'";
    }
    return false;
  }
  value = n;
  return true;
}

}  // namespace ormic
