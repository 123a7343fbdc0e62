// SPDX-License-Identifier: GPL-3.0-or-later
// The zip archives of the WebAssembly build, which has no zip library: read
// as the desktop's libzip (Debian's 1.7.3) reads an archive held in memory,
// step for step where the steps decide whether and how a part is read, with
// zlib's inflate (third_party/zlib, the zlib that libzip uses on the desktop)
// called as libzip calls it, so that a damaged part is refused at the same
// byte.
//
// Opening: the end of central directory record is searched in the last
// 64 KiB (and a little) of the archive from the front; each record found
// whose central directory can be read is a candidate, and of several the one
// whose entries are laid out most consistently wins. An entry's directory
// record must be whole, its extra fields well formed and its Zip64 sizes
// where it says they are.
// Reading a part: its local header's lengths lead to its data (the header's
// signature is not checked); the data are read in pieces of 8 KiB and
// inflated as they come; data that end before the deflate stream does are no
// error (the checksum decides), data that the archive does not hold are; at
// the end the checksum is compared (and, for a stored part, the size). A part
// whose compressed size is 0 is empty. Encrypted parts, and parts compressed
// otherwise than by deflate, cannot be opened (Debian's libzip also expands
// bzip2, which no spreadsheet program writes).
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "tables/zip_archive.h"

namespace ormic {

namespace {

constexpr std::uint64_t kEocdLength = 22;
constexpr std::uint64_t kEocd64LocatorLength = 20;
constexpr std::uint64_t kEocd64Length = 56;
constexpr std::uint64_t kCentralLength = 46;
constexpr std::uint64_t kLocalLength = 30;
// What libzip reads of the archive's end to find the record.
constexpr std::uint64_t kTailLength = 65535 + kEocdLength + kEocd64LocatorLength;
// Compressed bytes read at a time for inflating.
constexpr std::size_t kInflateInput = 8192;
constexpr std::uint64_t kInt64Max = 0x7fffffffffffffffull;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraUtf8Name = 0x7075;
constexpr std::uint16_t kExtraAes = 0x9901;
constexpr std::uint16_t kMethodStore = 0;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kMethodAes = 99;

// Code page 437, in which names that are not UTF-8 are taken to be written.
constexpr std::uint16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// A run of bytes read little-endian from the front; reading past its end
// spoils it and reads zeros.
class Bytes {
 public:
  Bytes(const unsigned char* data, std::uint64_t size) : data_(data), size_(size) {}

  const unsigned char* Get(std::uint64_t n) {
    if (!ok_ || size_ - at_ < n) {
      ok_ = false;
      return nullptr;
    }
    const unsigned char* p = data_ + at_;
    at_ += n;
    return p;
  }
  std::uint64_t Le(int n) {
    const unsigned char* p = Get(static_cast<std::uint64_t>(n));
    std::uint64_t v = 0;
    if (p != nullptr) {
      for (int k = n - 1; k >= 0; --k) v = (v << 8) | p[k];
    }
    return v;
  }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Le(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Le(4)); }
  std::uint64_t U64() { return Le(8); }
  void Seek(std::uint64_t at) {
    if (at > size_) {
      ok_ = false;
    } else {
      at_ = at;
    }
  }
  std::uint64_t Left() const { return size_ - at_; }
  bool Ok() const { return ok_; }
  bool AtEnd() const { return ok_ && at_ == size_; }

