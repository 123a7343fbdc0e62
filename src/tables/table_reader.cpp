// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/table_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "run/run_error.h"
#include "tables/csv_table.h"
#include "tables/spreadsheet_readers.h"
#include "tables/table_rows.h"

namespace ormic {

// Takes the extension after the last dot of the part after the last '/', folded to lower case in
// ASCII only, so "runs/Grt.XLSX" gives "xlsx" and Xlsx. A name with no dot, or whose only dot
// leads it (".csv"), is None.
TableKind TableKindOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return TableKind::None;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ext == "xlsx") return TableKind::Xlsx;
  if (ext == "ods") return TableKind::Ods;
  if (ext == "csv" || ext == "tsv") return TableKind::Csv;
  if (ext == "xls") return TableKind::Xls;
  return TableKind::None;
}

// Only the first bytes are looked at. The compound-file check comes first, and any zip archive not
// recognised as OpenDocument is taken for .xlsx.
TableKind SniffTableKind(std::string_view bytes) {
  constexpr std::string_view kZip = "PK\x03\x04";
  constexpr std::string_view kCompoundFile = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1";
  if (bytes.substr(0, kCompoundFile.size()) == kCompoundFile) return TableKind::Xls;
  if (bytes.substr(0, kZip.size()) != kZip) return TableKind::None;
  // An OpenDocument file's first part is its media type, stored.
  constexpr std::string_view kOdsType = "mimetypeapplication/vnd.oasis.opendocument.spreadsheet";
  // A zip local header has 30 fixed bytes before the first entry's name, which is followed here by
  // its stored content. The size test keeps substr(30) from throwing on a shorter input. A first
  // entry with an extra field, or one that is compressed, does not match and counts as Xlsx.
  return bytes.size() > 30 && bytes.substr(30, kOdsType.size()) == kOdsType ? TableKind::Ods
                                                                         : TableKind::Xlsx;
}

namespace {

// The whole file in memory, at most kMaxTableFileBytes.
std::string LoadFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // Opening is retried for as long as it is interrupted by a signal.
  if (fd < 0) throw RunError(RunError::Kind::OpenInput, path, 0, std::strerror(errno));
  struct stat info {};
  // A directory may open but cannot be read as a table, so it is refused here as EISDIR. If fstat
  // fails, `info` stays zeroed, so S_ISDIR is false and errno is reported instead.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int err = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    throw RunError(RunError::Kind::OpenInput, path, 0, std::strerror(err));
  }
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which may overwrite it.
      const int err = errno;
      ::close(fd);
      throw RunError(RunError::Kind::ReadInput, path, 0, std::strerror(err));
    }
    if (n == 0) break;
    // The limit is checked before appending, so memory holds at most the limit. A file of exactly
    // 64 MiB is read, and one byte more is refused.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxTableFileBytes) {
      ::close(fd);
      throw RunError(RunError::Kind::TableTooLarge, path, 0,
                     "table too large: the file has more than " +
                         std::to_string(kMaxTableFileBytes >> 20) + " MiB");
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// The rows of the wanted sheet of a workbook (or the first with a header
// row) and the sheet's name.
SheetRows WorkbookRows(TableKind kind, std::string_view bytes, const TableOptions& options,
                       std::string& sheetName) {
  std::optional<SheetRows> rows;
  std::vector<std::string> names;
  bool found = false;
  SheetVisitor visitor;
  // Every sheet name visited is recorded so that a missing sheet's message can list them. With no
  // sheet asked for, every sheet is wanted in order.
  visitor.wants = [&](const std::string& name) {
    names.push_back(name);
    return options.sheet.empty() || name == options.sheet;
  };
  // With a named sheet, reading stops at it even when it has no header row, so the checks below
  // can tell "no such sheet" from "no header row". Without one, sheets lacking a header row are
  // passed over.
  visitor.take = [&](TableSheet&& sheet) {
    found = true;
    rows = RowsOfSheet(sheet, CellNaming::Spreadsheet, false, options.ptFromAnalyses);
    if (rows || !options.sheet.empty()) {
      sheetName = sheet.name;
      return true;
    }
    return false;
  };
  if (kind == TableKind::Xlsx) {
    ReadXlsxSheets(bytes, visitor);
  } else {
    ReadOdsSheets(bytes, visitor);
  }
  if (rows) return std::move(*rows);
  // `found` stays false only when no sheet had the asked name. Every sheet was then visited, so
  // `names` lists them all.
  if (!options.sheet.empty() && !found) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + QuoteToken(n);
    throw TableError(RunError::Kind::TableContent, 0,
                     "no sheet named " + QuoteToken(options.sheet) +
                         (list.empty() ? std::string(" (the file has no sheets)")
                                       : " (the sheets are " + list + ")"));
  }
  if (!options.sheet.empty()) {
    throw TableError(RunError::Kind::TableContent, 0,
                     "sheet " + QuoteToken(options.sheet) + " has no header row (" +
                         kHeaderRowWords + ")");
  }
  throw TableError(RunError::Kind::TableContent, 0,
                   std::string("no sheet has a header row (") + kHeaderRowWords + ")");
}

