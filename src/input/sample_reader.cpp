// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/sample_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "run/run_error.h"
#include "numeric/number_text.h"

namespace ormic {

namespace {

// Read in pieces of 1 MiB: in the web page every read goes through the
// browser's file interface, whose cost is mostly per call.
constexpr std::size_t kChunk = 1 << 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]?(D+(\.D*)?|\.D+)([eE][+-]?D+)?
bool IsDecimalNumber(const std::string& t) {
  // Examples: 5., .5, -1e+5 and +2E3 pass. The tokens ., +, 1e and 1e+ fail, as does an empty
  // token or one with trailing bytes such as 1,5.
  std::size_t i = 0;
  const std::size_t n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t intDigits = 0;
  while (i < n && IsDigit(t[i])) ++i, ++intDigits;
  std::size_t fracDigits = 0;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && IsDigit(t[i])) ++i, ++fracDigits;
  }
  if (intDigits == 0 && fracDigits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && IsDigit(t[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

}  // namespace

SampleReader::~SampleReader() { Close(); }

void SampleReader::Open(const std::string& path) {
  // Close comes first, so a reopened reader releases the earlier descriptor and drops the facts of
  // the earlier input.
  Close();
  path_ = path;
  int fd;
  // open is retried when a signal interrupts it.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    throw RunError(RunError::Kind::OpenInput, path, 0, std::strerror(errno));
  }
  struct stat info {};
  // A directory can be opened read-only but not read as a sample file, so it is refused with
  // EISDIR. When fstat itself fails, info stays zeroed and its errno is reported.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int err = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    throw RunError(RunError::Kind::OpenInput, path, 0, std::strerror(err));
  }
  fd_ = fd;
  buf_.resize(kChunk);
  pos_ = end_ = 0;
  consumedBefore_ = 0;
  // A pipe or device has no known size, so size is 0 and no share read can be given.
  size_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  eof_ = false;
  line_ = 1;
  lastWasLineEnd_ = false;
}

void SampleReader::OpenText(std::string text, std::string name) {
  Close();
  path_ = std::move(name);
  buf_ = std::move(text);
  memory_ = true;
  pos_ = 0;
  end_ = buf_.size();
  consumedBefore_ = 0;
  size_ = buf_.size();
  // The whole text is already the one buffer and eof_ is set, so Refill never tries to read; fd_
  // stays -1 from Close.
  eof_ = true;
  line_ = 1;
  lastWasLineEnd_ = false;
}

void SampleReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  memory_ = false;
  facts_.clear();
  givesSigmas_ = false;
}

// Callers refill only once pos_ has reached end_, so the whole previous chunk (end_) is added to
// consumedBefore_ and bytesRead keeps counting from the file's start.
bool SampleReader::Refill() {
  if (eof_ || fd_ < 0) return false;
  for (;;) {
    const ssize_t n = ::read(fd_, buf_.data(), buf_.size());
    if (n > 0) {
      consumedBefore_ += end_;
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      eof_ = true;
      consumedBefore_ += end_;
      pos_ = end_ = 0;
      return false;
    }
    // EINTR retries the read; any other failure throws with the line being read.
    if (errno != EINTR) {
      throw RunError(RunError::Kind::ReadInput, path_, line_, std::strerror(errno));
    }
  }
}

// After a CR, Peek may load the next chunk, so a CR LF split across two chunks still counts as one
// line end.
void SampleReader::ConsumeLineEnd() {
  const char c = buf_[pos_++];
  if (c == '\r' && Peek() == '\n') ++pos_;
  ++line_;
  lastWasLineEnd_ = true;
}

// A line longer than the buffer, or split across chunks, is built from several appends. A last
// line with no line end returns at end of file with its text and with lastWasLineEnd_ false.
void SampleReader::ReadLine(std::string& out) {
  out.clear();
  for (;;) {
    if (pos_ >= end_ && !Refill()) return;
    // Copy the run up to the next line end in one piece.
    const char* start = buf_.data() + pos_;
    const char* stop = start;
    const char* limit = buf_.data() + end_;
    while (stop < limit && *stop != '\n' && *stop != '\r') ++stop;
    out.append(start, static_cast<std::size_t>(stop - start));
    pos_ += static_cast<std::size_t>(stop - start);
    if (stop < limit) {
      ConsumeLineEnd();
      return;
    }
    lastWasLineEnd_ = false;
  }
}

void SampleReader::SkipLine() {
  for (;;) {
    if (pos_ >= end_ && !Refill()) return;
    const char* start = buf_.data() + pos_;
    const char* limit = buf_.data() + end_;
    const char* stop = start;
    while (stop < limit && *stop != '\n' && *stop != '\r') ++stop;
    pos_ += static_cast<std::size_t>(stop - start);
    if (stop < limit) {
      ConsumeLineEnd();
      return;
    }
    lastWasLineEnd_ = false;
  }
}

// After a final line end, the reader stands on a line that has no bytes, so the message names the
// line before. Example: for "a\n", line_ is 2 and lastWasLineEnd_ is true, so 1 is reported.
int SampleReader::EndOfFileLine() const {
  return (lastWasLineEnd_ && line_ > 1) ? line_ - 1 : line_;
}

double SampleReader::ReadNumber() {
  // White space, counting line ends.
  int c;
  // Space and control bytes (codes up to 32) separate tokens. Peek gives -1 at end of file, which
  // ends the loop.
  while ((c = Peek()) >= 0 && c <= 32) {
    if (c == '\n' || c == '\r') {
      ConsumeLineEnd();
    } else {
      ++pos_;
      lastWasLineEnd_ = false;
    }
  }
  if (c < 0) {
    throw RunError(RunError::Kind::MissingEndMarker, path_, EndOfFileLine(),
                   "unexpected end of file: missing end marker \"*\"");
  }
  const int tokenLine = line_;
  token_.clear();
  // The token may run over chunk boundaries, so the outer loop appends one run per chunk until
  // Peek finds white space or the end of file.
  while ((c = Peek()) > 32) {
    const char* start = buf_.data() + pos_;
    const char* limit = buf_.data() + end_;
    const char* stop = start;
    while (stop < limit && static_cast<unsigned char>(*stop) > 32) ++stop;
    token_.append(start, static_cast<std::size_t>(stop - start));
    pos_ += static_cast<std::size_t>(stop - start);
  }
  lastWasLineEnd_ = false;

  // Only the decimal form is accepted, so words such as inf or nan, hex such as 0x1 and a trailing
  // comma all throw InvalidNumber before conversion.
  if (!IsDecimalNumber(token_)) {
    throw RunError(RunError::Kind::InvalidNumber, path_, tokenLine,
                   "invalid number " + QuoteToken(token_));
  }
  const char* first = token_.data();
  const char* last = first + token_.size();
  // A leading '+' is dropped before ParseDouble; a '-' stays.
  if (*first == '+') ++first;
  double value = 0;
  // Read correctly rounded and independent of the locale; a value too small
  // for a double reads as the nearest one (zero or subnormal), one too large
  // is an error.
  if (!ParseDouble(first, last, value) || std::isinf(value)) {
    throw RunError(RunError::Kind::NumberOutOfRange, path_, tokenLine,
                   "number out of range " + QuoteToken(token_));
  }
  return value;
}

}  // namespace ormic
