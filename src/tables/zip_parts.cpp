// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/zip_parts.h"

#include "tables/table_grid.h"

namespace ormic {

namespace {

[[noreturn]] void Unreadable(const std::string& cause) {
  // Errors from this file carry 0 in the position argument of TableError.
  throw TableError(RunError::Kind::UnreadableTable, 0, cause);
}

[[noreturn]] void TooLarge(const std::string& part) {
  // The limit is printed in whole MiB: the shift by 20 drops any remainder.
  throw TableError(RunError::Kind::TableTooLarge, 0,
                   "table too large: " + part + " expands to more than " +
                       std::to_string(kMaxTablePartBytes >> 20) + " MiB");
}

// Closes the archive's open entry however the reading ends.
struct OpenEntry {
  ZipArchive& archive;
  ~OpenEntry() { archive.CloseEntry(); }
};

}  // namespace

ZipParts::ZipParts(std::string_view bytes, const char* what) : archive_(bytes), what_(what) {
  switch (archive_.opening()) {
    case ZipArchive::Opening::kOpen:
      break;
    case ZipArchive::Opening::kNoSource:
      // Unreadable never returns, so no case falls through to the next.
      Unreadable(std::string("not ") + what);
    case ZipArchive::Opening::kNotZip:
      Unreadable(std::string("not ") + what + " (not a zip archive)");
  }
}

std::optional<std::string> ZipParts::Read(const std::string& name) {
  const std::optional<std::uint64_t> index = archive_.Locate(name);
  // A missing part is not an error and adds nothing to total_.
  if (!index) return std::nullopt;
  std::optional<std::uint64_t> claimed;
  // ClaimedSize may leave claimed empty, and then only the streaming checks below apply.
  if (!archive_.ClaimedSize(*index, claimed)) Unreadable("damaged " + what_ + ": " + name);
  // The size the archive claims is only a first check; the reading below
  // stops at the limit whatever the entry really expands to.
  if (claimed && *claimed > kMaxTablePartBytes) TooLarge(name);
  if (!archive_.OpenEntry(*index)) Unreadable("damaged or encrypted " + what_ + ": " + name);
  // Made only after OpenEntry succeeds, so the entry is closed on return and on every throw inside
  // the loop.
  OpenEntry open{archive_};
  std::string data;
  char chunk[1 << 15];
  for (;;) {
    const std::int64_t n = archive_.ReadEntry(chunk, sizeof chunk);
    if (n < 0) Unreadable("damaged " + what_ + ": " + name);
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > kMaxTablePartBytes) TooLarge(name);
    // total_ holds only the sizes of parts already read in full, so this check adds the bytes of
    // the current part.
    if (total_ + data.size() + static_cast<std::size_t>(n) > kMaxTableArchiveBytes) {
      throw TableError(RunError::Kind::TableTooLarge, 0,
                       "table too large: its parts expand to more than " +
                           std::to_string(kMaxTableArchiveBytes >> 20) + " MiB");
    }
    data.append(chunk, static_cast<std::size_t>(n));
  }
  // Updated only after the whole part is read, so a part that throws adds nothing to the running
  // total.
  total_ += data.size();
  return data;
}

}  // namespace ormic
