// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of the report: head, sample header, mineral table and results
// section of each program. The writers only read the calculation state.
#pragma once

#include "numeric/extended.h"

#include "state/calc_state.h"
#include "report/report_writer.h"

#include <string_view>

namespace ormic {

// The empty first line of the assemblages that have one, the program line,
// the method line, the line that says where P and T come from when they are
// taken from the analyses (`ptLine`, empty otherwise) and an empty line.
void WriteReportHead(const CalcState& st, ReportWriter& out, std::string_view ptLine = {},
                     std::string_view uncertaintyLine = {});

// Written after the sample's pressure and temperature are read, while
// st.sample.temperature still holds the value as read (deg C).
void WriteSampleHeader(const CalcState& st, ReportWriter& out);

// Under the sample header of a sample whose P and T come from its analyses:
// why the given ones were used, oxides taken as 0, calibration ranges left.
void WritePtLines(const CalcState& st, ReportWriter& out);

// The table of the current mineral line.
void WriteMineralTable(const CalcState& st, ReportWriter& out);

// The results section of the current sample (the caller skips it when the
// results are suppressed). Under the current method the weighted mean must
// already be formed.
void WriteResults(const CalcState& st, ReportWriter& out);

// Whether the method reports no equilibrium and no mean for the stored
// analyses (the spinel program's new method needs Fe3+ in spinel: a stored
// spinel Fe2O3 below 0.005 wt % is such a case).
bool MethodInvalid(const CalcState& st);

// Uncertainty of the FMQ buffer, 1700 / (R*T*ln 10), in extended precision.
Extended FmqUncertainty(double rt);

}  // namespace ormic
