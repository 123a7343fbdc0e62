// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a zip archive held in memory, read into memory one by one
// with a bound on what each part and all parts together may expand to.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tables/zip_archive.h"

namespace ormic {

class ZipParts {
 public:
  // Throws TableError (UnreadableTable) when `bytes` is not a zip archive.
  // `bytes` must outlive this object.
  ZipParts(std::string_view bytes, const char* what);
  ZipParts(const ZipParts&) = delete;
  ZipParts& operator=(const ZipParts&) = delete;

  // The part of that name, or nothing when there is none. Throws TableError:
  // TableTooLarge beyond kMaxTablePartBytes or kMaxTableArchiveBytes,
  // UnreadableTable for a damaged or encrypted part.
  std::optional<std::string> Read(const std::string& name);

 private:
  ZipArchive archive_;
  std::string what_;
  std::size_t total_ = 0;
};

}  // namespace ormic
