// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a zip archive, to the desktop's zip reader
// (libzip) and to the web build's (src/tables/zip_archive_zlib.cpp, compiled
// for the host beside it): whether the archive opens, which entries the names
// of a workbook's parts find, what their directory claims, whether they open
// and what each read of them gives must be the same. A difference is a fault
// (the fuzzer stops on it), as is anything the sanitizers catch.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tables/zip_archive.h"
#include "transcript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> parts = {
      "mimetype", "content.xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
      "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "XL/WORKSHEETS/SHEET2.XML", "a.xml"};
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string desktop = zip_readers::Transcript<ormic::ZipArchive>(bytes, parts);
  const std::string page = zip_readers::ZlibReaderTranscript(bytes, parts);
  if (page != desktop) {
    std::fprintf(stderr, "libzip:\n%s\nthe web build's zip reader:\n%s\n", desktop.c_str(),
                 page.c_str());
    std::abort();
  }
  return 0;
}