 private:
  const unsigned char* data_;
  std::uint64_t size_;
  std::uint64_t at_ = 0;
  bool ok_ = true;
};

struct ExtraField {
  std::uint16_t id;
  std::string_view data;
};

// Extra fields: each an id, a length and that many bytes; up to 3 bytes of
// zeros may follow (padding that aligns the data).
bool ParseExtraFields(std::string_view data, std::vector<ExtraField>& out) {
  Bytes b(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  while (b.Ok() && b.Left() >= 4) {
    const std::uint16_t id = b.U16();
    const std::uint16_t length = b.U16();
    const unsigned char* p = b.Get(length);
    if (p == nullptr) return false;
    out.push_back({id, std::string_view(reinterpret_cast<const char*>(p), length)});
  }
  if (!b.AtEnd()) {
    const std::uint64_t rest = b.Left();
    const unsigned char* p = b.Get(rest);
    if (rest >= 4 || p == nullptr || std::memcmp(p, "\0\0\0", rest) != 0) return false;
  }
  return true;
}

const ExtraField* FindExtra(const std::vector<ExtraField>& fields, std::uint16_t id) {
  for (const ExtraField& f : fields) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

enum class Encoding { kAscii, kUtf8, kCp437 };

Encoding GuessEncoding(std::string_view s) {
  Encoding e = Encoding::kAscii;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c > 31 && c < 128) || c == '\r' || c == '\n' || c == '\t') continue;
    e = Encoding::kUtf8;
    std::size_t more;
    if ((c & 0xe0) == 0xc0) {
      more = 1;
    } else if ((c & 0xf0) == 0xe0) {
      more = 2;
    } else if ((c & 0xf8) == 0xf0) {
      more = 3;
    } else {
      return Encoding::kCp437;
    }
    if (i + more >= s.size()) return Encoding::kCp437;
    for (std::size_t j = 1; j <= more; ++j) {
      if ((static_cast<unsigned char>(s[i + j]) & 0xc0) != 0x80) return Encoding::kCp437;
    }
    i += more;
  }
  return e;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// An entry's record in the central directory, or its local header.
struct Record {
  std::uint16_t versionNeeded = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t crc = 0;
  bool crcValid = true;
  bool encrypted = false;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  std::uint32_t disk = 0;
  std::string name;  // as written (NULs made blanks), or its UTF-8 extra field's
  bool nameUtf8 = false;  // known to be UTF-8
};

// Reads a record at the front of `b`: a central directory record or (local)
// a local header. Returns the bytes it takes, or 0 when it cannot be read.
std::uint64_t ReadRecord(Bytes& b, bool local, Record& r) {
  const std::uint64_t fixed = local ? kLocalLength : kCentralLength;
  if (b.Left() < fixed) return 0;
  const unsigned char* magic = b.Get(4);
  if (std::memcmp(magic, local ? "PK\3\4" : "PK\1\2", 4) != 0) return 0;
  if (!local) b.U16();  // version made by
  r.versionNeeded = b.U16();
  r.flags = b.U16();
  r.method = b.U16();
  r.dosTime = b.U16();
  r.dosDate = b.U16();
  r.crc = b.U32();
  r.compressedSize = b.U32();
  r.size = b.U32();
  const std::uint16_t nameLength = b.U16();
  const std::uint16_t extraLength = b.U16();
  std::uint16_t commentLength = 0;
  if (!local) {
    commentLength = b.U16();
    r.disk = b.U16();
    b.U16();  // internal attributes
    b.U32();  // external attributes
    r.offset = b.U32();
  }
  r.encrypted = (r.flags & kFlagEncrypted) != 0;
  const std::uint64_t variable =
      static_cast<std::uint64_t>(nameLength) + extraLength + commentLength;
  if (b.Left() < variable) return 0;
  const auto text = [&b](std::uint16_t n) {
    const unsigned char* p = b.Get(n);
    return std::string(reinterpret_cast<const char*>(p), n);
  };
  r.name = text(nameLength);
  for (char& c : r.name) {
    if (c == '\0') c = ' ';
  }
  r.nameUtf8 = (r.flags & kFlagUtf8) != 0;
  if (nameLength > 0 && r.nameUtf8 && GuessEncoding(r.name) == Encoding::kCp437) return 0;
  std::vector<ExtraField> extra;
  const std::string extraBytes = text(extraLength);
  if (extraLength > 0 && !ParseExtraFields(extraBytes, extra)) return 0;
  if (commentLength > 0) {
    const std::string comment = text(commentLength);
    if (r.nameUtf8 && GuessEncoding(comment) == Encoding::kCp437) return 0;
  }
  // The name of the Info-ZIP Unicode path field, where it belongs to this
  // name (by its checksum) and is UTF-8.
  if (const ExtraField* f = FindExtra(extra, kExtraUtf8Name);
      f != nullptr && f->data.size() >= 5 && f->data[0] == 1) {
    Bytes field(reinterpret_cast<const unsigned char*>(f->data.data()), f->data.size());
    field.Get(1);
    const std::uint32_t crc = field.U32();
    const uInt length = static_cast<uInt>(r.name.size());
    if (crc32(0, reinterpret_cast<const Bytef*>(r.name.data()), length) == crc) {
      const std::string_view unicode = f->data.substr(5);
      if (!unicode.empty() && GuessEncoding(unicode) != Encoding::kCp437) {
        r.name.assign(unicode);
        r.nameUtf8 = true;
      }
    }
  }
  if (r.size == 0xffffffffu || r.compressedSize == 0xffffffffu || r.offset == 0xffffffffu) {
    const ExtraField* f = FindExtra(extra, kExtraZip64);
    if (f == nullptr) return 0;
    Bytes field(reinterpret_cast<const unsigned char*>(f->data.data()), f->data.size());
    if (r.size == 0xffffffffu) {
      r.size = field.U64();
    } else if (local) {
      field.Get(8);
    }
    if (r.compressedSize == 0xffffffffu) r.compressedSize = field.U64();
    if (!local) {
      if (r.offset == 0xffffffffu) r.offset = field.U64();
      if (r.disk == 0xffffu) r.disk = field.U32();
    }
    if (!field.AtEnd()) {
      // More than the fields needed: accepted when they say the same.
      bool same = true;
      switch (f->data.size()) {
        case 28:
          field.Seek(24);
          if (r.disk != field.U32()) same = false;
          [[fallthrough]];
        case 24:
          field.Seek(0);
          if (r.size != field.U64() || r.compressedSize != field.U64() || r.offset != field.U64()) {
            same = false;
          }
          break;
        default:
          same = false;
      }
      if (!same) return 0;
    }
  }
  if (!b.Ok() || r.offset > kInt64Max) return 0;
  if (r.method == kMethodAes) {
    // WinZip's AES: the real method in its extra field.
    const ExtraField* f = FindExtra(extra, kExtraAes);
    if (f == nullptr || f->data.size() < 7) return 0;
    Bytes field(reinterpret_cast<const unsigned char*>(f->data.data()), f->data.size());
    const std::uint16_t version = field.U16();
    if (version != 1 && version != 2) return 0;
    if (version == 2 && r.size < 20) r.crcValid = false;
    if (std::memcmp(field.Get(2), "AE", 2) != 0) return 0;
    const unsigned char* strength = field.Get(1);
    if (*strength < 1 || *strength > 3 || f->data.size() != 7) return 0;
    r.encrypted = true;
    r.method = field.U16();
  }
  return fixed + variable;
}

struct Directory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t count = 0;
  bool zip64 = false;
  std::vector<Record> entries;
};

