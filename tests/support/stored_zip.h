// SPDX-License-Identifier: GPL-3.0-or-later
// A zip archive of uncompressed ("stored") entries built in memory, for tests
// and the fuzz target to wrap sheets of their own into .xlsx and .ods files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ormic::testing_support {

// Computes the table-driven CRC-32 that zip records for each entry; the table is built once, on
// the first call, through the static lambda.
inline std::uint32_t Crc32(const std::string& data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // The register starts as all ones and is inverted at the end, so an empty string gives
  // 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// `entries`: (name, content) in archive order.
inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // `out` gets each local header followed by its data, while `central` collects the matching
  // directory records to append after the last entry.
  std::string out;
  std::string central;
  // Writes little-endian, low byte first: 0x0102 becomes the bytes 02 01.
  const auto put16 = [](std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  // Writes the low 16 bits first, then the high 16 bits, which keeps the whole value
  // little-endian.
  const auto put32 = [&](std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  for (const auto& [name, data] : entries) {
    // The local header's position, which the central record gives so that a reader can find the
    // entry; offsets and sizes are 32-bit fields.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = Crc32(data);
    const auto size = static_cast<std::uint32_t>(data.size());
    put32(out, 0x04034b50);
    // Needs version 10, no flags, method 0 (stored), time 0 and a fixed date field.
    put16(out, 10); put16(out, 0); put16(out, 0); put16(out, 0); put16(out, 0x21);
    // Stored data is not compressed, so the compressed and uncompressed sizes are the same value.
    put32(out, crc); put32(out, size); put32(out, size);
    // The name length, with no extra field.
    put16(out, static_cast<std::uint32_t>(name.size())); put16(out, 0);
    out += name;
    out += data;
    put32(central, 0x02014b50);
    // Made by version 20, needs version 10, no flags, stored, with the same time and date as the
    // local header.
    put16(central, 20); put16(central, 10); put16(central, 0); put16(central, 0);
    put16(central, 0); put16(central, 0x21);
    put32(central, crc); put32(central, size); put32(central, size);
    put16(central, static_cast<std::uint32_t>(name.size()));
    // No extra field, no comment, disk 0 and no internal attributes.
    put16(central, 0); put16(central, 0); put16(central, 0); put16(central, 0);
    // No external attributes, then the offset of this entry's local header.
    put32(central, 0); put32(central, offset);
    central += name;
  }
  // The central directory begins right after the last entry's data.
  const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  // The end record uses disk 0 for both disk numbers, gives the entry count twice (this disk and
  // total) as 16-bit values, then the directory size, its offset and an empty comment.
  put32(out, 0x06054b50);
  put16(out, 0); put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, centralOffset);
  put16(out, 0);
  return out;
}

// An .xlsx workbook of the sheets (name, worksheet XML) and shared strings
// (the <si> elements, or empty for none).
inline std::string XlsxWorkbook(const std::vector<std::pair<std::string, std::string>>& sheets,
                                const std::string& sharedItems = std::string()) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string list;
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::vector<std::pair<std::string, std::string>> parts;
  // Sheet i gets the number i + 1, used as its sheetId, its rId and its part name, so the list,
  // the relations and the parts stay matched.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    list += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n +
            "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel +
            "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    parts.push_back({"xl/worksheets/sheet" + n + ".xml",
                     "<worksheet xmlns=\"" + ns + "\"><sheetData>" + sheets[i].second +
                         "</sheetData></worksheet>"});
  }
  // The shared-strings part and its relation are added only when items are given.
  if (!sharedItems.empty()) {
    rels += "<Relationship Id=\"rIdS\" Type=\"" + rel +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts.push_back({"xl/sharedStrings.xml", "<sst xmlns=\"" + ns + "\">" + sharedItems + "</sst>"});
  }
  rels += "</Relationships>";
  // The root relations and the workbook go to the front, so they come before the sheets in archive
  // order.
  parts.insert(parts.begin(),
               {{"_rels/.rels",
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                 "relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
                     "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
                {"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                                        "\"><sheets>" + list + "</sheets></workbook>"},
                {"xl/_rels/workbook.xml.rels", rels}});
  return StoredZip(parts);
}

// An .ods spreadsheet whose office:spreadsheet holds `tables` (table:table
// elements).
inline std::string OdsSpreadsheet(const std::string& tables) {
  // mimetype is the first entry and is stored uncompressed, as OpenDocument packages expect.
  return StoredZip(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
       {"content.xml",
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
        "<office:body><office:spreadsheet>" + tables +
            "</office:spreadsheet></office:body></office:document-content>"}});
}

}  // namespace ormic::testing_support
