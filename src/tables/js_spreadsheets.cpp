// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet readers of the WebAssembly build. There are no zip and XML
// libraries for it, so the workbook is read by the JavaScript reader that
// comes with the module (web/src/workbook.js): called synchronously, it opens the workbook and
// hands back its sheet names, then the cells of each sheet the visitor wants,
// in bytes (the layout is described there). Its errors are thrown here as the
// desktop's readers throw them, so that a run's error message is made by the
// same code as on the desktop.
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tables/spreadsheet_readers.h"

// clang-format off
// Calls the reader; its answer waits in Module.ormicWorkbookAnswer until
// ormic_workbook_answer copies it. Returns the answer's length, or -1 when
// the module has no reader. The reader is the one the caller put on the
// module, or the one bundled ahead of the module's loader
// (ormicWorkbookReader, see web/build.mjs).
EM_JS(double, ormic_workbook_call, (int op, int index, const char* data, double size), {
  if (typeof Module.ormicWorkbook !== 'function') {
    if (typeof ormicWorkbookReader === 'undefined') return -1;
    Module.ormicWorkbook = ormicWorkbookReader.workbookBridge();
  }
  const bytes = data ? HEAPU8.slice(data, data + size) : null;
  const answer = Module.ormicWorkbook(op, index, bytes);
  Module.ormicWorkbookAnswer = answer;
  return answer.length;
});
EM_JS(void, ormic_workbook_answer, (char* out), {
  HEAPU8.set(Module.ormicWorkbookAnswer, out);
  Module.ormicWorkbookAnswer = null;
});
// clang-format on

namespace ormic {

namespace {

enum Op { kOpenXlsx = 0, kOpenOds = 1, kReadSheet = 2, kClose = 3 };

class Answer {
 public:
  explicit Answer(std::string bytes) : bytes_(std::move(bytes)) {}

  std::uint8_t U8() {
    Need(1);
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  std::uint32_t U32() {
    Need(4);
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<std::uint8_t>(bytes_[at_ + k]);
    at_ += 4;
    return v;
  }
  double F64() {
    Need(8);
    double v;
    std::memcpy(&v, bytes_.data() + at_, 8);  // WebAssembly is little-endian
    at_ += 8;
    return v;
  }
  std::string Bytes() {
    const std::uint32_t n = U32();
    Need(n);
    std::string s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }

 private:
  void Need(std::size_t n) const {
    if (bytes_.size() - at_ < n) {
      throw TableError(RunError::Kind::UnreadableTable, 0, "the workbook reader answered badly");
    }
  }
  std::string bytes_;
  std::size_t at_ = 0;
};

// Calls the reader and throws its error, if it answers with one.
Answer Call(Op op, int index, std::string_view data, const char* what) {
  const double size = ormic_workbook_call(op, index, data.data(), static_cast<double>(data.size()));
  if (size < 0) {
    throw TableError(RunError::Kind::UnreadableTable, 0,
                     std::string("this build reads no ") + what + " (save the sheet as .csv)");
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ormic_workbook_answer(bytes.data());
  Answer answer(std::move(bytes));
  const std::uint8_t status = answer.U8();
  if (status == 0) return answer;
  const std::string detail = answer.Bytes();
  switch (status) {
    case 2:
      throw TableError(RunError::Kind::TableTooLarge, 0, detail);
    case 3:  // an archive of another type, by its mimetype
      throw TableError(RunError::Kind::UnreadableTable, 0,
                       "not an .ods spreadsheet (it is " + QuoteToken(detail) + ")");
    default:
      throw TableError(RunError::Kind::UnreadableTable, 0, detail);
  }
}

// Closes the reader's workbook however the reading ends.
struct OpenWorkbook {
  ~OpenWorkbook() { ormic_workbook_call(kClose, 0, nullptr, 0); }
};

void ReadSheets(Op open, std::string_view bytes, const SheetVisitor& visitor, const char* what) {
  OpenWorkbook closer;
  Answer opened = Call(open, 0, bytes, what);
  const std::uint32_t count = opened.U32();
  std::vector<std::string> names;
  names.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) names.push_back(opened.Bytes());
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!visitor.wants(names[i])) continue;
    Answer read = Call(kReadSheet, static_cast<int>(i), {}, what);
    TableSheet sheet;
    sheet.name = names[i];
    const std::uint32_t rows = read.U32();
    sheet.rows.resize(rows);
    for (TableRowCells& row : sheet.rows) {
      row.number = static_cast<std::uint64_t>(read.F64());
      row.cells.resize(read.U32());
      for (TableCell& cell : row.cells) {
        cell.column = read.U32();
        cell.number = read.U8() != 0;
        cell.text = read.Bytes();
      }
    }
    if (visitor.take(std::move(sheet))) return;
  }
}

}  // namespace

void ReadXlsxSheets(std::string_view bytes, const SheetVisitor& visitor) {
  ReadSheets(kOpenXlsx, bytes, visitor, ".xlsx workbooks");
}

void ReadOdsSheets(std::string_view bytes, const SheetVisitor& visitor) {
  ReadSheets(kOpenOds, bytes, visitor, ".ods spreadsheets");
}

}  // namespace ormic
