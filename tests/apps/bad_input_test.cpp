// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever arrives as a sample file, a run either writes its report or stops
// with a message naming the file, the line and the cause; it never reports a
// failure as a success.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assemblages/assemblages.h"
#include "apps/run_program.h"
#include "run/run_error.h"
#include "input/sample_reader.h"
#include "state/calc_state.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"

namespace fs = std::filesystem;
using namespace ormic::testing_support;

namespace {

using BadInputTest = ScratchDirTest;

const std::string kHeader = "SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n";

struct Case {
  const char* name;
  std::string text;
  int status;
  std::string err;  // expected standard error, "" for none
};

TEST_F(BadInputTest, FilesThatStopTheRunWithTheirMessage) {
  const std::string big = "1" + std::string(99999, '0');  // 100,000 digits, 1e99999
  const Case cases[] = {
      {"empty.txt", "", 1,
       "vantor: empty.txt:1: unexpected end of file: missing end marker \"*\"\n"},
      {"header.txt", kHeader, 1,
       "vantor: header.txt:1: unexpected end of file: missing end marker \"*\"\n"},
      {"binary.txt", kHeader + "A\n40 1200\n\x01\x02\xff\xfe\x00zz 1\n", 1,
       "vantor: binary.txt:4: invalid number \"\\xff\\xfe\"\n"},
      {"large.txt", kHeader + "A\n1e400 1200\n", 1,
       "vantor: large.txt:3: number out of range \"1e400\"\n"},
      {"digits.txt", kHeader + "A\n40\n" + big + "\n", 1,
       "vantor: digits.txt:4: number out of range \"" + big.substr(0, 64) +
           "\" (100000 characters)\n"},
      {"comma.txt", kHeader + "A\n40, 1200\n", 1, "vantor: comma.txt:3: invalid number \"40,\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir_ / c.name, c.text);
    const ProgramResult r = RunProgram("vantor", std::string("--batch ") + c.name, dir_);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // The report is left as far as it was written: at least the report head.
    const std::string report = ReadFile(dir_ / (std::string(c.name).substr(0, std::string(c.name).find('.')) + "_o.txt"));
    EXPECT_EQ(report.rfind("Output from program Vantor", 0), 0u);
  }
}

TEST_F(BadInputTest, FilesThatAreNotSampleFiles) {
  fs::create_directory(dir_ / "folder.txt");
  const ProgramResult dir = RunProgram("brenmar", "--batch folder.txt", dir_);
  EXPECT_EQ(dir.status, 1);
  EXPECT_EQ(dir.err, "brenmar: folder.txt: Is a directory\n");
  EXPECT_FALSE(fs::exists(dir_ / "folder_o.txt"));

  const ProgramResult missing = RunProgram("brenmar", "--batch nowhere/x.txt", dir_);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "brenmar: nowhere/x.txt: No such file or directory\n");
}

TEST_F(BadInputTest, LongLinesAndLongNumbersThatAreValid) {
  // A 10 MB sample name is a name like any other; a number of 100,000 digits
  // that a double can hold reads as that double.
  const std::string name(10 * 1024 * 1024, 'x');
  const std::string tiny = "0." + std::string(99998, '0') + "1";
  std::string text = ormic::testing_support::kGarnetSample;
  text.replace(text.find("A1\n"), 2, name);
  text.replace(text.find("0 g\n"), 1, tiny);
  WriteFile(dir_ / "long.txt", text);
  const ProgramResult r = RunProgram("vantor", "--batch long.txt", dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = ReadFile(dir_ / "long_o.txt");
  EXPECT_NE(report.find("Sample: " + name + "          for P =  40.0 kbar"), std::string::npos);
  EXPECT_NE(report.find("avfo2"), std::string::npos);
}

TEST_F(BadInputTest, ReportWhoseFolderDoesNotExist) {
  ormic::ReportWriter out;
  try {
    out.Create((dir_ / "no" / "such" / "x_o.txt").string());
    FAIL() << "created a report in a folder that does not exist";
  } catch (const ormic::RunError& e) {
    EXPECT_EQ(e.kind(), ormic::RunError::Kind::CreateReport);
    EXPECT_EQ(e.cause(), "cannot create report: No such file or directory");
  }
}

// A full disk: the run fails with the write error, whether the report is
// written out while the run goes on or only when it is closed.
TEST_F(BadInputTest, ReportThatCannotBeWrittenCompletelyFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::string many = kHeader;
  const std::string sample(ormic::testing_support::kGarnetSample);
  const std::string block = sample.substr(kHeader.size(), sample.rfind("*\n") - kHeader.size());
  for (int i = 0; i < 60; ++i) many += block;  // about 150 kB of report
  many += "*\n";
  for (const std::string& text : {std::string(ormic::testing_support::kGarnetSample), many}) {
    ormic::CalcState st(ormic::kVantorAssemblage);
    ormic::SampleReader in;
    in.OpenText(text);
    ormic::ReportWriter out;
    out.Create("/dev/full");
    try {
      ormic::RunPipeline(st, in, out);
      FAIL() << "a report written to a full disk counted as a success";
    } catch (const ormic::RunError& e) {
      EXPECT_EQ(e.kind(), ormic::RunError::Kind::WriteReport);
      EXPECT_EQ(e.cause(), "cannot write report: No space left on device");
    }
  }
}

// Values outside any sensible range are computed and printed as they come.
TEST_F(BadInputTest, NonsenseValuesArePrintedNotRejected) {
  const std::string text = kHeader +
                           "zeros\n10 1000\n"
                           "0 0 0 0 0 0 0 0 0 0 0 opx\n"
                           "0 0 0 0 0 0 0 0 0 0 0 ol\n"
                           "0 0 0 0 0 0 0 0 0 0 0 cpx\n"
                           "negative\n-10 -500\n"
                           "-41.5 0.3 22.0 2.5 0.8 7.5 0.35 20.5 5.0 0.05 0 g\n"
                           "55.0 0.1 4.0 0.5 0.4 5.6 0.13 -33.0 0.8 0.1 0 opx\n"
                           "40.8 0 0 0 0.001 8.9 0.13 49.5 0.1 0 0 ol\n"
                           "*\n";
  WriteFile(dir_ / "nonsense.txt", text);
  for (const char* args : {"--batch nonsense.txt", "--batch --old-method nonsense.txt"}) {
    SCOPED_TRACE(args);
    const ProgramResult r = RunProgram("vantor", args, dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string report = ReadFile(dir_ / "nonsense_o.txt");
    // All-zero analyses: every cation is 0/0.
    EXPECT_NE(report.find("cations     Nan    Nan    Nan"), std::string::npos);
    EXPECT_NE(report.find("Sample: negative          for P = -10.0 kbar   and T = -500 deg C"),
              std::string::npos);
  }
}

}  // namespace
