// SPDX-License-Identifier: GPL-3.0-or-later
// The WebAssembly build's zip reader (src/tables/zip_archive_zlib.cpp)
// against the desktop's libzip, compiled side by side for the host: on
// damaged copies of the example workbooks and on archives of the rarer shapes
// libzip reads in its own way, both must find, open, read and refuse the
// same entries at the same bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tables/zip_archive.h"
#include "transcript.h"

namespace {

using zip_readers::Transcript;
using zip_readers::ZlibReaderTranscript;

// Writes the low 16 bits of v, least significant byte first, which is the byte order of every ZIP
// field. Higher bits are dropped, so an entry count of 65537 comes out as 1.
void Put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
// Writes the low half first, so Put32(s, 0x06054b50) appends the bytes "PK\5\6".
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}
// Two Put32 calls, low word first, for the 64-bit fields of the Zip64 records.
void Put64(std::string& s, std::uint64_t v) {
  Put32(s, static_cast<std::uint32_t>(v));
  Put32(s, static_cast<std::uint32_t>(v >> 32));
}

// zlib's CRC-32 started from 0, the checksum a ZIP header stores for the uncompressed data.
std::uint32_t Crc(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Raw deflate data; with `last` false the stream is left without its last
// block.
std::string Deflated(const std::string& data, bool last = true) {
  z_stream z{};
  // Negative window bits give raw deflate with no zlib header or trailer, as ZIP method 8 stores
  // it. Level 6, memory level 8.
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound covers the whole input plus slack, so a single deflate call consumes it all. The
  // string is trimmed to total_out afterwards.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // Z_FINISH writes the final block. Z_SYNC_FLUSH only flushes, so the bytes decode to all of data
  // yet never mark the stream's end.
  deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// An entry as written, each field as given (the data already compressed).
struct Entry {
  std::string name;
  std::string data;
  // 0 for stored, 8 for deflate. Other values name methods a reader may have no way to expand.
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;
  std::uint32_t compressedSize = 0;
  // Written into the general purpose flags of the local and central headers alike.
  std::uint16_t flags = 0;
  // The central and local extra fields are kept apart so the two headers can disagree.
  std::string centralExtra;
  std::string localExtra;
};

// Method 0, with checksum and both sizes taken from data, so the entry is consistent.
Entry Stored(const std::string& name, const std::string& data) {
  Entry e;
  e.name = name;
  e.data = data;
  e.crc = Crc(data);
  e.size = e.compressedSize = static_cast<std::uint32_t>(data.size());
  return e;
}

// Keeps the checksum and uncompressed size of the plain data but swaps in its deflated bytes and
// their length.
Entry DeflatedEntry(const std::string& name, const std::string& data) {
  Entry e = Stored(name, data);
  e.method = 8;
  e.data = Deflated(data);
  e.compressedSize = static_cast<std::uint32_t>(e.data.size());
  return e;
}

// One extra field: a 2-byte id, a 2-byte length of data, then data. Extra(0xcafe, "xy") is 6
// bytes.
std::string Extra(std::uint16_t id, const std::string& data) {
  std::string s;
  Put16(s, id);
  Put16(s, static_cast<std::uint32_t>(data.size()));
  return s + data;
}

struct Layout {
  // Appended after the end record, with its length written into the record's last field.
  std::string comment;
  std::uint16_t count = 0xffff;  // the end record's count; 0xffff: the real one
  bool zip64End = false;         // a Zip64 end record and its locator
};

Layout Commented(const std::string& comment) {
  Layout l;
  l.comment = comment;
  return l;
}
Layout Counting(std::uint16_t count) {
  Layout l;
  l.count = count;
  return l;
}
Layout WithZip64End() {
  Layout l;
  l.zip64End = true;
  return l;
}

// Writes, in this order, each entry's local header, name, local extra and data; then every central
// record; then an optional Zip64 end record and locator; then the end record and comment. Nothing
// checks the entries, so inconsistent fields reach the readers as given.
std::string Archive(const std::vector<Entry>& entries, const Layout& layout = {}) {
  std::string out;
  std::string central;
  for (const Entry& e : entries) {
    // Offset of this local header, written into the entry's central record.
    const auto offset = static_cast<std::uint32_t>(out.size());
    // Local header: signature, version 20, flags, method, then a constant time of 0 and date of
    // 0x21. The output depends only on the entries and layout.
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, e.flags);
    Put16(out, e.method);
    Put16(out, 0);
    Put16(out, 0x21);
    Put32(out, e.crc);
    Put32(out, e.compressedSize);
    Put32(out, e.size);
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, static_cast<std::uint32_t>(e.localExtra.size()));
    out += e.name + e.localExtra + e.data;
    // Central record: 46 fixed bytes from the signature to the local offset, then name and central
    // extra. The comment length, disk number and attributes are all zero.
    Put32(central, 0x02014b50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, e.flags);
    Put16(central, e.method);
    Put16(central, 0);
    Put16(central, 0x21);
    Put32(central, e.crc);
    Put32(central, e.compressedSize);
    Put32(central, e.size);
    Put16(central, static_cast<std::uint32_t>(e.name.size()));
    Put16(central, static_cast<std::uint32_t>(e.centralExtra.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, offset);
    central += e.name + e.centralExtra;
  }
  // The directory starts right after the last entry's data.
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  // With 0xffff the real number of entries is written. Put16 keeps only its low 16 bits.
  const std::uint32_t count =
      layout.count == 0xffff ? static_cast<std::uint32_t>(entries.size()) : layout.count;
  // The Zip64 end record and its locator go between the directory and the end record. The end
  // record's counts, size and offset are then all ones, so a reader has to take them from the
  // Zip64 record.
  if (layout.zip64End) {
    const auto end64 = static_cast<std::uint64_t>(out.size());
    Put32(out, 0x06064b50);
    // Size of the Zip64 end record after this field: 56 bytes in all minus the 12 of signature and
    // size.
    Put64(out, 44);
    Put16(out, 45);
    Put16(out, 45);
    Put32(out, 0);
    Put32(out, 0);
    Put64(out, entries.size());
    Put64(out, entries.size());
    Put64(out, central.size());
    Put64(out, centralOffset);
    // Locator: signature, disk 0, offset of the Zip64 end record, total disks 1.
    Put32(out, 0x07064b50);
    Put32(out, 0);
    Put64(out, end64);
    Put32(out, 1);
  }
  // End record: 22 bytes before the comment, with both disk numbers zero.
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, layout.zip64End ? 0xffff : count);
  Put16(out, layout.zip64End ? 0xffff : count);
  Put32(out, layout.zip64End ? 0xffffffffu : static_cast<std::uint32_t>(central.size()));
  Put32(out, layout.zip64End ? 0xffffffffu : centralOffset);
  Put16(out, static_cast<std::uint32_t>(layout.comment.size()));
  return out + layout.comment;
}

