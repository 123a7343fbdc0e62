// SPDX-License-Identifier: GPL-3.0-or-later
// A build without the spreadsheet readers (WebAssembly): a workbook is still a
// table, refused before its run with a message that names the file and says
// what to do; CSV tables are read as everywhere (table_reader_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "input/run_error.h"
#include "support/table_file_fixture.h"
#include "tables/table_reader.h"

namespace ormic {
namespace {

class NoSpreadsheetTest : public testing_support::TableFileTest {};

TEST_F(NoSpreadsheetTest, WorkbooksAreRefused) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"a.xlsx", "a.xlsx: this build reads no .xlsx workbooks (save the sheet as .csv)"},
      {"b.ODS", "b.ODS: this build reads no .ods spreadsheets (save the sheet as .csv)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsTableFile(c.name));
    EXPECT_EQ(ErrorOf(c.name, "PK\x03\x04"), c.message);
    try {
      ReadTable(Write(c.name, "PK"), {});
      ADD_FAILURE();
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), RunError::Kind::UnreadableTable);
      EXPECT_TRUE(e.IsTableError());
    }
  }
}

}  // namespace
}  // namespace ormic
