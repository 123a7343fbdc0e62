// SPDX-License-Identifier: GPL-3.0-or-later
// The results table that --csv writes beside each report.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <sstream>
#include <string>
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

TEST_F(CsvTest, OneRowPerReportedSampleWithFullPrecision) {
  // Two samples, the second with a name that needs quoting and no olivine, and
  // one suppressed sample (garnet SiO2 below 20) that gets no row.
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

  const std::vector<std::string> records = Records(ReadFile(dir_ / "xeno_o.csv"));
  ASSERT_EQ(records.size(), 3u);
  const std::vector<std::string> header = SplitRecord(records[0]);
  ASSERT_EQ(header.size(), 23u);
  EXPECT_EQ(header[5], "R1_logfO2");
  EXPECT_EQ(header[22], "warnings");

  const std::vector<std::string> a = SplitRecord(records[1]);
  ASSERT_EQ(a.size(), 23u);
  EXPECT_EQ(a[0], "vantor");
  EXPECT_EQ(a[1], "Castrell, Quillan & Pennow 2016");
  EXPECT_EQ(a[2], "A1");
  EXPECT_EQ(a[3], "40");
  EXPECT_EQ(a[4], "1200");
  EXPECT_EQ(a[22], "");
  // The report rounds; the table keeps every digit.
  const std::string report = ReadFile(dir_ / "xeno_o.txt");
  char rounded[16];
  std::snprintf(rounded, sizeof rounded, "%10.2f", Parse(a[5]));
  EXPECT_NE(report.find(std::string("      R1") + rounded), std::string::npos);
  EXPECT_GT(a[5].size(), 8u);

  const std::vector<std::string> b = SplitRecord(records[2]);
  ASSERT_EQ(b.size(), 23u);
  EXPECT_EQ(b[2], "B, \"the second\"");
  EXPECT_EQ(b[22],
            "* warning: garnet Fe3 estimated from temperature; "
            "* warning: no ol line in this sample; the stored ol analysis was used");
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
  ASSERT_EQ(row.size(), 20u);
  EXPECT_EQ(row[1], "Bryndzia & Wood 1990");
  EXPECT_FALSE(row[5].empty());                        // R1
  for (int i = 8; i <= 13; ++i) EXPECT_EQ(row[i], "");  // R2, R3
  EXPECT_FALSE(row[14].empty());                       // FMQ
  for (int i = 15; i <= 18; ++i) EXPECT_EQ(row[i], "");  // no mean
}

TEST_F(CsvTest, NoTableWithoutTheOption) {
  WriteFile(dir_ / "xeno.txt", kGarnetSample);
  ASSERT_EQ(RunProgram("vantor", "--batch xeno.txt", dir_).status, 0);
  EXPECT_FALSE(fs::exists(dir_ / "xeno_o.csv"));
}

}  // namespace
