// SPDX-License-Identifier: GPL-3.0-or-later
#include "sample_generator.h"

#include <cstdio>

namespace ormic::bench {

namespace {

// Analyses in wt %, oxide order SiO2 ... K2O.
constexpr double kGarnet[11] = {41.75, 0.15, 21.50, 3.20, 0.85, 7.00, 0.34, 20.80, 5.00, 0.05, 0};
// All six tables follow the header's column order and end with a K2O of 0.
constexpr double kGarnetOpx[11] = {57.40, 0.08, 0.85, 0.28, 0.35, 4.80, 0.11, 34.90, 0.80, 0.16, 0};
constexpr double kGarnetOl[11] = {40.85, 0.01, 0.02, 0.04, 0.00, 8.30, 0.11, 50.20, 0.06, 0, 0};
constexpr double kSpinel[11] = {0.08, 0.14, 50.50, 17.00, 0.00, 11.50, 0.12, 19.70, 0, 0, 0};
constexpr double kSpinelOpx[11] = {55.20, 0.11, 4.30, 0.48, 0.42, 5.70, 0.13, 32.90, 0.80, 0.10, 0};
constexpr double kSpinelOl[11] = {40.80, 0.00, 0.02, 0.03, 0.00, 9.60, 0.13, 49.20, 0.06, 0, 0};

// A 64-bit linear congruential generator; a fixed seed reproduces the same file on every run.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 6364136223846793005ULL + 1) {}
  // Uniform in [0, 1).
  double Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits scaled by 2^-53 give a double in [0, 1).
    return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
  }
  // Uniform in [-1, 1).
  double Spread() { return 2 * Next() - 1; }

 private:
  std::uint64_t state_;
};

// Each oxide varies multiplicatively by up to 4 %, so a zero stays 0.00; e.g. MgO 20.80 with a
// spread of 0.5 prints 21.22.
void WriteLine(std::ostream& out, const double* base, const char* phase, Random& r) {
  char buf[32];
  for (int i = 0; i < 11; ++i) {
    const double v = base[i] * (1 + 0.04 * r.Spread());
    std::snprintf(buf, sizeof buf, "%.2f\t", v);
    out << buf;
  }
  out << phase << '\n';
}

// One oxide value of a tricky line: mostly the base value with a random number
// of digits, sometimes an edge value.
void WriteTrickyValue(std::ostream& out, double base, Random& r) {
  char buf[48];
  // Cumulative thresholds: 4 % zeros, 1 % each of 1e-300 and values between 1e-9 and 2e-9, 0.5 %
  // each of values between 1e5 and 2e5, 0.001 and 17-digit values within 50 %; the rest within 30
  // %.
  const double u = r.Next();
  if (u < 0.04) {
    out << "0";
  } else if (u < 0.05) {
    out << "1e-300";
  } else if (u < 0.06) {
    std::snprintf(buf, sizeof buf, "%.3g", 1e-9 * (1 + r.Next()));
    out << buf;
  } else if (u < 0.065) {
    std::snprintf(buf, sizeof buf, "%.6g", 1e5 * (1 + r.Next()));
    out << buf;
  } else if (u < 0.07) {
    out << "0.001";
  } else if (u < 0.075) {
    std::snprintf(buf, sizeof buf, "%.17g", base * (1 + 0.5 * r.Spread()));
    out << buf;
  } else {
    // Next() is below 1, so the digit count runs from 1 to 5.
    const int digits = 1 + static_cast<int>(r.Next() * 5);
    std::snprintf(buf, sizeof buf, "%.*f", digits, base * (1 + 0.3 * r.Spread()));
    out << buf;
  }
}

void WriteTrickyLine(std::ostream& out, const double* base, const char* phase, Random& r) {
  const double u = r.Next();
  if (u < 0.03) {
    // Fe-number form: Na2O above 90, K2O holds Fe/(Fe+Mg).
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4f", r.Next() < 0.1 ? 0.0 : 0.2 * r.Next());
    out << "0 0 0 0 0 0 0.1 0 0 " << (r.Next() < 0.5 ? "95" : "99") << ' ' << buf << ' '
        << phase << '\n';
    return;
  }
  // Lines that reach here have u of at least 0.03, so 12 % of all lines get an Fe2O3 (column index
  // 4) of 0.
  const bool noFe3 = u < 0.15;
  for (int i = 0; i < 11; ++i) {
    if (i == 4 && noFe3) {
      out << "0";
    } else {
      // A zero base becomes 0.01 so that its scaled values are not all zero.
      WriteTrickyValue(out, base[i] == 0 ? 0.01 : base[i], r);
    }
    // Tabs and spaces are chosen at random, so both separators appear within one line.
    out << (r.Next() < 0.5 ? "\t" : " ");
  }
  out << phase << '\n';
}

}  // namespace

