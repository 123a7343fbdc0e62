// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the table readers: as a whole .xlsx, .ods or CSV
// file, and as the sheet XML of an .xlsx workbook or the content.xml of an
// .ods spreadsheet wrapped into a valid archive (so that the XML is reached
// past the archive's checksums). The first byte chooses the way. A read may
// end with a TableError; anything else (a crash, an out-of-bounds access,
// undefined behaviour, another exception, memory beyond the limits) is a
// fault. A sample file made from a table must run without an input error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "assemblages/assemblages.h"
#include "run/run_error.h"
#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"
#include "state/calc_state.h"
#include "support/stored_zip.h"
#include "tables/csv_table.h"
#include "tables/spreadsheet_readers.h"
#include "tables/table_rows.h"

namespace {

// The sample file of the rows runs: a table never gives a sample file that
// the reading loop rejects.
void RunSampleText(const std::string& text) {
  ormic::CalcState st(ormic::kVantorAssemblage);
  ormic::SampleReader in;
  in.OpenText(text, "table");
  ormic::ReportWriter out;
  out.CreateInMemory();
  try {
    ormic::RunPipeline(st, in, out);
  } catch (const ormic::RunError&) {
    std::abort();
  }
}

void MapRows(const ormic::SheetRows& rows, const std::string& sheet, ormic::CellNaming naming) {
  std::string text;
  try {
    text = ormic::SampleTextOfRows(rows, sheet, naming);
  } catch (const ormic::TableError&) {
    return;
  }
  RunSampleText(text);
}

ormic::SheetVisitor EverySheet() {
  ormic::SheetVisitor visitor;
  visitor.wants = [](const std::string&) { return true; };
  visitor.take = [](ormic::TableSheet&& sheet) {
    const std::optional<ormic::SheetRows> rows =
        ormic::RowsOfSheet(sheet, ormic::CellNaming::Spreadsheet, false);
    if (rows) MapRows(*rows, sheet.name, ormic::CellNaming::Spreadsheet);
    return false;
  };
  return visitor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t way = data[0] % 5;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (way) {
      case 0:
        ormic::ReadXlsxSheets(rest, EverySheet());
        break;
      case 1:
        ormic::ReadOdsSheets(rest, EverySheet());
        break;
      case 2:
        MapRows(ormic::CsvRows(rest), "", ormic::CellNaming::Csv);
        break;
      case 3: {
        // The sheet XML, then after a NUL byte the shared strings' <si> items.
        const std::size_t nul = rest.find('\0');
        const std::string sheet = rest.substr(0, nul);
        const std::string shared = nul == std::string::npos ? "" : rest.substr(nul + 1);
        const std::string book = ormic::testing_support::XlsxWorkbook(
            {{"Sheet1", sheet}, {"Sheet 2", sheet}}, shared);
        ormic::ReadXlsxSheets(book, EverySheet());
        break;
      }
      default:
        ormic::ReadOdsSheets(ormic::testing_support::OdsSpreadsheet(rest), EverySheet());
        break;
    }
  } catch (const ormic::TableError&) {
    // A table that cannot be read is an expected outcome of bad input.
  }
  return 0;
}
