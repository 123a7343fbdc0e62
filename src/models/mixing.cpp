// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/mixing.h"

#include <cmath>

namespace ormic {

double SafeLn(int siteCount, double x) {
  if (x < 1e-20) return -30;
  const double r = std::log(x);
  if (-20.0 * siteCount > r) return -30;
  return r;
}

double AllocateToSite(double& pool, double perUnit, double room) {
  if (pool <= 0 || room <= 0) {
    if (pool < 0) pool = 0;
    return 0;
  }
  if (perUnit * room > pool) {
    const double placed = pool / perUnit;
    pool = 0;
    return placed;
  }
  pool = pool - perUnit * room;
  return room;
}

void AllocatePair(double& mgPool, double& fePool, double& mgPlaced,
                  double& fePlaced, double perUnit, double room) {
  if (mgPool <= 0) {
    mgPlaced = 0;
    fePlaced = AllocateToSite(fePool, perUnit, room);
  } else if (fePool <= 0) {
    mgPlaced = AllocateToSite(mgPool, perUnit, room);
    fePlaced = 0;
  } else {
    const double ratio = fePool / mgPool;
    double v = room / (1 + ratio);
    mgPlaced = AllocateToSite(v, 1, mgPool / perUnit);
    mgPool = mgPool - perUnit * mgPlaced;
    fePlaced = mgPlaced * ratio;
    fePool = fePool - perUnit * fePlaced;
  }
}

namespace {

// The excess term of end-member k from the volume fractions phi.
double ExcessOf(int k, const MixingInput& in, const double* phi, int n) {
  double e = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const double qi = (i == k) ? 1 - phi[i] : -phi[i];
      const double qj = (j == k) ? 1 - phi[j] : -phi[j];
      e = e - qi * qj * in.w(i, j) * 2 * in.alpha[k] / (in.alpha[i] + in.alpha[j]);
    }
  }
  return e;
}

// The same with every size parameter 1, as all models here have it: the
// factor 2 * alpha_k / (alpha_i + alpha_j) is then * 2 * 1 / 2, and dividing by
// 2 is multiplying by 0.5, so the bits are those of the general form.
double SymmetricExcessOf(int k, const MixingInput& in, const double* phi, int n) {
  double q[kMaxEndMembers + 1];
  for (int i = 1; i <= n; ++i) q[i] = -phi[i];
  q[k] = 1 - phi[k];
  double e = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) e = e - q[i] * q[j] * in.w(i, j) * 2 * 0.5;
  }
  return e;
}

bool AllSizesOne(const MixingInput& in, int n) {
  for (int i = 1; i <= n; ++i) {
    if (in.alpha[i] != 1) return false;
  }
  return true;
}

// phi_i = p_i alpha_i / sum of p alpha.
void VolumeFractions(const MixingInput& in, int n, double* phi) {
  double s = 0;
  for (int i = 1; i <= n; ++i) s += in.p[i] * in.alpha[i];
  for (int i = 1; i <= n; ++i) phi[i] = in.p[i] * in.alpha[i] / s;
}

}  // namespace

double AsfExcess(int k, const MixingInput& in, int n) {
  double phi[kMaxEndMembers + 1];
  VolumeFractions(in, n, phi);
  return ExcessOf(k, in, phi, n);
}

void AsfExcessAll(const MixingInput& in, int n, double* excess) {
  double phi[kMaxEndMembers + 1];
  VolumeFractions(in, n, phi);
  if (AllSizesOne(in, n)) {
    for (int k = 1; k <= n; ++k) excess[k] = SymmetricExcessOf(k, in, phi, n);
  } else {
    for (int k = 1; k <= n; ++k) excess[k] = ExcessOf(k, in, phi, n);
  }
}

}  // namespace ormic
