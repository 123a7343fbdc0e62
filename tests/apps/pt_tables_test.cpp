// SPDX-License-Identifier: GPL-3.0-or-later
// P and T from the analyses of a table: an empty cell is a blank (a required
// oxide missing, a minor one taken as 0) where a written 0 or "n.d." is a
// value, a NiO column is read (wt % or ppm), and a table may leave out its
// P or T columns, the solve standing in for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/run_program.h"

namespace fs = std::filesystem;
using namespace ormic::testing_support;

namespace {

using PtTableTest = ScratchDirTest;
using Result = ProgramResult;

constexpr const char* kHeader =
    "Sample,P (kbar),T (C),Phase,SiO2,TiO2,Al2O3,Cr2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O";
constexpr const char* kGarnet = "Grt,41.92,0.04,21.86,2.74,0.62,6.71,0.36,20.71,5.02,0.03,0";
constexpr const char* kOpx = "Opx,57.86,0.02,0.82,0.28,0.31,4.21,0.10,35.48,0.48,0.11,0";
constexpr const char* kOlivine = "Ol,41.08,0.00,0.02,0.03,,7.41,0.10,50.96,0.03,0.00,0";

// A one-sample table of the three lines under `header`; `conditions` are the
// cells of P and T on the first row, with their commas.
std::string Table(const std::string& header, const std::string& garnet, const std::string& opx,
                  const std::string& olivine, const std::string& conditions = "35.2,1045,") {
  // The later rows leave the conditions' cells empty.
  const std::string later(static_cast<std::size_t>(std::count(conditions.begin(), conditions.end(), ',')), ',');
  return header + "\nKV-01," + conditions + garnet + "\nKV-01," + later + opx + "\nKV-01," + later +
         olivine + "\n";
}

// The text between `start` and the next line end.
std::string LineOf(const std::string& text, const std::string& start) {
  const std::size_t at = text.find(start);
  if (at == std::string::npos) return {};
  return text.substr(at, text.find('\n', at) - at);
}

// A field of the first row of a results table, by its column's name; the
// fields are split at commas outside quotes.
std::string Field(const std::string& table, const std::string& column) {
  const auto split = [](const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.emplace_back();
      } else if (c != '\r') {
        fields.back() += c;
      }
    }
    return fields;
  };
  const std::size_t end = table.find('\n');
  const std::vector<std::string> header = split(table.substr(0, end));
  const std::vector<std::string> row = split(table.substr(end + 1, table.find('\n', end + 1) - end - 1));
  for (std::size_t i = 0; i < header.size() && i < row.size(); ++i) {
    if (header[i] == column) return row[i];
  }
  return "(no " + column + ")";
}

struct TableRun {
  int status = 0;
  std::string report;
  std::string table;
  std::string err;
};

TableRun RunTable(const fs::path& dir, const std::string& program, const std::string& options,
             const std::string& csv) {
  WriteFile(dir / "t.csv", csv);
  fs::remove(dir / "t_o.txt");
  fs::remove(dir / "t_o.csv");
  const Result r = RunProgram(program, "--batch --csv " + options + " t.csv", dir);
  TableRun run{r.status, {}, {}, r.err};
  if (fs::exists(dir / "t_o.txt")) run.report = ReadFile(dir / "t_o.txt");
  if (fs::exists(dir / "t_o.csv")) run.table = ReadFile(dir / "t_o.csv");
  return run;
}

