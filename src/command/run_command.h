// SPDX-License-Identifier: GPL-3.0-or-later
// The Run command from the chosen sample file on: the report's name, opening
// both files and the program's pipeline. The window and the batch mode both
// call RunSampleFile.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/calc_state.h"
#include "tables/table_reader.h"
#include "oxybar/pipeline.h"

namespace ormic {

// The report of a sample file: in the file name (never in the directory part)
// the four characters from the first "." are removed, fewer when the name ends
// sooner; then "_o.txt" is appended. /data/xeno.txt -> /data/xeno_o.txt.
std::string DeriveReportPath(std::string_view inputPath);

// The report of a table: the file name's extension (from its last ".") is
// removed, then "_o.txt" is appended. /data/xeno.v2.xlsx -> /data/xeno.v2_o.txt.
std::string DeriveTableReportPath(std::string_view tablePath);

// The report of the file the Run command is given: DeriveTableReportPath for
// a table (IsTableFile), DeriveReportPath for a sample file.
std::string ReportPathFor(std::string_view inputPath);

// The file name without its directory.
std::string_view FileNamePart(std::string_view path);

// Runs one sample file: opens it, creates the report, runs the pipeline of
// the state's assemblage and returns the report's path. Throws RunError; the
// report is then left as far as it was written and is not created at all
// when the sample file cannot be opened.
// A table (IsTableFile) is read whole first and run as its sample file from
// memory, with the report named by DeriveTableReportPath; a table that cannot
// be read creates no report and leaves `st` untouched.
// The observer hears of the run's warnings (OnRunWarning): the table's rows
// that were not read, and MissingPhaseWarning once the run has ended, which
// names the likely program of the file among `programs`.
std::string RunSampleFile(CalcState& st,
                          const std::string& inputPath,
                          SampleObserver* observer = nullptr,
                          const TableOptions& tableOptions = TableOptions(),
                          std::span<const Assemblage* const> programs = {});

// Opens the file the Run command is given: a sample file as it is, a table
// (IsTableFile) read whole and said as its sample file in memory. Returns the
// report's path (ReportPathFor); the table's warnings go to `warnings`.
// Throws RunError; a table that cannot be read leaves `in` closed.
std::string OpenRunInput(SampleReader& in, const std::string& inputPath,
                         const TableOptions& tableOptions = TableOptions(),
                         std::vector<std::string>* warnings = nullptr);

// The run itself on an open sample file and a created report (the web page
// streams the report instead of writing a file): the observer hears of its
// start, of `inputWarnings`, of every sample, of MissingPhaseWarning and of
// its end.
void RunOpenFiles(CalcState& st, SampleReader& in, ReportWriter& out,
                  SampleObserver* observer = nullptr,
                  const std::vector<std::string>& inputWarnings = {},
                  std::span<const Assemblage* const> programs = {});

}  // namespace ormic