class Opener {
 public:
  explicit Opener(std::string_view bytes)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())), length_(bytes.size()) {}

  // The archive's entries; false when it is no zip archive.
  bool Open(std::vector<Record>& entries) {
    if (length_ == 0) return true;  // an empty file is an empty archive
    if (length_ < kEocdLength) return false;
    const std::uint64_t tail = length_ < kTailLength ? length_ : kTailLength;
    tailOffset_ = length_ - tail;
    tail_ = data_ + tailOffset_;
    tailLength_ = tail;
    std::int64_t best = -1;
    std::optional<Directory> chosen;
    const std::uint64_t first = tail >= kTailLength ? kEocd64LocatorLength : 0;
    for (std::uint64_t at = first; at + kEocdLength <= tail; ++at) {
      if (std::memcmp(tail_ + at, "PK\5\6", 4) != 0) continue;
      std::optional<Directory> candidate = ReadDirectory(at);
      if (!candidate) continue;
      if (!chosen) {
        chosen = std::move(candidate);
        best = 0;
        continue;
      }
      if (best <= 0) best = Consistency(*chosen);
      const std::int64_t other = Consistency(*candidate);
      if (best < other) {
        chosen = std::move(candidate);
        best = other;
      }
    }
    if (best < 0) return false;
    entries = std::move(chosen->entries);
    return true;
  }

 private:
  // The directory of the end record at `at` in the tail.
  std::optional<Directory> ReadDirectory(std::uint64_t at) {
    std::optional<Directory> d;
    if (at >= kEocd64LocatorLength &&
        std::memcmp(tail_ + at - kEocd64LocatorLength, "PK\6\7", 4) == 0) {
      d = ReadEnd64(at - kEocd64LocatorLength);
    } else {
      d = ReadEnd(at);
    }
    if (!d) return std::nullopt;
    Bytes tail(tail_, tailLength_);
    tail.Seek(at + 20);
    const std::uint16_t commentLength = tail.U16();
    if (d->offset + d->size > tailOffset_ + at) return std::nullopt;
    if (commentLength > 0 && tailLength_ - (at + kEocdLength) < commentLength) return std::nullopt;

    // The records: from the tail when it holds the directory (bounded by the
    // directory's size), else from the archive (bounded by its end).
    const bool inTail = d->offset >= tailOffset_;
    Bytes records = inTail ? Bytes(tail_ + (d->offset - tailOffset_), d->size)
                           : Bytes(data_ + d->offset, length_ - d->offset);
    std::uint64_t left = d->size;
    std::uint64_t count = d->count;
    std::uint64_t i = 0;
    while (left > 0) {
      if (i == count) {
        // Info-ZIP counts the entries modulo 65536 rather than write Zip64.
        if (d->zip64 || left < kCentralLength) break;
        count += 0x10000;
      }
      Record r;
      const std::uint64_t taken = ReadRecord(records, false, r);
      if (taken == 0) return std::nullopt;
      d->entries.push_back(std::move(r));
      ++i;
      left -= taken;
    }
    if (i != count || left > 0) return std::nullopt;
    return d;
  }

  std::optional<Directory> ReadEnd(std::uint64_t at) {
    Bytes b(tail_ + at, tailLength_ - at);
    b.Get(4);
    if (b.U32() != 0) return std::nullopt;  // on several disks
    const std::uint16_t onDisk = b.U16();
    Directory d;
    d.count = b.U16();
    if (d.count != onDisk) return std::nullopt;
    d.size = b.U32();
    d.offset = b.U32();
    if (d.offset + d.size > tailOffset_ + at) return std::nullopt;
    return d;
  }

  // The Zip64 end record, by its locator at `at` in the tail.
  std::optional<Directory> ReadEnd64(std::uint64_t at) {
    Bytes locator(tail_ + at, tailLength_ - at);
    locator.Get(4);
    std::uint32_t disks = locator.U16();
    std::uint32_t disk = locator.U16();
    const std::uint64_t end = locator.U64();
    if (end > kInt64Max || end + kEocd64Length > at + tailOffset_) return std::nullopt;
    if (end + kEocd64Length > length_) return std::nullopt;
    Bytes b(data_ + end, kEocd64Length);
    if (std::memcmp(b.Get(4), "PK\6\6", 4) != 0) return std::nullopt;
    b.U64();  // the record's size
    b.Get(4);  // versions
    const std::uint32_t disks64 = b.U32();
    const std::uint32_t disk64 = b.U32();
    if (disks == 0xffff) disks = disks64;
    if (disk == 0xffff) disk = disk64;
    if (disks != 0 || disk != 0) return std::nullopt;
    Directory d;
    d.count = b.U64();
    if (b.U64() != d.count) return std::nullopt;
    d.size = b.U64();
    d.offset = b.U64();
    if (!b.Ok()) return std::nullopt;
    if (d.offset > kInt64Max || d.offset + d.size < d.offset) return std::nullopt;
    // (libzip adds the tail's offset to the record's offset here.)
    if (d.offset + d.size > tailOffset_ + end) return std::nullopt;
    if (d.count > d.size / kCentralLength) return std::nullopt;
    d.zip64 = true;
    return d;
  }

  // How consistently the entries are laid out, as libzip judges a candidate
  // directory among several: -1 when an entry's local header does not match
  // its record or the entries overlap the directory, else the span of the
  // entries' data.
  std::int64_t Consistency(const Directory& d) {
    std::uint64_t low = d.entries.empty() ? 0 : d.entries[0].offset;
    std::uint64_t high = low;
    for (const Record& central : d.entries) {
      if (central.offset < low) low = central.offset;
      if (low > d.offset) return -1;
      const std::uint64_t reach =
          central.offset + central.compressedSize + central.name.size() + kLocalLength;
      if (reach > high) high = reach;
      if (high > d.offset) return -1;
      if (central.offset > length_) return -1;
      Bytes b(data_ + central.offset, length_ - central.offset);
      Record local;
      if (ReadRecord(b, true, local) == 0) return -1;
      if (central.versionNeeded < local.versionNeeded || central.method != local.method ||
          central.dosTime != local.dosTime || central.dosDate != local.dosDate ||
          central.name != local.name) {
        return -1;
      }
      if (central.crc != local.crc || central.compressedSize != local.compressedSize ||
          central.size != local.size) {
        // Info-ZIP writes the sizes in the local header even with a data
        // descriptor.
        if ((local.flags & kFlagDataDescriptor) == 0 || local.crc != 0 ||
            local.compressedSize != 0 || local.size != 0) {
          return -1;
        }
      }
    }
    const std::uint64_t span = high - low;
    return span < static_cast<std::uint64_t>(kInt64Max) ? static_cast<std::int64_t>(span)
                                                        : static_cast<std::int64_t>(kInt64Max);
  }

  const unsigned char* data_;
  std::uint64_t length_;
  const unsigned char* tail_ = nullptr;
  std::uint64_t tailOffset_ = 0;
  std::uint64_t tailLength_ = 0;
};

