// SPDX-License-Identifier: GPL-3.0-or-later
// The entries of a zip archive held in memory, as a zip library reads them:
// Debian's libzip on the desktop (zip_archive_libzip.cpp); in the
// WebAssembly build, which has no zip library, a reader that takes libzip's
// steps with zlib's inflate (zip_archive_zlib.cpp), so that an archive is
// read, or refused, as the desktop reads it. What is made of it (the
// limits, the messages) is ZipParts' (zip_parts.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ormic {

class ZipArchive {
 public:
  enum class Opening { kOpen, kNoSource, kNotZip };

  // `bytes` must outlive this object.
  explicit ZipArchive(std::string_view bytes);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Whether the bytes could be read as a zip archive; nothing below may be
  // called unless they could.
  Opening opening() const { return opening_; }

  // The index of the entry of that name, compared without regard to the
  // case of ASCII letters; nothing when there is none.
  std::optional<std::uint64_t> Locate(const std::string& name);
  // What the archive's directory says the entry expands to (nothing when it
  // does not say); false when the entry cannot be described.
  bool ClaimedSize(std::uint64_t index, std::optional<std::uint64_t>& size);
  // Opens the entry for reading, one at a time; false when it cannot be
  // opened (damaged, encrypted, compressed by a method there is no way to
  // expand).
  bool OpenEntry(std::uint64_t index);
  // Up to `size` bytes of the open entry's expanded data: their count, 0 at
  // its end, -1 once its data turn out damaged.
  std::int64_t ReadEntry(char* out, std::size_t size);
  void CloseEntry();

 private:
  struct State;
  std::unique_ptr<State> state_;
  Opening opening_ = Opening::kNotZip;
};

}  // namespace ormic
