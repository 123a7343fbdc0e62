// SPDX-License-Identifier: GPL-3.0-or-later
// Steps that the pipelines of both programs take alike: reading the header,
// the start of a sample and a mineral line, storing a line's analysis, the
// sample's warnings about its mineral lines, and the covariance set-up helpers.
#pragma once

#include <cstdint>

#include "input/sample_reader.h"
#include "models/models.h"
#include "run/run_observer.h"
#include "state/calc_state.h"

namespace ormic {

// Reads the header line into headerFields (at most capacity + 1 fields).
void ReadHeaderLine(CalcState& st, SampleReader& in);

// Reads the name line; returns false at the end marker "*".
bool ReadSampleName(CalcState& st, SampleReader& in);

// Pressure and temperature (as read), then the rest of the temperature's line.
void ReadConditions(CalcState& st, SampleReader& in);

// Converts the temperature to kelvin (+273) and sets rt.
void SetSampleTemperature(CalcState& st);

// Eleven oxide values and the phase name of one line; sets mineralName
// (stripped) and phaseCode, and notes the line for the warnings.
void ReadMineralLine(CalcState& st, SampleReader& in);

// Stores the working analysis as the stored analysis of its phase (codes 1-3).
void StoreAnalysis(CalcState& st);

// The warning lines of a sample: cleared when it starts, completed after its
// third mineral line.
void BeginSampleWarnings(CalcState& st);
void FinishSampleWarnings(CalcState& st);

// The per-line propagation after the variances of the 11 oxides are set up:
// derivatives of the ideal log activities and the cations, and their
// covariances.
void PropagateMineralLine(CalcState& st, ModelRunner run);

// Tells the observer that one more sample is done; throws RunError
// (Cancelled) when it asks to stop the run.
void SampleDone(SampleObserver* observer, const SampleReader& in, std::int64_t& samples);

// Square of a standard deviation.
inline double Sqr(double x) { return x * x; }

}  // namespace ormic
