// SPDX-License-Identifier: GPL-3.0-or-later
// The programs as a user runs them from a shell: reports of the bundled
// examples against their golden copies, exit statuses, messages, and the
// calculation state that carries over from file to file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apps/run_program.h"

namespace fs = std::filesystem;
using namespace ormic::testing_support;

namespace {

using BatchTest = ScratchDirTest;
using Result = ProgramResult;

// A sample without olivine: it must use the olivine stored by an earlier run.
const char* const kNoOlivineSample =
    "header\n"
    "B1\n"
    "35 1100\n"
    "41.8 0.1 21.5 3.0 0.7 7.0 0.35 20.9 5.0 0.04 0 g\n"
    "57.4 0.05 0.9 0.3 0.3 4.6 0.1 35.2 0.6 0.12 0 opx\n"
    "54.5 0.2 3.5 1.0 0 2.5 0.1 17.5 19.5 1.2 0 cpx\n"
    "*\n";

// One row of the golden test. The options string is placed between "--batch" and the file name, so
// a non-empty one ends with a space, and the golden file is looked up in tests/golden of the
// source tree.
struct GoldenCase {
  const char* program;
  const char* example;
  const char* options;
  const char* golden;
};

// Each bundled example is copied into the scratch directory and run there. The report must match
// its golden copy byte for byte. The .csv and .xlsx rows share the golden file of the text --pt
// row, so a table must yield exactly the report its text sample gives.
TEST_F(BatchTest, ExamplesGiveTheirGoldenReports) {
  const GoldenCase cases[] = {
      {"vantor", "garnet_peridotite.txt", "", "garnet_peridotite_2016.txt"},
      {"vantor", "garnet_peridotite.txt", "--old-method ", "garnet_peridotite_1995.txt"},
      {"brenmar", "spinel_peridotite.txt", "", "spinel_peridotite_2016.txt"},
      {"brenmar", "spinel_peridotite.txt", "--old-method ", "spinel_peridotite_1990.txt"},
      // P and T from the analyses, with the default pairings.
      {"vantor", "garnet_peridotite.txt", "--pt ", "garnet_peridotite_2016_pt.txt"},
      {"brenmar", "spinel_peridotite.txt", "--pt ", "spinel_peridotite_2016_pt.txt"},
      // A table gives the P and T its sample file gives.
      {"vantor", "garnet_peridotite.csv", "--pt ", "garnet_peridotite_2016_pt.txt"},
      {"brenmar", "spinel_peridotite.xlsx", "--pt ", "spinel_peridotite_2016_pt.txt"},
  };
  // The examples and golden copies are read from the source tree named by ORMIC_SOURCE_DIR, not
  // from the scratch directory.
  const fs::path source(ORMIC_SOURCE_DIR);
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.golden);
    // Several rows use the same example in one scratch directory, and copy_file with default
    // options fails when the target exists. Overwriting avoids that.
    fs::copy_file(source / "examples" / c.example, dir_ / c.example,
                  fs::copy_options::overwrite_existing);
    // For example, "--batch --old-method garnet_peridotite.txt", or "--batch
    // garnet_peridotite.txt" when the options are empty.
    const std::string args = std::string("--batch ") + c.options + c.example;
    const Result r = RunProgram(c.program, args, dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    // The report name is the input name up to its first dot plus "_o.txt":
    // "spinel_peridotite.xlsx" gives "spinel_peridotite_o.txt". Text and table inputs therefore
    // write the same report name.
    const std::string report = std::string(c.example).substr(0, std::string(c.example).find('.')) +
                               "_o.txt";
    // Standard output lists each report written, one name per line.
    EXPECT_EQ(r.out, report + "\n");
    EXPECT_EQ(ReadFile(dir_ / report), ReadFile(source / "tests" / "golden" / c.golden));
  }
}

// Naming the same file twice in one batch must leave a_o.txt equal to a single run. The second
// write replaces the report rather than appending to it. The state stored by the first copy does
// not change the result for a file that carries all its own analyses.
TEST_F(BatchTest, SameInputGivesIdenticalReports) {
  WriteFile(dir_ / "a.txt", kGarnetSample);
  ASSERT_EQ(RunProgram("vantor", "--batch a.txt", dir_).status, 0);
  const std::string first = ReadFile(dir_ / "a_o.txt");
  ASSERT_EQ(RunProgram("vantor", "--batch a.txt a.txt", dir_).status, 0);
  EXPECT_EQ(ReadFile(dir_ / "a_o.txt"), first);
}

