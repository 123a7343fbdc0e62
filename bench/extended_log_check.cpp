// Measures the software extended logarithm (ln 2 rounded to 64 bits times
// log2 x, correctly rounded) against the hardware one (glibc's logl, the x87
// fyl2x instruction), bit for bit: how many differ, whether any differs by
// more than one unit in the last place, and how many roundings the 128-bit
// computation could not decide.
// Usage: extended_log_check [STEPS_PER_KELVIN [RANDOM_COUNT]]
//   every temperature k / STEPS_PER_KELVIN from 273 K to 3000 K (default 100:
//   every value with two decimals), then RANDOM_COUNT random positive doubles
//   over the whole range and as many in [1 K, 10000 K] (default 10,000,000).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "numeric/extended.h"

#if !((defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64)
int main() {
  std::puts("needs long double in the x87 format");
  return 2;
}
#else
namespace {

struct Tally {
  long count = 0;
  long differ = 0;
  long beyondOneUlp = 0;
  long ambiguous = 0;
};

long double Native(ormic::SoftExtended s) {
  if (s.isnan()) return NAN;
  if (s.isinf()) return s.negative() ? -HUGE_VALL : HUGE_VALL;
  const long double v = std::ldexp(static_cast<long double>(s.mantissa()), s.exponent() - 63);
  return s.negative() ? -v : v;
}

void Check(double t, Tally& tally) {
  bool ambiguous = false;
  const ormic::SoftExtended soft = ormic::SoftExtendedLog(ormic::SoftExtended(t), &ambiguous);
  const long double native = std::log(static_cast<long double>(t));
  ++tally.count;
  if (ambiguous) ++tally.ambiguous;
  const long double s = Native(soft);
  if (std::isnan(native) ? !std::isnan(s) : s != native) {
    ++tally.differ;
    if (std::nextafter(s, native) != native && ++tally.beyondOneUlp <= 10) {
      std::printf("  more than one unit apart at T = %.17g\n", t);
    }
  }
}

void Print(const char* what, const Tally& t) {
  std::printf("%-40s %10ld values: %ld differ in the last bit (%.3f %%), %ld by more, %ld undecided\n",
              what, t.count, t.differ, 100.0 * static_cast<double>(t.differ) / static_cast<double>(t.count),
              t.beyondOneUlp, t.ambiguous);
}

}  // namespace

int main(int argc, char** argv) {
  const long steps = argc > 1 ? std::atol(argv[1]) : 100;
  const long randomCount = argc > 2 ? std::atol(argv[2]) : 10000000;
  Tally grid;
  for (long k = 273 * steps; k <= 3000 * steps; ++k) Check(static_cast<double>(k) / steps, grid);
  char label[64];
  std::snprintf(label, sizeof label, "273 K to 3000 K in steps of 1/%ld K", steps);
  Print(label, grid);

  std::mt19937_64 rng(20240611);
  Tally any;
  for (long i = 0; i < randomCount; ++i) {
    const std::uint64_t bits = rng() >> 1;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d) && d > 0) Check(d, any);
  }
  Print("random positive doubles", any);
  Tally near;
  std::uniform_real_distribution<double> u(1.0, 10000.0);
  for (long i = 0; i < randomCount; ++i) Check(u(rng), near);
  Print("random doubles in [1 K, 10000 K]", near);
  const bool ok = grid.beyondOneUlp == 0 && any.beyondOneUlp == 0 && near.beyondOneUlp == 0 &&
                  grid.ambiguous == 0 && any.ambiguous == 0 && near.ambiguous == 0;
  return ok ? 0 : 1;
}
#endif
