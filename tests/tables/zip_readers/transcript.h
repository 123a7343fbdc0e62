// SPDX-License-Identifier: GPL-3.0-or-later
// What a zip reader makes of an archive, written out for comparing two
// readers: whether it opens, and for each name the entry found, the size
// claimed, whether the entry opens, the count of every read of 32 KiB (as
// ZipParts reads) up to the end or the error, and a hash of the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zip_readers {

template <class Archive>
std::string Transcript(std::string_view bytes, const std::vector<std::string>& names) {
  Archive archive(bytes);
  std::string out = "open ";
  out += std::to_string(static_cast<int>(archive.opening())) + "\n";
  if (archive.opening() != Archive::Opening::kOpen) return out;
  for (const std::string& name : names) {
    out += name;
    const std::optional<std::uint64_t> index = archive.Locate(name);
    if (!index) {
      out += ": none\n";
      continue;
    }
    out += ": #";
    out += std::to_string(*index);
    std::optional<std::uint64_t> size;
    if (!archive.ClaimedSize(*index, size)) {
      out += " undescribed\n";
      continue;
    }
    out += " claims ";
    out += size ? std::to_string(*size) : std::string("?");
    if (!archive.OpenEntry(*index)) {
      out += " unopened\n";
      continue;
    }
    out += " reads";
    std::uint64_t hash = 1469598103934665603ull;
    static char chunk[1 << 15];
    for (;;) {
      const std::int64_t n = archive.ReadEntry(chunk, sizeof chunk);
      out += ' ';
      out += std::to_string(n);
      if (n <= 0) break;
      for (std::int64_t k = 0; k < n; ++k) {
        hash = (hash ^ static_cast<unsigned char>(chunk[k])) * 1099511628211ull;
      }
    }
    archive.CloseEntry();
    out += " hash ";
    out += std::to_string(hash) + "\n";
  }
  return out;
}

// The transcript of the WebAssembly build's reader (zlib_reader.cpp).
std::string ZlibReaderTranscript(std::string_view bytes, const std::vector<std::string>& names);

}  // namespace zip_readers
