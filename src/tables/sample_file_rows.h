// SPDX-License-Identifier: GPL-3.0-or-later
// A sample file read as rows of analyses: one row per mineral line, each with
// its sample's name, pressure and temperature, in reading order. The reading
// follows the run pipeline's reading loop exactly, so the rows say what the
// file says and SampleFileText of them gives a file with the same report
// (unless two consecutive samples share a name: rows group by name).
#pragma once

#include <string>
#include <vector>

#include "input/sample_reader.h"
#include "tables/analysis_rows.h"

namespace ormic {

// Reads from the open reader up to the end marker. Throws RunError as a run
// would (an invalid number, a file that ends before the "*" line).
std::vector<AnalysisRow> ReadSampleFileRows(SampleReader& in);

// Opens the file and reads it; throws RunError (OpenInput) as well.
std::vector<AnalysisRow> ReadSampleFileRows(const std::string& path);

}  // namespace ormic
