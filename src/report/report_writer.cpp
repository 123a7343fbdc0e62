// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "run/run_error.h"
#include "report/number_format.h"

namespace ormic {

ReportWriter::~ReportWriter() { Abandon(); }

void ReportWriter::Create(const std::string& path) {
  // Abandon first, so any earlier file or sink is flushed and released before the state is reset.
  Abandon();
  path_ = path;
  used_ = 0;
  int fd;
  do {
    // open is retried while interrupted; the mode is reduced by the umask, and O_TRUNC empties an
    // existing report.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    throw RunError(RunError::Kind::CreateReport, path, 0,
                   std::string("cannot create report: ") + std::strerror(errno));
  }
  fd_ = fd;
  discard_ = false;
  flushSize_ = kFlushSize;
  // The buffer keeps 4096 bytes beyond the flush threshold.
  buf_.resize(kFlushSize + 4096);
}

// No file, sink or fixed buffer: Grow enlarges the buffer as text arrives and nothing is written
// out.
void ReportWriter::CreateInMemory() {
  Abandon();
  path_.clear();
  used_ = 0;
  discard_ = false;
}

void ReportWriter::CreateDiscarding() {
  CreateInMemory();
  discard_ = true;
  flushSize_ = kFlushSize;
  buf_.resize(kFlushSize + 4096);
}

void ReportWriter::CreateStreaming(const std::string& path, Sink sink, void* context,
                                   std::size_t pieceSize) {
  Abandon();
  path_ = path;
  used_ = 0;
  sink_ = sink;
  sinkContext_ = context;
  discard_ = false;
  flushSize_ = pieceSize;
  buf_.resize(pieceSize + 4096);
}

// Starts at 4096 or twice the current size and doubles until n bytes are free past used_: with
// 4096 bytes and 4000 used, n = 200 gives 8192.
void ReportWriter::Grow(std::size_t n) {
  std::size_t size = buf_.size() < 4096 ? 4096 : buf_.size() * 2;
  while (size - used_ < n) size *= 2;
  buf_.resize(size);
}

void ReportWriter::Flush() {
  if (sink_ != nullptr || discard_) {
    // A sink gets only non-empty pieces; discarding just drops the bytes.
    if (sink_ != nullptr && used_ != 0) sink_(sinkContext_, buf_.data(), used_);
    used_ = 0;
    return;
  }
  std::size_t done = 0;
  // Loops because write may take only part of the bytes; EINTR retries without advancing.
  while (done < used_) {
    const ssize_t n = ::write(fd_, buf_.data() + done, used_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      // The unwritten bytes are dropped before throwing, so a later Flush does not repeat them.
      used_ = 0;
      throw RunError(RunError::Kind::WriteReport, path_, 0,
                     std::string("cannot write report: ") + std::strerror(err));
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

void ReportWriter::Close() {
  if (sink_ != nullptr) {
    Flush();
    sink_ = nullptr;
    return;
  }
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  const int rc = ::close(fd_);
  fd_ = -1;
  // An interrupted close counts as success; other failures are reported.
  if (rc != 0 && errno != EINTR) {
    throw RunError(RunError::Kind::WriteReport, path_, 0,
                   std::string("cannot write report: ") + std::strerror(errno));
  }
}

void ReportWriter::Abandon() {
  if (sink_ != nullptr) {
    Flush();
    sink_ = nullptr;
    return;
  }
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const RunError&) {
    // The run has already failed; keep whatever reached the file.
  }
  ::close(fd_);
  fd_ = -1;
}

void ReportWriter::Number(double value, int width, int decimals) {
  // The fast path formats straight into room in the buffer and adds its length to used_; 0 means
  // nothing counts, so the value takes the string path.
  const std::size_t n = WriteFixedFast(Room(FixedFastRoom(width)), value, width, decimals);
  if (n != 0) {
    used_ += n;
    return;
  }
  std::string field;
  AppendFixed(field, value, width, decimals);
  Text(field);
}

// Extended values always take the string path.
void ReportWriter::NumberExtended(Extended value, int width, int decimals) {
  std::string field;
  AppendFixedExtended(field, value, width, decimals);
  Text(field);
}

// Eight bytes at a time: a byte of x is zero exactly where the top bit of
// ~(((x & 0x7F..) + 0x7F..) | x | 0x7F..) is set (no carry crosses a byte).
int CountLineEnds(const char* data, std::size_t size) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr std::uint64_t kLineEnds = 0x0A0A0A0A0A0A0A0AULL;
  int count = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + i, 8);
    // The XOR turns each '\n' byte into zero, so counting zero bytes counts line ends.
    const std::uint64_t x = word ^ kLineEnds;
    count += __builtin_popcountll(~(((x & kLow7) + kLow7) | x | kLow7));
  }
  // The last bytes, fewer than eight, are checked one at a time.
  for (; i < size; ++i) count += data[i] == '\n' ? 1 : 0;
  return count;
}

}  // namespace ormic