TEST_F(PtTableTest, BlankCellsAreNotReportedZeros) {
  struct Case {
    const char* name;
    std::string garnet, opx;
    const char* warning;  // the start of the P-T warning line, or nothing
  };
  const Case cases[] = {
      {"as given", kGarnet, kOpx, ""},
      {"garnet CaO empty", "Grt,41.92,0.04,21.86,2.74,0.62,6.71,0.36,20.71,,0.03,0", kOpx,
       "* warning: P and T from the analyses: missing oxides"},
      {"garnet CaO written 0", "Grt,41.92,0.04,21.86,2.74,0.62,6.71,0.36,20.71,0,0.03,0", kOpx, ""},
      {"opx TiO2 empty", kGarnet, "Opx,57.86,,0.82,0.28,0.31,4.21,0.10,35.48,0.48,0.11,0",
       "* warning: P and T from the analyses: taken as 0 where not given"},
      {"opx TiO2 n.d.", kGarnet, "Opx,57.86,n.d.,0.82,0.28,0.31,4.21,0.10,35.48,0.48,0.11,0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TableRun run = RunTable(dir_, "vantor", "--pt", Table(kHeader, c.garnet, c.opx, kOlivine));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& report = run.report;
    if (*c.warning == '\0') {
      EXPECT_EQ(report.find("missing oxides"), std::string::npos) << report;
      EXPECT_EQ(report.find("taken as 0"), std::string::npos) << report;
    } else {
      EXPECT_NE(report.find(c.warning), std::string::npos) << report;
    }
  }
  // The same blank without --pt changes nothing: an empty cell is 0 to the
  // calculation of fO2.
  const TableRun blank = RunTable(dir_, "vantor", "",
                             Table(kHeader, kGarnet,
                                   "Opx,57.86,,0.82,0.28,0.31,4.21,0.10,35.48,0.48,0.11,0",
                                   kOlivine));
  const TableRun zero = RunTable(dir_, "vantor", "",
                            Table(kHeader, kGarnet,
                                  "Opx,57.86,0,0.82,0.28,0.31,4.21,0.10,35.48,0.48,0.11,0",
                                  kOlivine));
  EXPECT_EQ(blank.report, zero.report);
}

TEST_F(PtTableTest, NiOColumnInWeightPercentOrPpm) {
  const std::string header = std::string(kHeader) + ",NiO";
  const auto withNio = [](const char* line, const char* nio) { return std::string(line) + "," + nio; };
  const TableRun none = RunTable(dir_, "vantor", "--pt", Table(kHeader, kGarnet, kOpx, kOlivine));
  const TableRun wt = RunTable(dir_, "vantor", "--pt",
                          Table(header, withNio(kGarnet, "0.01"), withNio(kOpx, "0.10"),
                                withNio(kOlivine, "0.37")));
  // A units row: ppm under NiO, the same amounts.
  const std::string unitsHeader = header + "\n,kbar,C,,wt%,wt%,wt%,wt%,wt%,wt%,wt%,wt%,wt%,wt%,wt%,ppm";
  const TableRun ppm = RunTable(dir_, "vantor", "--pt",
                           Table(unitsHeader, withNio(kGarnet, "100"), withNio(kOpx, "1000"),
                                 withNio(kOlivine, "3700")));
  // Text in the NiO column stops nothing: NiO is then not given.
  const TableRun text = RunTable(dir_, "vantor", "--pt",
                            Table(header, withNio(kGarnet, "n.a."), withNio(kOpx, "n.a."),
                                  withNio(kOlivine, "n.a.")));
  for (const TableRun* r : {&none, &wt, &ppm, &text}) ASSERT_EQ(r->status, 0) << r->err;
  const std::string sample = "Sample: KV-01";
  EXPECT_NE(LineOf(wt.report, sample), LineOf(none.report, sample));
  EXPECT_EQ(ppm.report, wt.report);
  EXPECT_EQ(text.report, none.report);
  // Without --pt the NiO column is not read at all.
  const TableRun plainNone = RunTable(dir_, "vantor", "", Table(kHeader, kGarnet, kOpx, kOlivine));
  const TableRun plainWt = RunTable(dir_, "vantor", "",
                               Table(header, withNio(kGarnet, "0.01"), withNio(kOpx, "0.10"),
                                     withNio(kOlivine, "0.37")));
  EXPECT_EQ(plainWt.report, plainNone.report);
}

TEST_F(PtTableTest, TablesWithoutPressureOrTemperature) {
  const std::string noConditions =
      "Sample,Phase,SiO2,TiO2,Al2O3,Cr2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O";
  // Without --pt such a table cannot run.
  const TableRun plain = RunTable(dir_, "vantor", "", Table(noConditions, kGarnet, kOpx, kOlivine, ""));
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.err.find("no pressure column"), std::string::npos) << plain.err;

  // With it the solve gives them: the report of the table with P and T.
  const TableRun given = RunTable(dir_, "vantor", "--pt", Table(kHeader, kGarnet, kOpx, kOlivine));
  const TableRun solved =
      RunTable(dir_, "vantor", "--pt", Table(noConditions, kGarnet, kOpx, kOlivine, ""));
  ASSERT_EQ(solved.status, 0) << solved.err;
  EXPECT_EQ(solved.report, given.report);
  EXPECT_EQ(Field(solved.table, "pt_status"), "converged");
  EXPECT_EQ(Field(solved.table, "pressure_given_kbar"), "");
  EXPECT_EQ(Field(solved.table, "temperature_given_C"), "");
  EXPECT_EQ(Field(solved.table, "pressure_kbar"), Field(given.table, "pressure_kbar"));
  EXPECT_EQ(Field(given.table, "pressure_given_kbar"), "35.2");

  // A solve that fails has nothing to fall back on: no results, and why.
  const std::string noOpxSilica = "Opx,,0.02,0.82,0.28,0.31,4.21,0.10,35.48,0.48,0.11,0";
  const TableRun failed =
      RunTable(dir_, "vantor", "--pt", Table(noConditions, kGarnet, noOpxSilica, kOlivine, ""));
  ASSERT_EQ(failed.status, 0) << failed.err;
  EXPECT_NE(failed.report.find("no P and T given to fall back on: no results"), std::string::npos)
      << failed.report;
  EXPECT_EQ(failed.report.find("Weighted mean"), std::string::npos);
  EXPECT_EQ(Field(failed.table, "withheld"),
            "P and T from the analyses: missing oxides, and no P or T given");
  EXPECT_EQ(Field(failed.table, "pressure_kbar"), "");
  EXPECT_EQ(Field(failed.table, "mean_dFMQ"), "");
}

TEST_F(PtTableTest, SpinelPressureOfTheRunWhereTheTableHasNone) {
  const std::string noPressure = "Sample,T (C),Phase,SiO2,TiO2,Al2O3,Cr2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O";
  const std::string table =
      noPressure + "\nSP-11,1010,Spl,0.08,0.09,57.42,9.86,,10.92,0.10,20.84,0.00,0.00,0"
                   "\nSP-11,,Opx,54.82,0.12,4.91,0.36,0.42,5.68,0.13,32.62,0.78,0.11,0"
                   "\nSP-11,,Ol,40.86,0.00,0.02,0.02,,9.64,0.13,49.12,0.06,0.00,0\n";
  const TableRun fallback = RunTable(dir_, "brenmar", "--pt", table);
  const TableRun run20 = RunTable(dir_, "brenmar", "--pt --pressure 20", table);
  ASSERT_EQ(fallback.status, 0) << fallback.err;
  ASSERT_EQ(run20.status, 0) << run20.err;
  EXPECT_NE(LineOf(fallback.report, "Sample: SP-11").find("P =  15.0 kbar"), std::string::npos)
      << fallback.report;
  EXPECT_NE(LineOf(run20.report, "Sample: SP-11").find("P =  20.0 kbar"), std::string::npos)
      << run20.report;
}

}  // namespace