// Two separate files in one invocation must behave like two samples in one file. The olivine
// stored from a reaches b in both cases.
TEST_F(BatchTest, StateCarriesOverFromFileToFile) {
  WriteFile(dir_ / "a.txt", kGarnetSample);
  WriteFile(dir_ / "b.txt", kNoOlivineSample);
  // b alone: no olivine was ever stored, so the olivine analysis is all zeros.
  ASSERT_EQ(RunProgram("vantor", "--batch b.txt", dir_).status, 0);
  // The baseline for b: the report made without any stored olivine.
  const std::string alone = ReadFile(dir_ / "b_o.txt");
  // The same b, now run after a in one batch, so a's olivine analysis is available to b.
  ASSERT_EQ(RunProgram("vantor", "--batch a.txt b.txt", dir_).status, 0);
  const std::string after = ReadFile(dir_ / "b_o.txt");
  EXPECT_NE(alone, after);
  // The report must say that stored olivine was used, not only give different numbers.
  EXPECT_NE(after.find("* warning: no ol line in this sample; the stored ol analysis was used"),
            std::string::npos);

  // The same as one file holding both samples.
  std::string both = kGarnetSample;
  // Cutting a's end marker lets b's samples follow in the same file, which ends with b's own "*".
  both.erase(both.rfind("*\n"));
  const std::string b = kNoOlivineSample;
  // Skips b's first line, "header\n", so that only one header line remains at the top.
  both += b.substr(b.find('\n') + 1);
  WriteFile(dir_ / "ab.txt", both);
  ASSERT_EQ(RunProgram("vantor", "--batch ab.txt", dir_).status, 0);
  const std::string combined = ReadFile(dir_ / "ab_o.txt");
  // Only the B1 section is compared. Everything from "Sample: B1" to the end must be the same
  // whether B1 comes from its own file or follows A1 in one file.
  const std::string tail = after.substr(after.find("Sample: B1"));
  EXPECT_EQ(combined.substr(combined.find("Sample: B1")), tail);
}

// A missing file, a bad file and a good file, in that order. The first two fail, yet the batch
// still reaches the third.
TEST_F(BatchTest, FailedRunIsReportedAndTheBatchGoesOn) {
  WriteFile(dir_ / "good.txt", kGarnetSample);
  std::string bad = kGarnetSample;
  // Four characters, "0.35", become "0,35". A comma inside a number is a read error that names the
  // line and the offending text.
  bad.replace(bad.find("0.35 20.5"), 4, "0,35");
  WriteFile(dir_ / "bad.txt", bad);

  const Result r = RunProgram("vantor", "--batch missing.txt bad.txt good.txt", dir_);
  // Any failed file makes the exit status 1. Only reports that were completed are listed on
  // standard output.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "good_o.txt\n");
  EXPECT_EQ(r.err,
            "vantor: missing.txt: No such file or directory\n"
            "vantor: bad.txt:4: invalid number \"0,35\"\n");
  // Nothing is created for an input that cannot be opened; a failed run
  // leaves its report as far as it was written.
  EXPECT_FALSE(fs::exists(dir_ / "missing_o.txt"));
  // The partial report has the head and the sample line, but no "oxides" section, because the run
  // stopped inside sample A1.
  const std::string partial = ReadFile(dir_ / "bad_o.txt");
  EXPECT_EQ(partial.rfind("Output from program Vantor", 0), 0u);
  EXPECT_NE(partial.find("Sample: A1"), std::string::npos);
  EXPECT_EQ(partial.find("oxides"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "good_o.txt"));
}

TEST_F(BatchTest, MissingEndMarkerNamesTheLastLine) {
  std::string text = kGarnetSample;
  text.erase(text.rfind("*\n"));
  WriteFile(dir_ / "cut.txt", text);
  const Result r = RunProgram("brenmar", "--batch cut.txt", dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "brenmar: cut.txt:6: unexpected end of file: missing end marker \"*\"\n");
}

