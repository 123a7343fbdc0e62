// SPDX-License-Identifier: GPL-3.0-or-later
#include "sample_generator.h"

#include <cstdio>

namespace ormic::bench {

namespace {

// Analyses in wt %, oxide order SiO2 ... K2O.
constexpr double kGarnet[11] = {41.75, 0.15, 21.50, 3.20, 0.85, 7.00, 0.34, 20.80, 5.00, 0.05, 0};
constexpr double kGarnetOpx[11] = {57.40, 0.08, 0.85, 0.28, 0.35, 4.80, 0.11, 34.90, 0.80, 0.16, 0};
constexpr double kGarnetOl[11] = {40.85, 0.01, 0.02, 0.04, 0.00, 8.30, 0.11, 50.20, 0.06, 0, 0};
constexpr double kSpinel[11] = {0.08, 0.14, 50.50, 17.00, 0.00, 11.50, 0.12, 19.70, 0, 0, 0};
constexpr double kSpinelOpx[11] = {55.20, 0.11, 4.30, 0.48, 0.42, 5.70, 0.13, 32.90, 0.80, 0.10, 0};
constexpr double kSpinelOl[11] = {40.80, 0.00, 0.02, 0.03, 0.00, 9.60, 0.13, 49.20, 0.06, 0, 0};

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 6364136223846793005ULL + 1) {}
  // Uniform in [0, 1).
  double Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
  }
  // Uniform in [-1, 1).
  double Spread() { return 2 * Next() - 1; }

 private:
  std::uint64_t state_;
};

void WriteLine(std::ostream& out, const double* base, const char* phase, Random& r) {
  char buf[32];
  for (int i = 0; i < 11; ++i) {
    const double v = base[i] * (1 + 0.04 * r.Spread());
    std::snprintf(buf, sizeof buf, "%.2f\t", v);
    out << buf;
  }
  out << phase << '\n';
}

}  // namespace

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
