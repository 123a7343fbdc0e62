// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/models.h"

namespace ormic {

// An unknown phase code matches no case, so the mineral state is left unchanged.
void RunMineralModelBrenmar(const CalcState& st, MineralState& m, int phaseCode) {
  switch (phaseCode) {
    case kSpinelCode: SpinelModel(st, m); break;
    case kOpxCode: OpxModel(st, m); break;
    case kOlivineCode: OlivineModel(st, m); break;
    default: break;
  }
}

}  // namespace ormic
