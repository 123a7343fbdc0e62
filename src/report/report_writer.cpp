// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "input/run_error.h"
#include "report/number_format.h"

namespace ormic {

ReportWriter::~ReportWriter() { Abandon(); }

void ReportWriter::Create(const std::string& path) {
  Abandon();
  path_ = path;
  buf_.clear();
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    throw RunError(RunError::Kind::CreateReport, path, 0,
                   std::string("cannot create report: ") + std::strerror(errno));
  }
  fd_ = fd;
  discard_ = false;
  buf_.reserve(kFlushSize + 4096);
}

void ReportWriter::CreateInMemory() {
  Abandon();
  path_.clear();
  buf_.clear();
  discard_ = false;
}

void ReportWriter::CreateDiscarding() {
  CreateInMemory();
  discard_ = true;
  buf_.reserve(kFlushSize + 4096);
}

void ReportWriter::CreateStreaming(const std::string& path, Sink sink, void* context) {
  Abandon();
  path_ = path;
  buf_.clear();
  sink_ = sink;
  sinkContext_ = context;
  discard_ = false;
  buf_.reserve(kFlushSize + 4096);
}

void ReportWriter::Flush() {
  if (sink_ != nullptr || discard_) {
    if (sink_ != nullptr && !buf_.empty()) sink_(sinkContext_, buf_.data(), buf_.size());
    buf_.clear();
    return;
  }
  std::size_t done = 0;
  while (done < buf_.size()) {
    const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      buf_.clear();
      throw RunError(RunError::Kind::WriteReport, path_, 0,
                     std::string("cannot write report: ") + std::strerror(err));
    }
    done += static_cast<std::size_t>(n);
  }
  buf_.clear();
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
  AppendFixed(buf_, value, width, decimals);
}

void ReportWriter::NumberExtended(Extended value, int width, int decimals) {
  AppendFixedExtended(buf_, value, width, decimals);
}

}  // namespace ormic