// The transcripts of both readers, checked to be the same.
std::string BothRead(const std::string& bytes, const std::vector<std::string>& names) {
  // Both readers get the same bytes and names. The libzip transcript is returned so the caller can
  // also check what libzip made of them.
  const std::string desktop = Transcript<ormic::ZipArchive>(bytes, names);
  EXPECT_EQ(ZlibReaderTranscript(bytes, names), desktop);
  return desktop;
}

// Four example workbooks, 1800 damaged copies each (200 of each of nine kinds), are looked up by
// both readers under the same list of part names.
TEST(ZipReaders, DamagedExampleWorkbooks) {
  const std::vector<std::string> parts = {
      "mimetype", "content.xml", "CONTENT.XML", "_rels/.rels", "xl/workbook.xml",
      "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
      "xl/worksheets/sheet2.xml", "META-INF/manifest.xml", "[Content_Types].xml"};
  // The seed is fixed, so every run damages the same bytes and a failing copy number can be
  // rebuilt.
  std::mt19937_64 random(20261217);
  int damaged = 0;
  int refused = 0;
  for (const char* example : {"garnet_peridotite.xlsx", "garnet_peridotite.ods",
                              "spinel_peridotite.xlsx", "spinel_peridotite.ods"}) {
    std::ifstream in(std::string(ORMIC_SOURCE_DIR) + "/examples/" + example, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // nearEnd and the offsets counted back from the end need more than 2000 bytes to stay inside
    // the file.
    ASSERT_GT(original.size(), 2000u) << example;
    // The last 22 bytes, reused as a second end record in case 5. They are an end record only when
    // the workbook has no comment.
    const std::string end = original.substr(original.size() - 22);
    for (int i = 0; i < 1800; ++i) {
      std::string copy = original;
      // An index into the current copy, which is shorter than the original after a cut.
      const auto anywhere = [&] { return random() % copy.size(); };
      // The directory and the end record are in the last 2000 bytes.
      const auto nearEnd = [&] { return copy.size() - 1 - random() % 2000; };
      const auto byte = [&] { return static_cast<char>(random() % 256); };
      switch (i % 9) {
        case 0:  // one byte changed
          // XOR with a value from 1 to 255 always changes the byte.
          copy[anywhere()] ^= static_cast<char>(1 + random() % 255);
          break;
        case 1:  // cut off
          // Keeps 0 to size - 1 bytes, so at least the last byte is lost.
          copy.resize(anywhere());
          break;
        case 2:  // a few bytes anywhere
          for (int k = 0; k < 4; ++k) copy[anywhere()] = byte();
          break;
        case 3:  // a byte of the directory
          copy[nearEnd()] = byte();
          break;
        case 4:  // bytes cut out
          // erase stops at the end of the string, so a cut near the end removes fewer bytes than
          // asked.
          copy.erase(anywhere(), 1 + random() % 8);
          break;
        case 5:  // a second end record, after the first or before it
          if (random() % 2 == 0) {
            // 0 to 39 padding bytes place the copied end record at varying distances after the
            // real one.
            copy += std::string(random() % 40, 'x') + end;
          } else {
            // Inserted just before the real end record, so the directory is followed by two
            // identical records.
            copy.insert(copy.size() - 22, end);
          }
          break;
        case 6:  // a field of the end record
          // Offsets 8 to 21 of the end record: the entry counts, directory size, directory offset
          // and comment length. The signature and disk numbers are left alone.
          copy[copy.size() - 22 + 8 + random() % 14] = byte();
          break;
        case 7:  // an end record's signature inside the directory
          // Starts 26 to 325 bytes from the end, so the four bytes end at or before the real end
          // record's start at size - 22.
          copy.replace(copy.size() - 26 - random() % 300, 4, "PK\5\6");
          break;
        default:  // a comment claimed, of signature bytes or shorter than claimed
          // Claims a comment of 0 to 3 bytes, then appends 0 to 5 copies of one signature byte.
          // The comment actually present is shorter than, equal to or longer than claimed.
          copy[copy.size() - 2] = static_cast<char>(random() % 4);
          copy[copy.size() - 1] = 0;
          copy += std::string(random() % 6, "PK\5\6"[random() % 4]);
      }
      const std::string desktop = Transcript<ormic::ZipArchive>(copy, parts);
      const std::string page = ZlibReaderTranscript(copy, parts);
      ++damaged;
      // A copy counts as refused when libzip's transcript begins with "open 2".
      if (desktop.rfind("open 2", 0) == 0) ++refused;
      // Stops at the first disagreement and prints both transcripts. Later copies are not read.
      if (page != desktop) {
        ADD_FAILURE() << example << ", copy " << i << "\nlibzip:\n" << desktop << "zlib reader:\n" << page;
        return;
      }
    }
  }
  // Enough of the copies open for their entries to be compared too.
  EXPECT_GT(refused, damaged / 10);
  // With all 7200 copies read, the refusals must number between 721 and 6479.
  EXPECT_LT(refused, damaged * 9 / 10);
}

TEST(ZipReaders, ArchivesOfRareShapes) {
  // 3 + 5000 + 4 = 5007 bytes, the count in the expected "reads 5007" lines.
  const std::string text = "<a>" + std::string(5000, 'x') + "</a>";
  const Entry plain = Stored("a.xml", text);
  Entry truncatedLast = DeflatedEntry("a.xml", text);
  // Same checksum and size as the full text, but the stream has no final block.
  truncatedLast.data = Deflated(text, false);
  truncatedLast.compressedSize = static_cast<std::uint32_t>(truncatedLast.data.size());
  Entry truncatedWrongCrc = truncatedLast;
  // Half of the unfinished stream, with the checksum still that of the whole text.
  truncatedWrongCrc.data.resize(truncatedWrongCrc.data.size() / 2);
  truncatedWrongCrc.compressedSize = static_cast<std::uint32_t>(truncatedWrongCrc.data.size());
  Entry pastEnd = plain;
  // Both sizes claim 1 << 20 = 1048576 bytes, though the archive holds about 5 kB of data.
  pastEnd.compressedSize = pastEnd.size = 1 << 20;
  // No data bytes, yet checksum 1234 and a claimed size of 99.
  Entry noData = Stored("a.xml", "");
  noData.crc = 1234;
  noData.size = 99;
  Entry encrypted = plain;
  // Bit 0 of the general purpose flags.
  encrypted.flags = 1;
  Entry aes = plain;
  aes.method = 99;
  // Method 99 with a 7-byte central extra field of id 0x9901. The next entry has the same method
  // without the field.
  aes.centralExtra = Extra(0x9901, std::string("\1\0AE\3\0\0", 7));
  Entry aesWithoutField = plain;
  aesWithoutField.method = 99;
  Entry lzma = plain;
  lzma.method = 14;
  Entry unicodePath = Stored("old.xml", "u");
  {
    // The field's data is the byte 1, the CRC-32 of the stored name "old.xml", then "new.xml". The
    // lookups ask for the old name and an upper-case form of the new one.
    std::string field = "\1";
    Put32(field, Crc("old.xml"));
    unicodePath.centralExtra = Extra(0x7075, field + "new.xml");
  }
  // The name starts with byte 0x81, and no flag marks it UTF-8. It is looked up both as raw bytes
  // and as the UTF-8 pair C3 BC.
  Entry cp437 = Stored(std::string("\x81") + "ber.xml", "c");
  Entry badUtf8 = Stored(std::string("\x81") + "ber.xml", "c");
  // Bit 11 (0x800) declares the name UTF-8, though 0x81 cannot begin a UTF-8 sequence.
  badUtf8.flags = 0x800;
  // Three bytes with a NUL in the middle. The explicit length keeps the NUL in the string.
  Entry nul = Stored(std::string("a\0b", 3), "n");
  Entry zip64 = Stored("a.xml", text);
  // Both 32-bit sizes are all ones. The real sizes sit in a Zip64 field (id 0x0001), uncompressed
  // then compressed, in both headers.
  zip64.size = zip64.compressedSize = 0xffffffffu;
  {
    std::string field;
    Put64(field, text.size());
    Put64(field, text.size());
    zip64.centralExtra = Extra(0x0001, field);
    zip64.localExtra = Extra(0x0001, field);
  }
  Entry zip64WithoutField = zip64;
  // Only the central field goes; the local header keeps its own.
  zip64WithoutField.centralExtra.clear();
  Entry padded = plain;
  // A valid 6-byte field followed by 3 zero bytes that form no field.
  padded.centralExtra = Extra(0xcafe, "xy") + std::string(3, '\0');
  Entry garbageAfterFields = plain;
  // A valid field followed by 2 bytes, too few for another field header.
  garbageAfterFields.centralExtra = Extra(0xcafe, "xy") + "zz";
  Entry fieldTooLong = plain;
  // Cut to 5 bytes: the header claims 2 bytes of data, but only 1 follows.
  fieldTooLong.centralExtra = Extra(0xcafe, "xy").substr(0, 5);
  // A one-entry archive, used for its end record and for the short-comment case.
  const std::string twice = Archive({plain});
  // Two directories: one of both entries, its end record's comment another
  // end record, of a directory of the first entry alone.
  std::string shorter;
  {
    const std::string both = Archive({plain, Stored("b.xml", "b")});
    // Low 16 bits of the directory offset, found at size - 6 in the comment-free end record. The
    // archive is small enough for them to hold the whole offset.
    const std::size_t directory = static_cast<unsigned char>(both[both.size() - 6]) |
                                  static_cast<unsigned char>(both[both.size() - 5]) << 8;
    // Both central records, from the directory start up to the 22-byte end record.
    const std::string records = both.substr(directory, both.size() - 22 - directory);
    // The first record alone: 46 fixed bytes plus the 5-byte name "a.xml".
    const std::string first = records.substr(0, 46 + 5);
    std::string end;
    // Appends one end record: signature, the two zero disk numbers in one Put32, both counts,
    // directory size, directory offset and comment length.
    const auto endRecord = [&end](std::size_t count, std::size_t size, std::size_t offset,
                                  std::size_t commentLength) {
      Put32(end, 0x06054b50);
      Put32(end, 0);
      Put16(end, static_cast<std::uint32_t>(count));
      Put16(end, static_cast<std::uint32_t>(count));
      Put32(end, static_cast<std::uint32_t>(size));
      Put32(end, static_cast<std::uint32_t>(offset));
      Put16(end, static_cast<std::uint32_t>(commentLength));
    };
    // Outer record: 2 entries in the full directory, which now sits after the inserted copy of the
    // first record. Its 22-byte comment is exactly the inner record.
    endRecord(2, records.size(), directory + first.size(), 22);
    // Inner record, last in the file: 1 entry, pointing at the inserted copy of the first record.
    endRecord(1, first.size(), directory, 0);
    // The expected "b.xml: #1" needs the outer record's two-entry directory, although the inner
    // record lies nearer the end.
    shorter = both.substr(0, directory) + first + records + end;
  }

  // Each case holds the bytes, the names to look up, and one line that must occur in libzip's
  // transcript. BothRead also requires the zlib reader's transcript to match it exactly.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
    const char* desktop;  // what libzip makes of it (a line of the transcript)
  };
  const Case cases[] = {
      {"an empty file: an empty archive", "", {"a.xml"}, "a.xml: none"},
      {"a deflate stream without its last block: the checksum decides",
       Archive({truncatedLast}), {"a.xml"}, "reads 5007 0"},
      {"deflate data cut short", Archive({truncatedWrongCrc}), {"a.xml"}, " -1 hash"},
      {"stored data that run past the archive's end", Archive({pastEnd}), {"a.xml"}, " -1 hash"},
      {"no compressed bytes: empty, whatever the checksum", Archive({noData}), {"a.xml"},
       "claims 99 reads 0"},
      {"an encrypted part", Archive({encrypted}), {"a.xml"}, "unopened"},
      {"WinZip's AES", Archive({aes}), {"a.xml"}, "unopened"},
      {"WinZip's AES without its field", Archive({aesWithoutField}), {"a.xml"}, "open 2"},
      {"a method there is no way to expand", Archive({lzma}), {"a.xml"}, "unopened"},
      {"a Unicode path field", Archive({unicodePath}), {"old.xml", "NEW.xml"}, "NEW.xml: #0"},
      {"a name in code page 437, looked up in UTF-8", Archive({cp437}),
       {"\x81" "ber.xml", "\xc3\xbc" "BER.xml"}, "\xc3\xbc" "BER.xml: #0"},
      {"a name said to be UTF-8 that is not", Archive({badUtf8}), {"a.xml"}, "open 2"},
      {"a NUL in a name, read as a blank", Archive({nul}), {"a b", "a"}, "a b: #0"},
      {"Zip64 sizes", Archive({zip64}), {"a.xml"}, "reads 5007 0"},
      {"Zip64 sizes without their field", Archive({zip64WithoutField}), {"a.xml"}, "open 2"},
      {"a Zip64 end record", Archive({plain, DeflatedEntry("b.xml", text)}, WithZip64End()),
       {"a.xml", "b.xml"}, "b.xml: #1"},
      {"extra fields padded with zeros", Archive({padded}), {"a.xml"}, "open 0"},
      {"extra fields followed by other bytes", Archive({garbageAfterFields}), {"a.xml"}, "open 2"},
      {"an extra field longer than its room", Archive({fieldTooLong}), {"a.xml"}, "open 2"},
      {"the same name twice: the first", Archive({Stored("a.xml", "1"), Stored("A.XML", "2")}),
       {"a.xml", "A.xml"}, "A.xml: #0"},
      {"an end record in the comment, the same directory", Archive({plain}, Commented(twice.substr(twice.size() - 22))),
       {"a.xml"}, "reads 5007 0"},
      {"an end record in the comment, another directory",
       Archive({plain}, Commented(std::string("PK\5\6") + std::string(18, '\0'))), {"a.xml"}, "reads 5007 0"},
      {"an end record in the comment, a directory of fewer entries: the one that spans more",
       shorter, {"a.xml", "b.xml"}, "b.xml: #1"},
      {"fewer entries counted than written", Archive({plain, Stored("b.xml", "b")}, Counting(1)),
       {"a.xml"}, "open 2"},
      {"a comment shorter than claimed", twice.substr(0, twice.size() - 2) + "\5\0", {"a.xml"},
       "open 2"},
  };
  // SCOPED_TRACE prefixes any failure with the case's description.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string desktop = BothRead(c.bytes, c.names);
    EXPECT_NE(desktop.find(c.desktop), std::string::npos) << desktop;
  }
}

// Info-ZIP writes the count of entries modulo 65536 rather than Zip64's end
// record: the directory is read on as long as it has records.
TEST(ZipReaders, EntriesCountedModulo65536) {
  std::vector<Entry> entries;
  // Names e0 to e65536. The lookup of e65537 asks for one past them, and E65536 asks for the last
  // name in another case.
  for (int i = 0; i < 65537; ++i) entries.push_back(Stored(std::string("e") += std::to_string(i), "d"));
  // Counting(1) writes 65537 modulo 65536 = 1, which is what Put16 would also have made of the
  // real count.
  const std::string desktop =
      BothRead(Archive(entries, Counting(1)), {"e0", "E65536", "e65537"});
  // The last entry must be found at index 65536, far past what the count field says.
  EXPECT_NE(desktop.find("E65536: #65536"), std::string::npos) << desktop;
}

}  // namespace
