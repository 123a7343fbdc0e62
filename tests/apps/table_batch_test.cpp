// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of analyses in batch mode: the bundled examples as .xlsx, .ods and
// CSV give the golden reports, --sheet, report names, and failed tables that
// create no report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apps/run_program.h"
#include "support/stored_zip.h"

namespace fs = std::filesystem;
using namespace ormic::testing_support;

namespace {

using TableBatchTest = ScratchDirTest;
using Result = ProgramResult;

// Each bundled example is run in four table forms, each once with the default method and once with
// --old-method. Every report must equal that method's golden file byte for byte, so all four forms
// of one example have to read to the same analyses.
TEST_F(TableBatchTest, ExampleTablesGiveTheGoldenReports) {
  struct Case {
    const char* program;
    const char* example;
    const char* golden2016;  // the default method
    // The golden report expected when --old-method is passed.
    const char* goldenOld;
  };
  const Case cases[] = {
      {"vantor", "garnet_peridotite", "garnet_peridotite_2016.txt", "garnet_peridotite_1995.txt"},
      {"brenmar", "spinel_peridotite", "spinel_peridotite_2016.txt", "spinel_peridotite_1990.txt"},
  };
  const fs::path source(ORMIC_SOURCE_DIR);
  for (const Case& c : cases) {
    const std::string name = c.example;
    const fs::path tables[] = {
        source / "examples" / (name + ".xlsx"), source / "examples" / (name + ".ods"),
        source / "examples" / (name + ".csv"),
        // Semicolons, decimal commas, CR LF and a byte-order mark.
        source / "tests" / "tables" / "data" / (name + "_semicolon.csv")};
    for (const fs::path& table : tables) {
      // The program runs from dir_, so the table is copied there and named without a directory.
      // Its report is written beside it.
      fs::copy_file(table, dir_ / table.filename(), fs::copy_options::overwrite_existing);
      // Only the table's last extension is dropped: "spinel_peridotite_semicolon.csv" gives
      // "spinel_peridotite_semicolon_o.txt".
      const std::string report = table.stem().string() + "_o.txt";
      // Both runs write the same report name, so each report is compared right after its own run,
      // before the next run overwrites it.
      for (const bool old : {false, true}) {
        SCOPED_TRACE(table.filename().string() + (old ? " old method" : ""));
        const Result r = RunProgram(
            c.program, std::string("--batch ") + (old ? "--old-method " : "") +
                           table.filename().string(), dir_);
        // Stops the test with the program's stderr shown, so a missing report does not also fail
        // the comparisons below.
        ASSERT_EQ(r.status, 0) << r.err;
        // In batch mode each report written is named on stdout, one per line.
        EXPECT_EQ(r.out, report + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(ReadFile(dir_ / report),
                  ReadFile(source / "tests" / "golden" / (old ? c.goldenOld : c.golden2016)));
      }
    }
  }
}

// A workbook whose first sheet holds notes and whose sheet "Sheet1" has one
// garnet sample, FeO in column F; `feo` is the FeO cell of row 7.
std::string Workbook(const std::string& feo) {
  // An inline-string cell. It holds the labels, and also a value that must reach the reader as
  // written, unparsed.
  const auto text = [](const std::string& ref, const std::string& t) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
  };
  // A numeric cell, whose value sits in a <v> element.
  const auto number = [](const std::string& ref, const std::string& v) {
    return "<c r=\"" + ref + "\"><v>" + v + "</v></c>";
  };
  // The header is on row 2 and row 1 stays empty, so the header row is not the sheet's first row.
  std::string sheet = "<row r=\"2\">" + text("A2", "Sample") + text("B2", "P") +
                      text("C2", "T") + text("D2", "Phase") + text("E2", "SiO2") +
                      text("F2", "FeO") + text("G2", "MgO") + "</row>";
  // Parallel arrays indexed by i, one entry per data row 5 + i. Entry 2 is olivine, the row that
  // gets `feo`.
  const char* phases[] = {"Grt", "Opx", "Ol"};
  const char* silica[] = {"41.5", "55", "40.8"};
  const char* iron[] = {"7.5", "5.6", feo.c_str()};
  const char* magnesia[] = {"20.5", "33", "49.5"};
  for (int i = 0; i < 3; ++i) {
    // The data rows are 5, 6 and 7, so the olivine FeO cell is F7, the cell named by the error
    // message in FailedTableCreatesNoReportAndTheBatchGoesOn.
    const std::string r = std::to_string(5 + i);
    // Only the sample's first row carries P and T; its later rows leave columns B and C empty.
    sheet += "<row r=\"" + r + "\">" + text("A" + r, "A1") +
             (i == 0 ? number("B" + r, "40") + number("C" + r, "1200") : "") +
             text("D" + r, phases[i]) + number("E" + r, silica[i]) +
             (i == 2 ? text("F" + r, iron[i]) : number("F" + r, iron[i])) +
             number("G" + r, magnesia[i]) + "</row>";
  }
  // "Notes" is the first sheet, so a run without --sheet gets to Sheet1 even though it is not the
  // first sheet.
  return XlsxWorkbook({{"Notes", "<row r=\"1\">" + text("A1", "see Sheet1") + "</row>"},
                       {"Sheet1", sheet}});
}

// The sample file the workbook says.
const char kWorkbookSample[] =
    "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O phase\n"
    "A1\n40 1200\n"
    "41.5 0 0 0 0 7.5 0 20.5 0 0 0 g\n"
    "55 0 0 0 0 5.6 0 33 0 0 0 opx\n"
    "40.8 0 0 0 0 8.9 0 49.5 0 0 0 ol\n"
    "*\n";

// With FeO 8.9 the workbook holds the analyses of kWorkbookSample, whose absent oxides are zeros.
// The table and the sample file must therefore give identical text and CSV reports.
TEST_F(TableBatchTest, TableRunsAsItsSampleFile) {
  WriteFile(dir_ / "xeno.v2.xlsx", Workbook("8.9"));
  WriteFile(dir_ / "xeno.txt", kWorkbookSample);
  // --csv also writes a results table ending in "_o.csv".
  const Result table = RunProgram("vantor", "--batch --csv xeno.v2.xlsx", dir_);
  ASSERT_EQ(table.status, 0) << table.err;
  // The name is cut at the table's last dot ("xeno.v2"), where a sample file would lose the four
  // characters from its first dot.
  EXPECT_EQ(table.out, "xeno.v2_o.txt\n");
  const Result text = RunProgram("vantor", "--batch --csv xeno.txt", dir_);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(ReadFile(dir_ / "xeno.v2_o.txt"), ReadFile(dir_ / "xeno_o.txt"));
  EXPECT_EQ(ReadFile(dir_ / "xeno.v2_o.csv"), ReadFile(dir_ / "xeno_o.csv"));

  // --sheet in both spellings; a CSV file ignores it.
  WriteFile(dir_ / "t.csv", "Sample,P,T,Phase,SiO2,FeO,MgO\nA1,40,1200,g,41.5,7.5,20.5\n"
                            "A1,,,opx,55,5.6,33\nA1,,,ol,40.8,8.9,49.5\n");
  // The space form names the sheet for the workbook; the "=" form goes with the CSV file, which
  // ignores it.
  const Result sheets = RunProgram(
      "vantor", "--batch --sheet Sheet1 xeno.v2.xlsx --sheet=Sheet1 t.csv", dir_);
  EXPECT_EQ(sheets.status, 0) << sheets.err;
  // t.csv holds the same analyses, so its report equals that of the sample file.
  EXPECT_EQ(ReadFile(dir_ / "t_o.txt"), ReadFile(dir_ / "xeno_o.txt"));
}

// Both tables fail on the FeO value "12.5.3". The batch still runs a.txt, lists only a_o.txt and
// exits with status 1.
TEST_F(TableBatchTest, FailedTableCreatesNoReportAndTheBatchGoesOn) {
  WriteFile(dir_ / "xeno.xlsx", Workbook("12.5.3"));
  WriteFile(dir_ / "xeno.csv", "Title\nSample,P,T,Phase,SiO2,FeO\nA1,40,1200,g,41.5,7.5\n"
                               "A1,,,opx,55,5.6\nA1,,,ol,40.8,12.5.3\n");
  WriteFile(dir_ / "a.txt", kGarnetSample);
  const Result r = RunProgram("vantor", "--batch xeno.xlsx xeno.csv a.txt", dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "a_o.txt\n");
  EXPECT_EQ(r.err,
            "vantor: xeno.xlsx: Sheet1!F7: invalid number \"12.5.3\"\n"
            "vantor: xeno.csv:5: FeO: invalid number \"12.5.3\"\n");
  // Both tables would map to xeno_o.txt, and neither creates it.
  EXPECT_FALSE(fs::exists(dir_ / "xeno_o.txt"));

  // The failed table left the calculation state as it was: a sample without
  // olivine after it uses the olivine stored by a.txt, as without the table.
  std::string noOlivine = kGarnetSample;
  // Cuts from the olivine line up to the closing "*" line, which removes only the olivine.
  noOlivine.erase(noOlivine.find("40.8 0 0"), noOlivine.find("*\n") - noOlivine.find("40.8 0 0"));
  // A cpx line goes in before "*", so b.txt has garnet, opx and cpx.
  noOlivine.insert(noOlivine.find("*\n"), "54.5 0.2 3.5 1.0 0 2.5 0.1 17.5 19.5 1.2 0 cpx\n");
  WriteFile(dir_ / "b.txt", noOlivine);
  // The reference run, with no table between a.txt and b.txt.
  ASSERT_EQ(RunProgram("vantor", "--batch a.txt b.txt", dir_).status, 0);
  const std::string withoutTable = ReadFile(dir_ / "b_o.txt");
  EXPECT_NE(withoutTable.find("the stored ol analysis was used"), std::string::npos);
  // A complete sample with another olivine comes before the bad cell.
  WriteFile(dir_ / "c.csv", "Sample,P,T,Phase,SiO2,FeO,MgO\nC1,40,1200,g,41.5,7.5,20.5\n"
                            "C1,,,opx,55,5.6,33\nC1,,,ol,40.1,12.5,46\nC2,40,x,g,41.5,7.5,20.5\n");
  // C1's olivine (FeO 12.5) differs from a.txt's. If the failed table had stored it, b_o.txt would
  // differ from the reference.
  EXPECT_EQ(RunProgram("vantor", "--batch a.txt c.csv b.txt", dir_).status, 1);
  EXPECT_EQ(ReadFile(dir_ / "b_o.txt"), withoutTable);

  // A sample file ignores --sheet.
  const Result sheet = RunProgram("vantor", "--batch --sheet Nope xeno.xlsx a.txt", dir_);
  EXPECT_EQ(sheet.out, "a_o.txt\n");
  EXPECT_EQ(sheet.err,
            "vantor: xeno.xlsx: no sheet named \"Nope\" (the sheets are \"Notes\", \"Sheet1\")\n");
  // The Notes sheet has a single text cell, so no header row is found in it.
  const Result notes = RunProgram("vantor", "--batch --sheet=Notes xeno.xlsx", dir_);
  EXPECT_EQ(notes.err,
            "vantor: xeno.xlsx: sheet \"Notes\" has no header row (a row with a sample, a phase "
            "and a SiO2 column, or with a sample column and a SiO2 column of each mineral such "
            "as GT_SiO2)\n");

  // --sheet as the last argument has no name, which is a usage error with status 2. The rfind at 0
  // checks that the message begins stderr.
  const Result usage = RunProgram("vantor", "--batch xeno.xlsx --sheet", dir_);
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.rfind("vantor: --sheet needs a sheet name\n", 0), 0u) << usage.err;
  // An empty name after "=" is a usage error as well.
  EXPECT_EQ(RunProgram("vantor", "--batch --sheet= xeno.xlsx", dir_).status, 2);
}

// Only fragments of the help text are checked, so its wording may change around them.
TEST_F(TableBatchTest, HelpMentionsTablesAndSheet) {
  const Result help = RunProgram("vantor", "--help", dir_);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("(.xlsx, .ods)"), std::string::npos);
  EXPECT_NE(help.out.find("(.csv, .tsv"), std::string::npos);
  EXPECT_NE(help.out.find("xeno.xlsx -> xeno_o.txt"), std::string::npos);
  EXPECT_NE(help.out.find("  --sheet NAME "), std::string::npos);
}

}  // namespace
