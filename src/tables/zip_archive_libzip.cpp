// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's zip archives: Debian's libzip.
#include <zip.h>

#include "tables/zip_archive.h"

namespace ormic {

// The archive and its one open entry; each is null when there is none.
struct ZipArchive::State {
  zip_t* archive = nullptr;
  zip_file_t* file = nullptr;
};

ZipArchive::ZipArchive(std::string_view bytes) : state_(std::make_unique<State>()) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells the source not to free the buffer, which stays the caller's; hence `bytes` must
  // outlive this object.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    opening_ = Opening::kNoSource;
    return;
  }
  state_->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (state_->archive == nullptr) {
    // When opening fails the source was not taken over, so it is freed here. After success the
    // archive owns it, and zip_discard frees both.
    zip_source_free(source);
    opening_ = Opening::kNotZip;
    return;
  }
  opening_ = Opening::kOpen;
}

ZipArchive::~ZipArchive() {
  // Closing the entry first, since its file belongs to the archive; zip_discard then closes
  // without writing anything.
  CloseEntry();
  if (state_->archive != nullptr) zip_discard(state_->archive);
}

std::optional<std::uint64_t> ZipArchive::Locate(const std::string& name) {
  const zip_int64_t index = zip_name_locate(state_->archive, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  return static_cast<std::uint64_t>(index);
}

bool ZipArchive::ClaimedSize(std::uint64_t index, std::optional<std::uint64_t>& size) {
  zip_stat_t info;
  zip_stat_init(&info);
  if (zip_stat_index(state_->archive, index, 0, &info) != 0) return false;
  size.reset();
  // The size is filled only when libzip marks it valid. Otherwise it stays empty, and true is
  // still returned.
  if ((info.valid & ZIP_STAT_SIZE) != 0) size = info.size;
  return true;
}

bool ZipArchive::OpenEntry(std::uint64_t index) {
  // Any entry already open is closed first, keeping reads to one entry at a time.
  CloseEntry();
  state_->file = zip_fopen_index(state_->archive, index, 0);
  return state_->file != nullptr;
}

std::int64_t ZipArchive::ReadEntry(char* out, std::size_t size) {
  return zip_fread(state_->file, out, size);
}

void ZipArchive::CloseEntry() {
  if (state_->file != nullptr) zip_fclose(state_->file);
  state_->file = nullptr;
}

}  // namespace ormic
