// SPDX-License-Identifier: GPL-3.0-or-later
// The report file, built from fixed-width pieces with LF line ends. Output is
// buffered; every failure to create or write the file is a RunError.
#pragma once

#include "numeric/extended.h"

#include <cstddef>
#include <cstring>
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
  // Hands the report to `sink` in pieces of about `pieceSize` bytes (64 KiB
  // unless given) as it is written (the web page streams it); `path` is the
  // name it goes by.
  using Sink = void (*)(void* context, const char* data, std::size_t size);
  void CreateStreaming(const std::string& path, Sink sink, void* context,
                       std::size_t pieceSize = kFlushSize);
  // Writes the report nowhere: for runs whose results are taken from the
  // calculation state, memory stays bounded however long the report.
  void CreateDiscarding();
  // Writes what is buffered and closes the file; throws RunError
  // (WriteReport) when anything could not be written.
  void Close();
  // Writes what is buffered, ignoring failures; used when a run is abandoned
  // so that the report stays as far as it was written.
  void Abandon();

  // The text of an in-memory report (what is not handed over yet, for the
  // other kinds).
  std::string_view text() const { return {buf_.data(), used_}; }
  const std::string& path() const { return path_; }

  // Text right-aligned in `width` characters (a longer text in full).
  void Text(std::string_view s, int width = 0) {
    const std::size_t pad = static_cast<int>(s.size()) < width ? static_cast<std::size_t>(width) - s.size() : 0;
    char* p = Room(pad + s.size());
    std::memset(p, ' ', pad);
    if (!s.empty()) std::memcpy(p + pad, s.data(), s.size());
    used_ += pad + s.size();
    MaybeFlush();
  }
  // width - 1 blanks, then c.
  void Char(char c, int width) {
    const std::size_t n = width > 1 ? static_cast<std::size_t>(width) : 1;
    char* p = Room(n);
    std::memset(p, ' ', n - 1);
    p[n - 1] = c;
    used_ += n;
  }
  void Number(double value, int width, int decimals);
  void NumberExtended(Extended value, int width, int decimals);
  void Rule(int n) {
    std::memset(Room(static_cast<std::size_t>(n)), '-', static_cast<std::size_t>(n));
    used_ += static_cast<std::size_t>(n);
  }
  void LineEnd() {
    *Room(1) = '\n';
    ++used_;
    MaybeFlush();
  }

 private:
  // Room for n more characters at the end of the text.
  char* Room(std::size_t n) {
    if (buf_.size() - used_ < n) Grow(n);
    return buf_.data() + used_;
  }
  void Grow(std::size_t n);
  void MaybeFlush() {
    if (used_ >= flushSize_ && (fd_ >= 0 || sink_ != nullptr || discard_)) Flush();
  }
  void Flush();

  static constexpr std::size_t kFlushSize = 1 << 16;
  std::size_t flushSize_ = kFlushSize;
  std::string path_;
  // The text not handed over yet is buf_[0, used_); buf_'s size is the room
  // there is.
  std::string buf_;
  std::size_t used_ = 0;
  int fd_ = -1;
  Sink sink_ = nullptr;
  void* sinkContext_ = nullptr;
  bool discard_ = false;
};

// The number of line ends ('\n') in `size` bytes of report text.
int CountLineEnds(const char* data, std::size_t size);

}  // namespace ormic
