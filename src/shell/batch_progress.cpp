// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/batch_progress.h"

#include <unistd.h>

#include <chrono>
#include <cmath>

namespace ormic {

namespace {

// Puts a comma before digit i whenever the number of digits left (len - i) is a multiple of three:
// 1234567 gives "1,234,567", and 999 gets no comma.
std::string Grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string s;
  const std::size_t len = digits.size();
  for (std::size_t i = 0; i < len; ++i) {
    if (i > 0 && (len - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

std::string Duration(double seconds) {
  // Rounds to whole seconds and shows hours only when there are any: 3725 s gives "1:02:05", 65 s
  // gives "1:05".
  const auto total = static_cast<std::uint64_t>(std::llround(seconds));
  const std::uint64_t h = total / 3600;
  const std::uint64_t m = total / 60 % 60;
  const std::uint64_t s = total % 60;
  char buf[48];
  if (h > 0) {
    std::snprintf(buf, sizeof buf, "%llu:%02llu:%02llu", static_cast<unsigned long long>(h),
                  static_cast<unsigned long long>(m), static_cast<unsigned long long>(s));
  } else {
    std::snprintf(buf, sizeof buf, "%llu:%02llu", static_cast<unsigned long long>(m),
                  static_cast<unsigned long long>(s));
  }
  return buf;
}

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string ProgressLineText(const RunProgress& progress, double seconds) {
  // A negative sample count shows as 0.
  const auto samples = static_cast<std::uint64_t>(progress.samples < 0 ? 0 : progress.samples);
  std::string line = Grouped(samples) + (samples == 1 ? " sample" : " samples");
  if (seconds > 0) {
    // The rate is rounded to whole samples per second and left out at zero elapsed seconds.
    line += "  " + Grouped(static_cast<std::uint64_t>(std::llround(samples / seconds))) + "/s";
  }
  if (progress.fileBytes > 0 && progress.bytesRead > 0 && seconds > 0) {
    // The share of the file read is capped at 1. The time left assumes a steady rate: after 10 s
    // with 25% read it is 10 * 0.75 / 0.25 = 30 s, shown as "0:30 left (25%)". The percentage is
    // truncated, not rounded.
    double share = static_cast<double>(progress.bytesRead) / static_cast<double>(progress.fileBytes);
    if (share > 1) share = 1;
    line += "  " + Duration(seconds * (1 - share) / share) + " left (" +
            std::to_string(static_cast<int>(share * 100)) + "%)";
  }
  return line;
}

// A null stream is never a terminal.
bool IsTerminal(std::FILE* stream) { return stream != nullptr && ::isatty(::fileno(stream)) == 1; }

BatchProgress::BatchProgress(std::string_view program, std::FILE* to, bool enabled, Clock clock)
    : program_(program), to_(to), enabled_(enabled && to != nullptr), clock_(std::move(clock)) {
  // An empty Clock falls back to the steady clock.
  if (!clock_) clock_ = SteadySeconds;
}

BatchProgress::~BatchProgress() { Erase(); }

void BatchProgress::OnRunStart(const std::string& /*reportPath*/) {
  // Clears a line left over from an earlier run before timing the new one.
  Erase();
  if (!enabled_) return;
  start_ = clock_();
  // The first line is due kFirstAfter seconds after the start.
  next_ = start_ + kFirstAfter;
}

bool BatchProgress::OnSampleDone(const RunProgress& progress) {
  if (!enabled_) return true;
  const double now = clock_();
  // Updates are throttled to one every kEvery seconds. This observer always returns true, so it
  // never stops a run.
  if (now < next_) return true;
  next_ = now + kEvery;
  // Back to the start of the line, the new text, the rest of the old one
  // cleared.
  std::fprintf(to_, "\r%s: %s\x1b[K", program_.c_str(),
               ProgressLineText(progress, now - start_).c_str());
  std::fflush(to_);
  shown_ = true;
  return true;
}

void BatchProgress::Erase() {
  if (!shown_) return;
  // Carriage return, then erase to the end of the line. shown_ is set only after a write, so a
  // disabled progress never writes here.
  std::fputs("\r\x1b[K", to_);
  std::fflush(to_);
  shown_ = false;
}

}  // namespace ormic
