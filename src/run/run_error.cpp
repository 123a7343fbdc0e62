// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/run_error.h"

#include <cstdio>

namespace ormic {

// Base classes are built before members, so runtime_error copies cause before cause_ moves it.
// what() therefore holds only the cause; the path and line appear only through DescribeRunError.
RunError::RunError(Kind kind, std::string path, int line, std::string cause)
    : std::runtime_error(cause),
      kind_(kind),
      path_(std::move(path)),
      line_(line),
      cause_(std::move(cause)) {}

std::string DescribeRunError(const RunError& e) {
  std::string s = e.path();
  // A line of 0 (or less) leaves out ":LINE": "samples.txt:12: invalid number ..." but "book.xlsx:
  // ...".
  if (e.line() > 0) {
    s += ':';
    s += std::to_string(e.line());
  }
  s += ": ";
  s += e.cause();
  return s;
}

std::string_view RunErrorHeadline(RunError::Kind kind) {
  switch (kind) {
    case RunError::Kind::OpenInput: return "The sample file cannot be opened.";
    case RunError::Kind::ReadInput: return "The sample file cannot be read.";
    case RunError::Kind::CreateReport: return "The report file cannot be created.";
    case RunError::Kind::WriteReport: return "The report file cannot be written.";
    // Both number kinds share one headline; the cause tells them apart.
    case RunError::Kind::InvalidNumber:
    case RunError::Kind::NumberOutOfRange: return "Invalid numeric input in the sample file.";
    case RunError::Kind::MissingEndMarker:
      return "The sample file ends before its end marker \"*\".";
    case RunError::Kind::Cancelled: return "The run was cancelled.";
    case RunError::Kind::UnreadableTable: return "The table cannot be read.";
    case RunError::Kind::TableTooLarge: return "The table is too large.";
    case RunError::Kind::TableContent: return "The table cannot be run: no report was written.";
  }
  // Reached only for a value outside the listed kinds.
  return "The run failed.";
}

// False for the kinds that stop before the report exists: the input cannot be opened, the report
// cannot be created, or a table is rejected before its run. Every other kind, Cancelled included,
// returns true.
bool LeavesPartialReport(RunError::Kind kind) {
  switch (kind) {
    case RunError::Kind::OpenInput:
    case RunError::Kind::CreateReport:
    case RunError::Kind::UnreadableTable:
    case RunError::Kind::TableTooLarge:
    case RunError::Kind::TableContent:
      return false;
    default:
      return true;
  }
}

std::string QuoteToken(const std::string& token) {
  constexpr std::size_t kShown = 64;
  std::string s = "\"";
  // At most the first 64 bytes are shown. A longer token gets its full byte count appended, e.g. a
  // 70-byte token ends in " (70 characters)".
  const std::size_t n = token.size() < kShown ? token.size() : kShown;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(token[i]);
    // Control bytes, DEL and above, the quote and the backslash become \xNN, so a tab shows as
    // \x09 and a multibyte UTF-8 character as several escapes. The quoted text stays printable
    // ASCII on one line.
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      s += esc;
    } else {
      s += static_cast<char>(c);
    }
  }
  s += '"';
  if (token.size() > kShown) {
    s += " (";
    s += std::to_string(token.size());
    s += " characters)";
  }
  return s;
}

}  // namespace ormic
