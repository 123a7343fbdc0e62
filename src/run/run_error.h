// SPDX-License-Identifier: GPL-3.0-or-later
// The failures that end a run: a file that cannot be opened, created, read or
// written, sample-file input that cannot be read as a number, a table of
// analyses (spreadsheet or CSV) that cannot be read or said as samples, and a
// run the user cancelled.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace ormic {

class RunError : public std::runtime_error {
 public:
  enum class Kind {
    OpenInput,         // the sample file cannot be opened
    ReadInput,         // reading the sample file failed
    CreateReport,      // the report file cannot be created
    WriteReport,       // writing the report failed
    InvalidNumber,     // a token that is not a number
    NumberOutOfRange,  // a number beyond the largest double
    MissingEndMarker,  // the file ended before the "*" line
    Cancelled,         // the user stopped the run between two samples
    UnreadableTable,   // a spreadsheet that is not a valid .xlsx/.ods file
    TableTooLarge,     // a table beyond the size limits of the table readers
    TableContent,      // a table cell, column, row or sheet that gives no samples
  };

  RunError(Kind kind, std::string path, int line, std::string cause);

  Kind kind() const { return kind_; }
  // The file the failure concerns (the sample file, the table or the report).
  const std::string& path() const { return path_; }
  // 1-based line of the sample file or of a CSV table, or 0 when no line is
  // concerned (a spreadsheet names its cell in the cause).
  int line() const { return line_; }
  // What went wrong, e.g. `invalid number "12,5"` or `No such file or directory`.
  const std::string& cause() const { return cause_; }

  bool IsInputError() const {
    return kind_ == Kind::InvalidNumber || kind_ == Kind::NumberOutOfRange ||
           kind_ == Kind::MissingEndMarker || IsTableError();
  }
  // A table that was rejected before its run: no report was created.
  bool IsTableError() const {
    return kind_ == Kind::UnreadableTable || kind_ == Kind::TableTooLarge ||
           kind_ == Kind::TableContent;
  }

 private:
  Kind kind_;
  std::string path_;
  int line_;
  std::string cause_;
};

// "PATH:LINE: CAUSE", or "PATH: CAUSE" without a line.
std::string DescribeRunError(const RunError& e);

// The first line of a shell's error box for a failed run of that kind, e.g.
// "The sample file cannot be opened.".
std::string_view RunErrorHeadline(RunError::Kind kind);

// Whether a failed run of that kind has begun its report, which is then left
// as far as it was written; the others stop before it is created.
bool LeavesPartialReport(RunError::Kind kind);

// The number of kinds (for shells that list them: kinds are 0..count-1).
inline constexpr int kRunErrorKinds = static_cast<int>(RunError::Kind::TableContent) + 1;

// A token as it may be quoted in a message: bytes that are not printable
// ASCII are escaped and a long token is shortened.
std::string QuoteToken(const std::string& token);

}  // namespace ormic