// A directory at the report's path makes creation fail. The message names the report file, not the
// sample file.
TEST_F(BatchTest, ReportThatCannotBeCreated) {
  WriteFile(dir_ / "a.txt", kGarnetSample);
  fs::create_directory(dir_ / "a_o.txt");  // a directory in the report's place
  const Result r = RunProgram("vantor", "--batch a.txt", dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vantor: a_o.txt: cannot create report: Is a directory\n");
}

// Usage errors exit with 2, unlike run failures, which exit with 1. Only a prefix of standard
// error is checked. The Monte-Carlo "2.5" row gives only the start of its message, with no
// newline.
TEST_F(BatchTest, UsageErrors) {
  struct Case {
    const char* args;
    int status;
    const char* errStart;
    // The default lets most rows leave out the program; the brenmar rows name it.
    const char* program = "vantor";
  };
  const Case cases[] = {
      {"--batch", 2, "vantor: --batch needs at least one sample file\n"},
      {"--batch --pt BA91 a.txt", 2,
       "vantor: --pt: BA91 is a thermometer of the spinel assemblage (sp + opx + ol); the garnet "
       "assemblage (gt + opx + ol) offers NG09, HA84, BKCa, BKCa+NG10, OW79\n"},
      {"--batch --pt=NG09:XX a.txt", 2,
       "vantor: --pt: unknown barometer \"XX\"; the barometers are NG85, NG85-T98, BKN\n"},
      {"--batch --pt NG09:NG85 --pressure 15 a.txt", 2,
       "vantor: --pressure is for spinel peridotite: vantor takes P from the analyses too\n"},
      {"--batch --pt --pressure abc a.txt", 2,
       "brenmar: --pressure needs a pressure in kbar above 0, not 'abc'\n", "brenmar"},
      {"--batch --pressure 15 a.txt", 2, "brenmar: --pressure goes with --pt\n", "brenmar"},
      {"--batch --pt NG09 a.txt", 2,
       "brenmar: --pt: NG09 is a thermometer of the garnet assemblage (gt + opx + ol); the spinel "
       "assemblage (sp + opx + ol) offers BA91, OW87, LI95, BKCa, BKCa+NG10\n", "brenmar"},
      {"--batch --frobnicate a.txt", 2, "vantor: unknown option '--frobnicate'\n"},
      {"a.txt", 2, "vantor: sample files are run with --batch\n"},
      {"--batch --plot chart.jpg a.txt", 2,
       "vantor: --plot needs a file name ending in .png or .svg, not 'chart.jpg'\n"},
      {"--batch --plot=.png a.txt", 2,
       "vantor: --plot needs a file name ending in .png or .svg, not '.png'\n"},
      {"--batch a.txt --plot", 2, "vantor: --plot needs a file name\n"},
      {"--batch --sigma-t -5 a.txt", 2,
       "vantor: --sigma-t: a standard deviation must be a number of 0 or more, not '-5'\n"},
      {"--batch --sigma-p=abc a.txt", 2,
       "vantor: --sigma-p: a standard deviation must be a number of 0 or more, not 'abc'\n"},
      {"--batch --sigma-t nan a.txt", 2,
       "vantor: --sigma-t: a standard deviation must be a number of 0 or more, not 'nan'\n"},
      {"--batch --monte-carlo 0 a.txt", 2,
       "vantor: --monte-carlo: the number of Monte-Carlo draws must be a whole number from 1 to "
       "100000, not '0'\n"},
      {"--batch --monte-carlo 100001 a.txt", 2,
       "vantor: --monte-carlo: the number of Monte-Carlo draws must be a whole number from 1 to "
       "100000, not '100001'\n"},
      {"--batch --monte-carlo 2.5 a.txt", 2,
       "vantor: --monte-carlo: the number of Monte-Carlo draws must be a whole number"},
      {"--batch --monte-carlo 10 --seed -1 a.txt", 2,
       "vantor: --seed: the seed must be a whole number from 0 to 18446744073709551615, not '-1'\n"},
      {"--batch --seed 3 a.txt", 2, "vantor: --seed goes with --monte-carlo\n"},
      {"--batch --monte-carlo 10 --threads 0 a.txt", 2,
       "vantor: --threads: the number of threads must be a whole number from 1 to 1024, not '0'\n"},
      {"--batch a.txt --sigma-t", 2, "vantor: --sigma-t needs a value\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunProgram(c.program, c.args, dir_);
    EXPECT_EQ(r.status, c.status);
    // rfind with position 0 can only match at index 0, so this checks that the error output starts
    // with errStart.
    EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
  }
  // "--pt list" needs no --batch and no files. It exits with 0 and prints the pairings, with the
  // default one marked.
  const Result list = RunProgram("brenmar", "--pt list", dir_);
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("  BA91 (default)\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("Ballhaus, C., Berry, R.F. & Green, D.H. (1991)"), std::string::npos)
      << list.out;
  const Result help = RunProgram("brenmar", "--help", dir_);
  EXPECT_EQ(help.status, 0);
  // The usage text is matched with its exact line breaks and indentation, so any rewrapping of the
  // help output fails this check.
  EXPECT_NE(help.out.find("brenmar --batch [--old-method] [--csv] [--plot PLOT] [--sheet NAME]\n"
                          "                 [--pt [PAIRING]] [--pressure KBAR] [--sigma-pt] [--sigma-t K]\n"
                          "                 [--sigma-p KBAR] [--monte-carlo N [--seed S] [--threads N]] FILE..."),
            std::string::npos);
  EXPECT_NE(help.out.find("BA91 (default)"), std::string::npos);
  const Result version = RunProgram("vantor", "--version", dir_);
  EXPECT_EQ(version.status, 0);
  // Only the leading program name is fixed; the rest of the version line is free.
  EXPECT_EQ(version.out.rfind("vantor ", 0), 0u);
}

TEST_F(BatchTest, InputFileIsNeverWritten) {
  // A report name that is a link to the sample file itself.
  WriteFile(dir_ / "x.txt", kGarnetSample);
  fs::create_symlink(dir_ / "x.txt", dir_ / "x_o.txt");
  const Result r = RunProgram("vantor", "--batch x.txt", dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFile(dir_ / "x.txt"), kGarnetSample);
}

}  // namespace