void WriteTrickySampleFile(std::ostream& out, Assemblage assemblage, std::int64_t samples,
                           std::uint64_t seed) {
  Random r(seed);
  out << "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O phase\n";
  const bool garnet = assemblage == Assemblage::Garnet;
  const double* bases[3] = {garnet ? kGarnet : kSpinel, garnet ? kGarnetOpx : kSpinelOpx,
                            garnet ? kGarnetOl : kSpinelOl};
  const char* phases[3] = {garnet ? "g" : "sp", "opx", "ol"};
  char buf[96];
  for (std::int64_t s = 1; s <= samples; ++s) {
    // Each sample is a name line, a pressure-temperature line and phase lines; the file ends with
    // the marker *.
    out << (garnet ? "GX-" : "SX-") << s << '\n';
    // Conditions: ordinary ones with many digits, integers, and edges.
    const double u = r.Next();
    // Garnet pressure lies in [30, 65), spinel in [10, 20), temperature in [700, 1400); 10 % of
    // samples replace both with one of twelve edge pairs.
    double p = garnet ? 30 + 35 * r.Next() : 10 + 10 * r.Next();
    double t = 700 + 700 * r.Next();
    if (u < 0.3) {
      std::snprintf(buf, sizeof buf, "%.17g %.17g\n", p, t);
    } else if (u < 0.6) {
      std::snprintf(buf, sizeof buf, "%.3f %.2f\n", p, t);
    } else if (u < 0.9) {
      std::snprintf(buf, sizeof buf, "%.0f %.0f\n", p, t);
    } else {
      static const char* const kEdges[] = {
          "0 0",      "0 1000",   "-5 1000", "30 -273",  "30 -272.5", "30 -300",
          "1e5 1000", "30 1e6",   "30 1e-5", "1e-300 900", "30 2727",  "30 0.5"};
      std::snprintf(buf, sizeof buf, "%s\n", kEdges[static_cast<int>(r.Next() * 12) % 12]);
    }
    out << buf;
    // Usually one line of each phase in a shuffled order; sometimes a
    // repeated, missing, unknown or clinopyroxene line.
    int order[3] = {0, 1, 2};
    // Fisher–Yates shuffle of the three phase indices.
    for (int i = 2; i > 0; --i) {
      const int j = static_cast<int>(r.Next() * (i + 1)) % (i + 1);
      const int tmp = order[i];
      order[i] = order[j];
      order[j] = tmp;
    }
    // Per slot: 2 % write the next phase's line, usually leaving one phase twice and another
    // absent, 1 % an unknown phase xx, 2 % a clinopyroxene line for garnet only; spinel files give
    // that band to the ordinary line.
    for (int i = 0; i < 3; ++i) {
      const double v = r.Next();
      const int k = order[i];
      if (v < 0.02) {
        // E.g. k = 2, olivine, writes the host phase at index 0.
        WriteTrickyLine(out, bases[(k + 1) % 3], phases[(k + 1) % 3], r);
      } else if (v < 0.03) {
        WriteTrickyLine(out, bases[k], "xx", r);
      } else if (v < 0.05 && garnet) {
        WriteTrickyLine(out, kGarnetOpx, "cpx", r);
      } else {
        WriteTrickyLine(out, bases[k], phases[k], r);
      }
    }
  }
  out << "*\n";
}

// Tab-separated header, names GT- or SP- from 1, then host, opx and ol lines in fixed order, and
// the * end marker.
void WriteSampleFile(std::ostream& out, Assemblage assemblage, std::int64_t samples,
                     std::uint64_t seed) {
  Random r(seed);
  out << "SiO2\tTiO2\tAl2O3\tCr2O3\tFe2O3\tFeO\tMnO\tMgO\tCaO\tNa2O\tK2O\tphase\n";
  const bool garnet = assemblage == Assemblage::Garnet;
  char buf[64];
  for (std::int64_t s = 1; s <= samples; ++s) {
    out << (garnet ? "GT-" : "SP-") << s << '\n';
    // Along a cratonic geotherm (garnet) or in the spinel field.
    const double f = r.Next();
    // Pressure and temperature share f: e.g. f = 0.5 gives garnet 47.5 and 900 + 12.8 × 17.5 =
    // 1124, plus up to 40 either way; spinel 15 and 1000, plus up to 30.
    const double p = garnet ? 30 + 35 * f : 10 + 10 * f;
    const double t = garnet ? 900 + 8.0 * (p - 30) * 1.6 + 40 * r.Spread()
                            : 900 + 200 * f + 30 * r.Spread();
    std::snprintf(buf, sizeof buf, "%.1f %.0f\n", p, t);
    out << buf;
    if (garnet) {
      WriteLine(out, kGarnet, "g", r);
      WriteLine(out, kGarnetOpx, "opx", r);
      WriteLine(out, kGarnetOl, "ol", r);
    } else {
      WriteLine(out, kSpinel, "sp", r);
      WriteLine(out, kSpinelOpx, "opx", r);
      WriteLine(out, kSpinelOl, "ol", r);
    }
  }
  out << "*\n";
}

}  // namespace ormic::bench
