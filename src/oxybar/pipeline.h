// SPDX-License-Identifier: GPL-3.0-or-later
// The run pipeline of each program: the reading loop over the open sample file
// with the calculation of every sample and the report written as it goes.
// Both files are closed when it returns; a failure throws RunError and leaves
// the report as far as it was written.
#pragma once

#include <string>

#include "input/sample_reader.h"
#include "report/report_writer.h"
#include "run/run_observer.h"
#include "state/calc_state.h"

namespace ormic {

void RunPipelineVantor(CalcState& st, SampleReader& in, ReportWriter& out,
                       SampleObserver* observer = nullptr);
void RunPipelineBrenmar(CalcState& st, SampleReader& in, ReportWriter& out,
                        SampleObserver* observer = nullptr);

// Per-sample steps, exposed for tests.
void StoreSampleInputsVantor(CalcState& st);
void StoreSampleInputsBrenmar(CalcState& st);
void LineUncertaintiesVantor(CalcState& st);
void LineUncertaintiesBrenmar(CalcState& st);
void SampleUncertaintiesVantor(CalcState& st);
void SampleUncertaintiesBrenmar(CalcState& st);

}  // namespace ormic
