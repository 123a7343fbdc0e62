// SPDX-License-Identifier: GPL-3.0-or-later
// The WebAssembly build's zip reader compiled for the host, in a namespace
// of its own beside the desktop's (libzip's) ZipArchive.
#if defined(__GNUC__) && !defined(__clang__)
// (Its types of internal linkage are its own: this file is no header.)
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
#define ormic ormic_zlib_reader
#include "tables/zip_archive_zlib.cpp"
#undef ormic

#include "transcript.h"

std::string zip_readers::ZlibReaderTranscript(std::string_view bytes,
                                              const std::vector<std::string>& names) {
  return Transcript<ormic_zlib_reader::ZipArchive>(bytes, names);
}
