// SPDX-License-Identifier: GPL-3.0-or-later
// The results table that --csv writes beside each report.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "apps/run_program.h"

namespace fs = std::filesystem;
using namespace ormic::testing_support;

namespace {

using CsvTest = ScratchDirTest;

// Splits one RFC 4180 record (no line end) into its fields.
std::vector<std::string> SplitRecord(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<std::string> Records(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every record ends with CRLF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

double Parse(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

TEST_F(CsvTest, OneRowPerSampleWithFullPrecision) {
  // Three samples: the second with a name that needs quoting and no olivine
  // (the first one's is used), the third withheld by the report (garnet
  // SiO2 below 20).
  std::string text = kGarnetSample;
  text.erase(text.rfind("*\n"));
  text +=
      "B, \"the second\"\n35 1100\n"
      "41.8 0.1 21.5 3.0 0 7.0 0.35 20.9 5.0 0.04 0 g\n"
      "57.4 0.05 0.9 0.3 0.3 4.6 0.1 35.2 0.6 0.12 0 opx\n"
      "54.5 0.2 3.5 1.0 0 2.5 0.1 17.5 19.5 1.2 0 cpx\n"
      "C\n30 1000\n"
      "19.5 0.1 21.5 3.0 0.5 7.0 0.35 20.9 5.0 0.04 0 g\n"
      "57.4 0.05 0.9 0.3 0.3 4.6 0.1 35.2 0.6 0.12 0 opx\n"
      "40.8 0 0 0 0.001 8.9 0.13 49.5 0.1 0 0 ol\n"
      "*\n";
  WriteFile(dir_ / "xeno.txt", text);
  const ProgramResult r = RunProgram("vantor", "--batch --csv xeno.txt", dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "xeno_o.txt\n");
  EXPECT_EQ(r.err, "");

  const std::vector<std::string> records = Records(ReadFile(dir_ / "xeno_o.csv"));
  ASSERT_EQ(records.size(), 4u);
  const std::vector<std::string> header = SplitRecord(records[0]);
  ASSERT_EQ(header.size(), 27u);
  EXPECT_EQ(header[2], "method_key");
  EXPECT_EQ(header[6], "R1_logfO2");
  EXPECT_EQ(header[22], "mean_f");
  EXPECT_EQ(header[23], "fit_limit");
  EXPECT_EQ(header[24], "fit_ok");
  EXPECT_EQ(header[25], "warnings");
  EXPECT_EQ(header[26], "withheld");

  const std::vector<std::string> a = SplitRecord(records[1]);
  ASSERT_EQ(a.size(), 27u);
  EXPECT_EQ(a[0], "vantor");
  EXPECT_EQ(a[1], "Castrell, Quillan & Pennow 2016");
  EXPECT_EQ(a[2], "2016");
  EXPECT_EQ(a[3], "A1");
  EXPECT_EQ(a[4], "40");
  EXPECT_EQ(a[5], "1200");
  EXPECT_EQ(a[23], "1.61");
  EXPECT_EQ(a[24], Parse(a[22]) <= 1.61 ? "true" : "false");
  EXPECT_EQ(a[25], "");
  EXPECT_EQ(a[26], "");
  // The report rounds; the table keeps every digit.
  const std::string report = ReadFile(dir_ / "xeno_o.txt");
  char rounded[16];
  std::snprintf(rounded, sizeof rounded, "%10.2f", Parse(a[6]));
  EXPECT_NE(report.find(std::string("      R1") + rounded), std::string::npos);
  EXPECT_GT(a[6].size(), 8u);

  const std::vector<std::string> b = SplitRecord(records[2]);
  ASSERT_EQ(b.size(), 27u);
  EXPECT_EQ(b[3], "B, \"the second\"");
  EXPECT_FALSE(b[19].empty());  // its mean, from the olivine of A1
  // Sentences without the report's "* warning: ".
  EXPECT_EQ(b[25],
            "garnet Fe3 estimated from temperature; "
            "no ol line in this sample; the stored ol analysis was used");
  EXPECT_EQ(b[26], "");

  // A withheld sample keeps its row: its name and conditions, no results,
  // and why.
  const std::vector<std::string> c = SplitRecord(records[3]);
  ASSERT_EQ(c.size(), 27u);
  EXPECT_EQ(c[3], "C");
  EXPECT_EQ(c[4], "30");
  for (int i = 6; i <= 24; ++i) EXPECT_EQ(c[static_cast<std::size_t>(i)], "") << header[static_cast<std::size_t>(i)];
  EXPECT_EQ(c[26], "garnet SiO2 below 20 wt %");
}

TEST_F(CsvTest, OldMethodLeavesWhatItDoesNotReportEmpty) {
  WriteFile(dir_ / "s.txt",
            "h\nS\n15 1000\n"
            "0.1 0.1 50.0 15.0 0 14.0 0.1 20.5 0 0 0 sp\n"
            "55.0 0.1 4.0 0.5 0.4 5.6 0.13 33.0 0.8 0.1 0 opx\n"
            "40.8 0 0 0 0.001 8.9 0.13 49.5 0.1 0 0 ol\n*\n");
  const ProgramResult r = RunProgram("brenmar", "--batch --old-method --csv s.txt", dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> records = Records(ReadFile(dir_ / "s_o.csv"));
  ASSERT_EQ(records.size(), 2u);
  const std::vector<std::string> row = SplitRecord(records[1]);
  ASSERT_EQ(row.size(), 24u);
  EXPECT_EQ(row[1], "Bryndzia & Wood 1990");
  EXPECT_EQ(row[2], "1990");
  EXPECT_FALSE(row[6].empty());                          // R1
  for (int i = 9; i <= 14; ++i) EXPECT_EQ(row[i], "");   // R2, R3
  EXPECT_FALSE(row[15].empty());                         // FMQ
  for (int i = 16; i <= 21; ++i) EXPECT_EQ(row[i], "");  // no mean, no fit
}

// A sample whose calculation takes a mineral that neither it nor any sample
// before it in the batch gave (the zeros a calculation starts with) has no
// results in the table, only the reason; the report stays as it was, and a
// run in which no sample names a phase says so on standard error.
TEST_F(CsvTest, SamplesWithNothingToComputeFromAreWithheld) {
  const std::string spinel = ReadFile(std::string(ORMIC_SOURCE_DIR) + "/examples/spinel_peridotite.txt");
  const std::string garnet = ReadFile(std::string(ORMIC_SOURCE_DIR) + "/examples/garnet_peridotite.txt");
  std::string capitals = kGarnetSample;  // sample files spell phases exactly
  for (const auto& [from, to] : {std::pair{" g\n", " Grt\n"}, {" opx\n", " Opx\n"}, {" ol\n", " Ol\n"}}) {
    capitals.replace(capitals.find(from), std::string(from).size(), to);
  }
  std::string noOlivine = kGarnetSample;
  noOlivine.replace(noOlivine.find(" ol\n"), 4, " cpx\n");
  struct Case {
    const char* program;
    std::vector<std::pair<std::string, std::string>> files;  // run in this order
    const char* withheld;  // of every row of the last file's table
    const char* err;
  };
  const Case cases[] = {
      {"vantor", {{"s.txt", spinel}}, "no garnet analysis in this sample or before it",
       "vantor: s.txt: warning: no sample has a garnet (g) line, so none has results: is this "
       "a brenmar file?\n"},
      {"brenmar", {{"g.txt", garnet}}, "no spinel analysis in this sample or before it",
       "brenmar: g.txt: warning: no sample has a spinel (sp) line, so none has results: is "
       "this a vantor file?\n"},
      {"vantor", {{"c.txt", capitals}},
       "no garnet, orthopyroxene or olivine analysis in this sample or before it",
       "vantor: c.txt: warning: no sample has a garnet (g), an orthopyroxene (opx) or an "
       "olivine (ol) line, so none has results: the lines name Grt, Opx and Ol; sample files "
       "spell them g, opx and ol\n"},
      {"vantor", {{"n.txt", noOlivine}}, "no olivine analysis in this sample or before it",
       "vantor: n.txt: warning: no sample has an olivine (ol) line, so none has results\n"},
      // The garnet of an earlier run in the batch is an analysis given.
      {"vantor", {{"g.txt", garnet}, {"s.txt", spinel}}, "",
       "vantor: s.txt: warning: no sample has a garnet (g) line; the garnet stored by an "
       "earlier run was used: is this a brenmar file?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    std::string args = "--batch --csv";
    for (const auto& [name, text] : c.files) {
      WriteFile(dir_ / name, text);
      args += " " + name;
    }
    const ProgramResult r = RunProgram(c.program, args, dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    const std::string last = c.files.back().first;
    const std::string stem = last.substr(0, last.find('.'));
    const std::vector<std::string> records = Records(ReadFile(dir_ / (stem + "_o.csv")));
    ASSERT_GT(records.size(), 1u);
    for (std::size_t i = 1; i < records.size(); ++i) {
      const std::vector<std::string> row = SplitRecord(records[i]);
      EXPECT_EQ(row.back(), c.withheld);
      // Never a value from nothing: every result empty when withheld.
      if (*c.withheld != '\0') {
        for (std::size_t k = 6; k + 2 < row.size(); ++k) EXPECT_EQ(row[k], "") << k;
      } else {
        EXPECT_NE(row[6], "");
      }
    }
  }
}

TEST_F(CsvTest, NoTableWithoutTheOption) {
  WriteFile(dir_ / "xeno.txt", kGarnetSample);
  ASSERT_EQ(RunProgram("vantor", "--batch xeno.txt", dir_).status, 0);
  EXPECT_FALSE(fs::exists(dir_ / "xeno_o.csv"));
}

}  // namespace
