// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/zip_parts.h"

#include <zip.h>

#include "tables/table_grid.h"

namespace ormic {

namespace {

[[noreturn]] void Unreadable(const std::string& cause) {
  throw TableError(RunError::Kind::UnreadableTable, 0, cause);
}

[[noreturn]] void TooLarge(const std::string& part) {
  throw TableError(RunError::Kind::TableTooLarge, 0,
                   "table too large: " + part + " expands to more than " +
                       std::to_string(kMaxTablePartBytes >> 20) + " MiB");
}

}  // namespace

ZipParts::ZipParts(std::string_view bytes, const char* what) : what_(what) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    Unreadable(std::string("not ") + what);
  }
  archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive_ == nullptr) {
    zip_source_free(source);
    zip_error_fini(&error);
    Unreadable(std::string("not ") + what + " (not a zip archive)");
  }
  zip_error_fini(&error);
}

ZipParts::~ZipParts() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::optional<std::string> ZipParts::Read(const std::string& name) {
  const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  zip_stat_t info;
  zip_stat_init(&info);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &info) != 0) {
    Unreadable("damaged " + what_ + ": " + name);
  }
  // The size the archive claims is only a first check; the reading below
  // stops at the limit whatever the entry really expands to.
  if ((info.valid & ZIP_STAT_SIZE) != 0 && info.size > kMaxTablePartBytes) TooLarge(name);
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) Unreadable("damaged or encrypted " + what_ + ": " + name);
  std::string data;
  char chunk[1 << 15];
  for (;;) {
    const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
    if (n < 0) {
      zip_fclose(file);
      Unreadable("damaged " + what_ + ": " + name);
    }
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > kMaxTablePartBytes) {
      zip_fclose(file);
      TooLarge(name);
    }
    if (total_ + data.size() + static_cast<std::size_t>(n) > kMaxTableArchiveBytes) {
      zip_fclose(file);
      throw TableError(RunError::Kind::TableTooLarge, 0,
                       "table too large: its parts expand to more than " +
                           std::to_string(kMaxTableArchiveBytes >> 20) + " MiB");
    }
    data.append(chunk, static_cast<std::size_t>(n));
  }
  zip_fclose(file);
  total_ += data.size();
  return data;
}

}  // namespace ormic
