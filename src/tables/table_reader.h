// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of analyses as they come from the microprobe: .xlsx, .ods, .csv and
// .tsv files with one row per mineral analysis. A table is run as the sample
// file that says the same thing (see analysis_rows.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tables/analysis_rows.h"

namespace ormic {

struct TableOptions {
  // The sheet to read; empty: the first sheet that has a header row. A CSV
  // file has no sheets and ignores it.
  std::string sheet;
  // For a run that takes P and T from the analyses: a sample may lack its
  // pressure or temperature, and TableSampleText gives the samples' facts
  // (which it gives as well for a table with a column of sigma T or sigma P).
  bool ptFromAnalyses = false;
};

// What a file is: a table of one of the kinds the programs read, an old
// Excel workbook (which they cannot read), or none of them (a sample file).
enum class TableKind { None, Xlsx, Ods, Csv, Xls };

// The kind a file name says: .xlsx, .ods, .csv or .tsv, .xls, in any case.
TableKind TableKindOf(std::string_view path);
// The kind of a workbook from its first bytes (a zip archive, an OpenDocument
// one, the compound file of .xls); None for anything else.
TableKind SniffTableKind(std::string_view bytes);

// True for the file names of tables: .xlsx, .ods, .csv, .tsv in any case.
bool IsTableFile(std::string_view path);

// The analyses of the table below its header row, with the phase names of a
// table mapped to the program's and pressure and temperature in kbar and
// deg C. Throws RunError naming the file and the cell (OpenInput, ReadInput,
// UnreadableTable, TableTooLarge, TableContent). What the user should know
// of rows that were not read (notes below the data) goes to `warnings`.
std::vector<AnalysisRow> ReadTable(const std::string& path, const TableOptions& options,
                                   std::vector<std::string>* warnings = nullptr);

// The same of a table's bytes in memory, of the given kind, named `name` in
// messages.
std::vector<AnalysisRow> ReadTableBytes(std::string_view bytes, TableKind kind,
                                        const std::string& name, const TableOptions& options,
                                        std::vector<std::string>* warnings = nullptr);

// The sample file of the table. Throws RunError as ReadTable does; rows that
// no sample file can say (a group of other than three rows, a conflicting
// pressure or temperature, ...) are TableContent errors naming the cell.
// `facts` gets the samples' facts for a run that takes P and T from the
// analyses and for a table with a column of sigma T or sigma P (nothing
// otherwise); `givesSigmas` whether it has such a column.
std::string TableSampleText(const std::string& path, const TableOptions& options,
                            std::vector<std::string>* warnings = nullptr,
                            std::vector<SampleFacts>* facts = nullptr,
                            bool* givesSigmas = nullptr);

// The phase mapping of tables: garnet/grt/gt, orthopyroxene, olivine,
// clinopyroxene, spinel/spl and the program's own names, without regard to
// case; any other name as written.
std::string TablePhaseName(std::string_view cell);

}  // namespace ormic
