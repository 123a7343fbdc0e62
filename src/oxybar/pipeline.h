// SPDX-License-Identifier: GPL-3.0-or-later
// The run pipeline of every assemblage: the reading loop over the open sample
// file with the calculation of every sample and the report written as it
// goes. Both files are closed when it returns; a failure throws RunError and
// leaves the report as far as it was written.
#pragma once

#include <cstdint>

#include "input/sample_reader.h"
#include "report/report_writer.h"
#include "run/run_observer.h"
#include "state/calc_state.h"

namespace ormic {

void RunPipeline(CalcState& st, SampleReader& in, ReportWriter& out,
                 SampleObserver* observer = nullptr);

// Per-sample steps, exposed for tests.

// Converts the temperature to kelvin (+273) and sets rt.
void SetSampleTemperature(CalcState& st);
// The sample's parameters in `inputs` and the equilibria's constant terms,
// from its conditions and the method.
void StoreSampleInputs(CalcState& st);
// The per-line propagation: the line's variances (with the assemblage's rule
// for iron), the derivatives of the ideal log activities and the cations,
// and their covariances.
void LineUncertainties(CalcState& st);
// The covariances of the inputs and their propagation to the log fO2 values.
void SampleUncertainties(CalcState& st);

// Square of a standard deviation.
inline double Sqr(double x) { return x * x; }

}  // namespace ormic