// The name an entry is looked up by: as written when it is ASCII or UTF-8,
// else read as code page 437 and written in UTF-8.
std::string LookupName(const Record& r) {
  if (r.nameUtf8 || GuessEncoding(r.name) != Encoding::kCp437) return r.name;
  std::string out;
  for (const char c : r.name) AppendUtf8(out, kCp437[static_cast<unsigned char>(c)]);
  return out;
}

// Equal as C strings (up to the first NUL), ASCII letters without regard to
// case.
bool SameNameFolded(const char* a, const char* b) {
  const auto fold = [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
  };
  for (;; ++a, ++b) {
    const unsigned char x = fold(static_cast<unsigned char>(*a));
    const unsigned char y = fold(static_cast<unsigned char>(*b));
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// The stages a part's bytes pass, as libzip stacks them: the archive, the
// window of the part's data, inflating, the checksum. Each stage's Read
// answers as a libzip source does (a count, 0 at the end, -1 on an error);
// Pull reads from a stage as zip_source_read does: until `size` bytes or the
// end, handing on what came before an error and the error at the next call.
class Stage {
 public:
  virtual ~Stage() = default;
  virtual std::int64_t Read(unsigned char* out, std::uint64_t size) = 0;

  std::int64_t Pull(unsigned char* out, std::uint64_t size) {
    if (failed_) return -1;
    if (ended_ || size == 0) return 0;
    std::uint64_t got = 0;
    while (got < size) {
      const std::int64_t n = Read(out + got, size - got);
      if (n < 0) {
        failed_ = true;
        return got == 0 ? -1 : static_cast<std::int64_t>(got);
      }
      if (n == 0) {
        ended_ = true;
        break;
      }
      got += static_cast<std::uint64_t>(n);
    }
    return static_cast<std::int64_t>(got);
  }

 private:
  bool failed_ = false;
  bool ended_ = false;
};

// The part's data [start, end) of the archive; an error where the archive
// ends before them.
class Window : public Stage {
 public:
  Window(std::string_view archive, std::uint64_t start, std::uint64_t end)
      : archive_(archive), at_(start), end_(end) {}

  std::int64_t Read(unsigned char* out, std::uint64_t size) override {
    if (size > end_ - at_) size = end_ - at_;
    if (size == 0) return 0;
    if (at_ > archive_.size()) return -1;
    const std::uint64_t n = std::min<std::uint64_t>(size, archive_.size() - at_);
    if (n == 0) return -1;  // the archive ends before the data do
    std::memcpy(out, archive_.data() + at_, n);
    at_ += n;
    return static_cast<std::int64_t>(n);
  }

 private:
  std::string_view archive_;
  std::uint64_t at_;
  std::uint64_t end_;
};

class Inflater : public Stage {
 public:
  explicit Inflater(Stage& input) : input_(input) {
    stream_.zalloc = Z_NULL;
    stream_.zfree = Z_NULL;
    stream_.opaque = Z_NULL;
    stream_.avail_in = 0;
    stream_.next_in = Z_NULL;
    started_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
  }
  ~Inflater() override {
    if (started_) inflateEnd(&stream_);
  }
  bool started() const { return started_; }
  // Whether the deflate stream has ended, and what it expanded to.
  bool ended() const { return streamEnded_; }
  std::uint64_t produced() const { return produced_; }

  std::int64_t Read(unsigned char* out, std::uint64_t size) override {
    if (failed_) return -1;
    if (size == 0 || streamEnded_) return 0;
    std::uint64_t done = 0;
    bool stop = false;
    while (!stop && done < size) {
      const std::uint64_t room = size - done;
      stream_.avail_out = static_cast<uInt>(std::min<std::uint64_t>(UINT_MAX, room));
      stream_.next_out = out + done;
      const uInt before = stream_.avail_out;
      const int ret = inflate(&stream_, Z_SYNC_FLUSH);
      const std::uint64_t made = before - stream_.avail_out;
      if (ret == Z_OK) {
        done += made;
      } else if (ret == Z_STREAM_END) {
        done += made;
        streamEnded_ = true;
        stop = true;
      } else if (ret == Z_BUF_ERROR && stream_.avail_in == 0) {
        done += made;
        if (inputEnded_) {
          stop = true;  // the data end before the stream does: no error
        } else {
          const std::int64_t n = input_.Pull(buffer_, sizeof buffer_);
          if (n < 0) {
            failed_ = true;
            stop = true;
          } else if (n == 0) {
            inputEnded_ = true;
          } else {
            stream_.avail_in = static_cast<uInt>(n);
            stream_.next_in = buffer_;
          }
        }
      } else {
        failed_ = true;  // damaged: what this call expanded is dropped
        stop = true;
      }
    }
    if (done > 0) {
      produced_ += done;
      return static_cast<std::int64_t>(done);
    }
    return failed_ ? -1 : 0;
  }

 private:
  Stage& input_;
  z_stream stream_{};
  bool started_ = false;
  bool failed_ = false;
  bool inputEnded_ = false;
  bool streamEnded_ = false;
  std::uint64_t produced_ = 0;
  unsigned char buffer_[kInflateInput];
};

// The checksum (and the size, where it is known) compared at the end.
class Checked : public Stage {
 public:
  Checked(Stage& input, const Record& r, const Inflater* inflater)
      : input_(input), record_(r), inflater_(inflater) {}

  std::int64_t Read(unsigned char* out, std::uint64_t size) override {
    const std::int64_t n = input_.Pull(out, size);
    if (n < 0) return -1;
    if (n == 0) {
      if (record_.crcValid && crc_ != record_.crc) return -1;
      // A deflated part's size is what its stream expanded to, when it has
      // ended; a stored part's the directory's.
      if (inflater_ == nullptr) {
        if (record_.size != position_) return -1;
      } else if (inflater_->ended() && inflater_->produced() != position_) {
        return -1;
      }
      return 0;
    }
    crc_ = crc32(crc_, out, static_cast<uInt>(n));
    position_ += static_cast<std::uint64_t>(n);
    return n;
  }

 private:
  Stage& input_;
  const Record& record_;
  const Inflater* inflater_;
  uLong crc_ = crc32(0, Z_NULL, 0);
  std::uint64_t position_ = 0;
};

}  // namespace

struct ZipArchive::State {
  std::string_view bytes;
  std::vector<Record> entries;
  std::vector<std::string> names;  // as looked up
  // The open entry's stages; `empty` for a part without data.
  bool open = false;
  bool empty = false;
  std::unique_ptr<Window> window;
  std::unique_ptr<Inflater> inflater;
  std::unique_ptr<Checked> checked;
};

ZipArchive::ZipArchive(std::string_view bytes) : state_(std::make_unique<State>()) {
  state_->bytes = bytes;
  if (!Opener(bytes).Open(state_->entries)) {
    opening_ = Opening::kNotZip;
    return;
  }
  state_->names.reserve(state_->entries.size());
  for (const Record& r : state_->entries) state_->names.push_back(LookupName(r));
  opening_ = Opening::kOpen;
}

ZipArchive::~ZipArchive() = default;

std::optional<std::uint64_t> ZipArchive::Locate(const std::string& name) {
  for (std::size_t i = 0; i < state_->names.size(); ++i) {
    if (SameNameFolded(name.c_str(), state_->names[i].c_str())) return i;
  }
  return std::nullopt;
}

bool ZipArchive::ClaimedSize(std::uint64_t index, std::optional<std::uint64_t>& size) {
  if (index >= state_->entries.size()) return false;
  size = state_->entries[index].size;
  return true;
}

bool ZipArchive::OpenEntry(std::uint64_t index) {
  CloseEntry();
  if (index >= state_->entries.size()) return false;
  const Record& r = state_->entries[index];
  if (r.encrypted) return false;  // there is no password
  if (r.compressedSize == 0) {
    state_->open = true;
    state_->empty = true;
    return true;
  }
  if (r.method != kMethodStore && r.method != kMethodDeflate) return false;
  // The data begin after the local header, whose lengths of the name and the
  // extra field are taken as they are.
  const std::string_view bytes = state_->bytes;
  if (r.offset > bytes.size() || bytes.size() - r.offset < kLocalLength) return false;
  Bytes header(reinterpret_cast<const unsigned char*>(bytes.data()) + r.offset + 26, 4);
  const std::uint64_t start = r.offset + kLocalLength + header.U16() + header.U16();
  if (start > kInt64Max || start + r.compressedSize < r.compressedSize) return false;
  state_->window = std::make_unique<Window>(bytes, start, start + r.compressedSize);
  Stage* data = state_->window.get();
  if (r.method == kMethodDeflate) {
    state_->inflater = std::make_unique<Inflater>(*state_->window);
    if (!state_->inflater->started()) {
      CloseEntry();
      return false;
    }
    data = state_->inflater.get();
  }
  state_->checked = std::make_unique<Checked>(*data, r, state_->inflater.get());
  state_->open = true;
  return true;
}

std::int64_t ZipArchive::ReadEntry(char* out, std::size_t size) {
  if (!state_->open) return -1;
  if (state_->empty) return 0;
  return state_->checked->Pull(reinterpret_cast<unsigned char*>(out), size);
}

void ZipArchive::CloseEntry() {
  state_->checked.reset();
  state_->inflater.reset();
  state_->window.reset();
  state_->open = false;
  state_->empty = false;
}

}  // namespace ormic
