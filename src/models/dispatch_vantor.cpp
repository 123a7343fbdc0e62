// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/models.h"

namespace ormic {

void RunMineralModelVantor(const CalcState& st, MineralState& m, int phaseCode) {
  switch (phaseCode) {
    case kGarnetCode: GarnetModel(st, m); break;
    case kOpxCode: OpxModel(st, m); break;
    case kOlivineCode: OlivineModel(st, m); break;
    case kCpxCode: ClinopyroxeneModel(st, m); break;
    default: break;  // no model: every output keeps its value
  }
}

}  // namespace ormic