struct TableRowsOfFile {
  SheetRows rows;
  std::string sheetName;
  CellNaming naming = CellNaming::Spreadsheet;
};

TableRowsOfFile RowsOfBytes(std::string_view bytes, TableKind kind, const std::string& path,
                            const TableOptions& options) {
  // .xls and unknown kinds are refused before the bytes are looked at. RowsOfFile passes empty
  // bytes for them.
  if (kind == TableKind::Xls) {
    throw RunError(RunError::Kind::UnreadableTable, path, 0,
                   "an Excel 97-2003 workbook (.xls) cannot be read: save it as .xlsx, .ods "
                   "or .csv");
  }
  if (kind == TableKind::None) {
    throw RunError(RunError::Kind::UnreadableTable, path, 0,
                   "not a table (.xlsx, .ods, .csv or .tsv)");
  }
  // This repeats LoadFile's limit for bytes that come through ReadTableBytes without LoadFile.
  if (bytes.size() > kMaxTableFileBytes) {
    throw RunError(RunError::Kind::TableTooLarge, path, 0,
                   "table too large: the file has more than " +
                       std::to_string(kMaxTableFileBytes >> 20) + " MiB");
  }
  TableRowsOfFile out;
  try {
    if (kind == TableKind::Csv) {
      out.naming = CellNaming::Csv;
      out.rows = CsvRows(bytes, options.ptFromAnalyses);
    } else {
      out.rows = WorkbookRows(kind, bytes, options, out.sheetName);
    }
  } catch (const TableError& e) {
    // Readers throw TableError without the file; here it becomes a RunError naming the path while
    // keeping its kind and line.
    throw RunError(e.kind(), path, e.line(), e.what());
  }
  return out;
}

TableRowsOfFile RowsOfFile(const std::string& path, const TableOptions& options) {
  const TableKind kind = TableKindOf(path);
  // Such a file is never opened, so even a missing file of these kinds gets the kind's message
  // rather than an open error.
  if (kind == TableKind::None || kind == TableKind::Xls) return RowsOfBytes({}, kind, path, options);
  return RowsOfBytes(LoadFile(path), kind, path, options);
}

void TakeWarnings(const TableRowsOfFile& table, std::vector<std::string>* warnings) {
  if (warnings != nullptr) {
    warnings->insert(warnings->end(), table.rows.warnings.begin(), table.rows.warnings.end());
  }
}

std::string SampleTextOf(const TableRowsOfFile& table, const std::string& path,
                         std::vector<SampleFacts>* facts, bool conditionsOptional) {
  try {
    return SampleTextOfRows(table.rows, table.sheetName, table.naming, facts,
                            conditionsOptional);
  } catch (const TableError& e) {
    throw RunError(e.kind(), path, e.line(), e.what());
  }
}

}  // namespace

bool IsTableFile(std::string_view path) {
  const TableKind kind = TableKindOf(path);
  return kind != TableKind::None && kind != TableKind::Xls;
}

std::vector<AnalysisRow> ReadTable(const std::string& path, const TableOptions& options,
                                   std::vector<std::string>* warnings) {
  TableRowsOfFile table = RowsOfFile(path, options);
  TakeWarnings(table, warnings);
  return std::move(table.rows.rows);
}

std::vector<AnalysisRow> ReadTableBytes(std::string_view bytes, TableKind kind,
                                        const std::string& name, const TableOptions& options,
                                        std::vector<std::string>* warnings) {
  TableRowsOfFile table = RowsOfBytes(bytes, kind, name, options);
  TakeWarnings(table, warnings);
  return std::move(table.rows.rows);
}

std::string TableSampleText(const std::string& path, const TableOptions& options,
                            std::vector<std::string>* warnings,
                            std::vector<SampleFacts>* facts, bool* givesSigmas) {
  const TableRowsOfFile table = RowsOfFile(path, options);
  const bool sigmas = GivesSigmas(table.rows);
  // Facts are collected only for a run taking P and T from the analyses or for a table with a
  // sigma column; otherwise nullptr is passed.
  std::string text = SampleTextOf(table, path,
                                  options.ptFromAnalyses || sigmas ? facts : nullptr,
                                  options.ptFromAnalyses);
  // Both givesSigmas and the warnings are filled only after the sample text is built without
  // error, so a throwing table leaves them untouched.
  if (givesSigmas != nullptr) *givesSigmas = sigmas;
  TakeWarnings(table, warnings);
  return text;
}

}  // namespace ormic
