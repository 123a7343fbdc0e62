// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a sample file front to back once: whole lines and numbers. Lines end
// with LF, CR LF or CR; white space is every byte with code 32 or below.
#pragma once

#include <array>
#include <limits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ormic {

// What a table says of a sample beyond the sample file written from it, for
// P and T from the analyses: the cells left empty (a blank is not a
// reported zero) and NiO, which sample files do not have.
struct SampleFacts {
  bool pressureLacking = false;     // no pressure given; written as 0
  bool temperatureLacking = false;  // no temperature given; written as 0
  struct Line {
    std::uint32_t blank = 0;  // bit i - 1: oxide i of the line's analysis was empty
    double nio = 0;           // wt %; 0 where not given
  };
  std::array<Line, 3> lines{};
  // The sample's own standard deviations of T (K) and P (kbar), 1 sigma;
  // NaN where the table gives none.
  double sigmaT = std::numeric_limits<double>::quiet_NaN();
  double sigmaP = std::numeric_limits<double>::quiet_NaN();
};

class SampleReader {
 public:
  SampleReader() = default;
  ~SampleReader();
  SampleReader(const SampleReader&) = delete;
  SampleReader& operator=(const SampleReader&) = delete;

  // Opens a file for reading; throws RunError (OpenInput) when it cannot be
  // opened or is not a regular readable file.
  void Open(const std::string& path);
  // Reads from memory instead of a file; `name` stands for the path in
  // messages.
  void OpenText(std::string text, std::string name = "input");
  void Close();
  bool IsOpen() const { return fd_ >= 0 || memory_; }

  // The rest of the current line without its line end, which is consumed.
  // At the end of the file the line is empty.
  void ReadLine(std::string& out);
  // Consumes the rest of the current line and its line end.
  void SkipLine();
  // Skips white space (line ends included), then reads the run of bytes up
  // to the next white space and converts it; throws RunError when it is not
  // a number in the usual decimal notation or the file has ended.
  double ReadNumber();

  const std::string& path() const { return path_; }
  // 1-based number of the line the reader stands on.
  int line() const { return line_; }
  // Bytes consumed so far, and the size of the file as it was opened (of the
  // text for OpenText); together they give the share of the file read.
  std::uint64_t bytesRead() const { return consumedBefore_ + pos_; }
  std::uint64_t size() const { return size_; }

  // The facts of the samples of a table, in the order of its samples; none
  // for a sample file. Set after opening; closing forgets them.
  void SetFacts(std::vector<SampleFacts> facts) { facts_ = std::move(facts); }
  // Whether the table had a column of sigma T or sigma P.
  void SetGivesSigmas(bool gives) { givesSigmas_ = gives; }
  bool GivesSigmas() const { return givesSigmas_; }
  const SampleFacts* FactsOf(std::int64_t sample) const {
    return sample >= 0 && static_cast<std::size_t>(sample) < facts_.size()
               ? &facts_[static_cast<std::size_t>(sample)]
               : nullptr;
  }

 private:
  // Next byte without consuming it, or -1 at the end of the file.
  int Peek() {
    if (pos_ < end_) return static_cast<unsigned char>(buf_[pos_]);
    return Refill() ? static_cast<unsigned char>(buf_[pos_]) : -1;
  }
  bool Refill();
  // Consumes a line end whose first byte (LF or CR) is at the read position.
  void ConsumeLineEnd();
  // Line number to name in a message about the end of the file.
  int EndOfFileLine() const;

  std::string path_;
  int fd_ = -1;
  bool memory_ = false;
  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t consumedBefore_ = 0;  // bytes of the chunks before buf_
  std::uint64_t size_ = 0;
  bool eof_ = false;
  int line_ = 1;
  bool lastWasLineEnd_ = false;
  std::string token_;
  std::vector<SampleFacts> facts_;
  bool givesSigmas_ = false;
};

}  // namespace ormic
