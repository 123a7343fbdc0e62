// SPDX-License-Identifier: GPL-3.0-or-later
// The report file, built from fixed-width pieces with LF line ends. Output is
// buffered; every failure to create or write the file is a RunError.
#pragma once

#include "state/extended.h"

#include <string>
#include <string_view>

namespace ormic {

class ReportWriter {
 public:
  ReportWriter() = default;
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Creates the file (replacing one of that name); throws RunError
  // (CreateReport).
  void Create(const std::string& path);
  // Collects the report in memory (text()).
  void CreateInMemory();
  // Hands the report to `sink` in pieces of about 64 KiB as it is written
  // (the web page streams it); `path` is the name it goes by.
  using Sink = void (*)(void* context, const char* data, std::size_t size);
  void CreateStreaming(const std::string& path, Sink sink, void* context);
  // Writes the report nowhere: for runs whose results are taken from the
  // calculation state, memory stays bounded however long the report.
  void CreateDiscarding();
  // Writes what is buffered and closes the file; throws RunError
  // (WriteReport) when anything could not be written.
  void Close();
  // Writes what is buffered, ignoring failures; used when a run is abandoned
  // so that the report stays as far as it was written.
  void Abandon();

  // The text of an in-memory report.
  const std::string& text() const { return buf_; }
  const std::string& path() const { return path_; }

  // Text right-aligned in `width` characters (a longer text in full).
  void Text(std::string_view s, int width = 0) {
    if (static_cast<int>(s.size()) < width) Blanks(width - static_cast<int>(s.size()));
    buf_.append(s);
    MaybeFlush();
  }
  // width - 1 blanks, then c.
  void Char(char c, int width) {
    if (width > 1) Blanks(width - 1);
    buf_.push_back(c);
  }
  void Number(double value, int width, int decimals);
  void NumberExtended(Extended value, int width, int decimals);
  void Rule(int n) { buf_.append(static_cast<std::size_t>(n), '-'); }
  void LineEnd() {
    buf_.push_back('\n');
    MaybeFlush();
  }

 private:
  void Blanks(int n) { buf_.append(static_cast<std::size_t>(n), ' '); }
  void MaybeFlush() {
    if (buf_.size() >= kFlushSize && (fd_ >= 0 || sink_ != nullptr || discard_)) Flush();
  }
  void Flush();

  static constexpr std::size_t kFlushSize = 1 << 16;
  std::string path_;
  std::string buf_;
  int fd_ = -1;
  Sink sink_ = nullptr;
  void* sinkContext_ = nullptr;
  bool discard_ = false;
};

}  // namespace ormic
