// SPDX-License-Identifier: GPL-3.0-or-later
// The reading loop over a whole sample file, run through each program's
// pipeline: layouts of the file that read alike, input errors and where the
// report stops.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assemblages/assemblages.h"
#include "run/run_error.h"
#include "input/sample_reader.h"
#include "state/calc_state.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"

namespace ormic {
namespace {

// A garnet peridotite and a spinel peridotite sample, values in oxide order.
const std::string kGarnet = "41.6 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00";
// Like kGarnet, each of these rows holds 11 values in the same oxide order; the sample builders
// below append the phase name to the row.
const std::string kOpx = "57.3 0.06 0.9 0.32 0.35 4.6 0.11 35.1 0.55 0.12 0.00";
const std::string kOl = "40.9 0.01 0.03 0.04 0.00 8.1 0.12 50.4 0.04 0.00 0.00";
// The rows of the spinel peridotite sample read by the Brenmar program.
const std::string kSpinel = "0.10 0.12 52.4 14.8 0.00 11.6 0.12 20.1 0.00 0.00 0.00";
const std::string kSpOpx = "55.1 0.10 4.4 0.5 0.4 5.7 0.13 32.9 0.8 0.1 0.00";
const std::string kSpOl = "40.8 0.00 0.02 0.03 0.00 9.5 0.13 49.2 0.05 0.00 0.00";

// Every line, the last included, is followed by end, so the text always ends in a line end; a test
// that needs none pops the last byte.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

// Five lines: the name, pressure and temperature (the report shows them as 45.0 kbar and 1200 deg
// C), then three phase rows, each with its name after the 11th value.
std::vector<std::string> GarnetSample(const std::string& name = "S1") {
  return {name, "45 1200", kGarnet + " g", kOpx + " opx", kOl + " ol"};
}

std::vector<std::string> SpinelSample(const std::string& name = "P1") {
  return {name, "15 1000", kSpinel + " sp", kSpOpx + " opx", kSpOl + " ol"};
}

std::vector<std::string> File(const std::vector<std::vector<std::string>>& samples,
                              const std::string& header = "SiO2 TiO2 Al2O3 phase") {
  std::vector<std::string> lines = {header};
  for (const auto& s : samples) lines.insert(lines.end(), s.begin(), s.end());
  lines.push_back("*");
  return lines;
}

// What a run leaves behind: the report as far as it was written, the input error if one ended the
// run, and the header fields the reading loop kept.
struct RunResult {
  std::string report;
  std::optional<RunError> error;
  int headerFieldCount = 0;
  std::string lastHeaderField;
};

// Only RunError is caught, so any other exception escapes and fails the test; the report is read
// after the catch so that a failed run still shows what was written before the error.
RunResult RunProgram(const Assemblage* program, const std::string& text, bool oldMethod = false) {
  auto st = std::make_unique<CalcState>(*program);
  st->useOldMethod = oldMethod;
  SampleReader in;
  in.OpenText(text, "xeno.txt");
  ReportWriter out;
  out.CreateInMemory();
  RunResult r;
  try {
    RunPipeline(*st, in, out);
  } catch (const RunError& e) {
    r.error = e;
  }
  r.report = std::string(out.text());
  r.headerFieldCount = st->run.headerFieldCount;
  // The fields are stored from index 1: with 60 fields kept, index 60 holds "h60", as
  // HeaderKeepsItsFirstFieldsOnly expects.
  if (st->run.headerFieldCount > 0) r.lastHeaderField = st->run.headerFields[st->run.headerFieldCount];
  return r;
}

RunResult RunVantor(const std::string& text, bool oldMethod = false) {
  return RunProgram(&kVantorAssemblage, text, oldMethod);
}

// The search resumes one character after each match, so overlapping matches are counted too.
int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) {
    ++n;
  }
  return n;
}

// The report of one ordinary garnet sample, against which the other layouts are compared;
// EXPECT_FALSE records a failure but still returns the report.
std::string Baseline() {
  const RunResult r = RunVantor(Lines(File({GarnetSample()})));
  EXPECT_FALSE(r.error.has_value());
  return r.report;
}

TEST(ReadingLoopTest, OneSampleBlockGivesOneSample) {
  const std::string report = Baseline();
  // "avfo2" is written once per sample whose results were completed, so the error cases below use
  // it to count finished samples.
  EXPECT_EQ(Count(report, "Sample: "), 1);
  EXPECT_NE(report.find("\nSample: S1          for P =  45.0 kbar   and T = 1200 deg C\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(Count(report, "avfo2"), 1);
}

// Layouts of one and the same sample that must give the very same report.
struct SameCase {
  const char* label;
  std::vector<std::string> lines;
};

class SameReportTest : public ::testing::TestWithParam<SameCase> {};

// Each layout below must reproduce Baseline byte for byte, not merely run without an error.
TEST_P(SameReportTest, ReadsLikeTheOrdinaryLayout) {
  const RunResult r = RunVantor(Lines(GetParam().lines));
  ASSERT_FALSE(r.error.has_value()) << DescribeRunError(*r.error);
  EXPECT_EQ(r.report, Baseline());
}

// Cases include: text after the two numbers on the pressure line is dropped; a blank line inside a
// phase row is skipped; commas around a phase name or in the header are ignored; 1e-400 reads as
// 0, matching kOl's 0.00 there; 4.5e1 and 1.2E3 read as 45 and 1200; a 304-character token is
// still 41.6.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SameReportTest,
    ::testing::Values(
        SameCase{"PressureAndTemperatureOnTwoLines",
                 File({{"S1", "45", "1200", kGarnet + " g", kOpx + " opx", kOl + " ol"}})},
        SameCase{"TextAfterTemperatureIsIgnored",
                 File({{"S1", "  45\t1200 deg C, from core 3", kGarnet + " g", kOpx + " opx",
                        kOl + " ol"}})},
        SameCase{"ValuesSplitOverLines",
                 File({{"S1", "45 1200", "41.6 0.12 22.3 1.9", "", "0.55 6.9 0.33 20.4",
                        "5.3 0.04 0.00 g", kOpx + " opx", kOl + " ol"}})},
        SameCase{"CommasAroundPhaseName",
                 File({{"S1", "45 1200", kGarnet + " ,g,", kOpx + "\t, opx ,", kOl + " ,ol"}})},
        SameCase{"CommasInHeader",
                 File({GarnetSample()}, "SiO2,TiO2, Al2O3,,\tphase,")},
        SameCase{"EmptyHeader", File({GarnetSample()}, "")},
        SameCase{"TabsBetweenValues",
                 File({{"S1", "45\t1200",
                        "41.6\t0.12\t22.3\t1.9\t0.55\t6.9\t0.33\t20.4\t5.3\t0.04\t0.00\tg",
                        kOpx + " opx", kOl + " ol"}})},
        SameCase{"TextAfterEndMarkerIsNeverRead",
                 [] {
                   // The lines after "*" would be input errors if read, so an unchanged report
                   // shows that reading stops at the end marker.
                   auto f = File({GarnetSample()});
                   f.push_back("S2, not read");
                   f.push_back("12,5 x");
                   return f;
                 }()},
        SameCase{"UnderflowReadsAsZero",
                 File({{"S1", "45 1200", kGarnet + " g", kOpx + " opx",
                        "40.9 0.01 0.03 0.04 1e-400 8.1 0.12 50.4 0.04 0.00 0.00 ol"}})},
        SameCase{"TokenLongerThan255Characters",
                 File({{"S1", "45 1200", "41.6" + std::string(300, '0') +
                        " 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00 g",
                        kOpx + " opx", kOl + " ol"}})},
        SameCase{"ExponentNotation",
                 File({{"S1", "4.5e1 1.2E3", kGarnet + " g", kOpx + " opx", kOl + " ol"}})}),
    [](const auto& info) { return info.param.label; });

// The same two-sample file with LF, CRLF and bare CR line ends must give one report, and that
// report contains no CR, so the line ends are not carried into the output.
TEST(ReadingLoopTest, CrAndCrLfLineEndsGiveTheSameReport) {
  const std::vector<std::string> lines = File({GarnetSample(), GarnetSample("S2")});
  const RunResult lf = RunVantor(Lines(lines, "\n"));
  const RunResult crlf = RunVantor(Lines(lines, "\r\n"));
  const RunResult cr = RunVantor(Lines(lines, "\r"));
  ASSERT_FALSE(lf.error || crlf.error || cr.error);
  EXPECT_EQ(Count(lf.report, "Sample: "), 2);
  EXPECT_EQ(crlf.report, lf.report);
  EXPECT_EQ(cr.report, lf.report);
  EXPECT_EQ(lf.report.find('\r'), std::string::npos);
}

// The same check through the Brenmar program with two spinel samples.
TEST(ReadingLoopTest, CrAndCrLfLineEndsGiveTheSameSpinelReport) {
  const std::vector<std::string> lines = File({SpinelSample(), SpinelSample("P2")});
  const RunResult lf = RunProgram(&kBrenmarAssemblage, Lines(lines, "\n"));
  const RunResult crlf = RunProgram(&kBrenmarAssemblage, Lines(lines, "\r\n"));
  const RunResult cr = RunProgram(&kBrenmarAssemblage, Lines(lines, "\r"));
  ASSERT_FALSE(lf.error || crlf.error || cr.error);
  EXPECT_EQ(Count(lf.report, "Sample: "), 2);
  EXPECT_EQ(crlf.report, lf.report);
  EXPECT_EQ(cr.report, lf.report);
}

TEST(ReadingLoopTest, EndMarkerWithoutFinalLineEnd) {
  std::string text = Lines(File({GarnetSample()}));
  // Removes the final "\n" that Lines appends after "*".
  text.pop_back();  // "*" is the last byte
  const RunResult r = RunVantor(text);
  ASSERT_FALSE(r.error.has_value()) << DescribeRunError(*r.error);
  EXPECT_EQ(r.report, Baseline());
}

// With no sample the report is just its two head lines and a blank line.
TEST(ReadingLoopTest, NoSampleGivesTheReportHeadOnly) {
  const RunResult r = RunVantor("SiO2 TiO2\n*\n");
  ASSERT_FALSE(r.error.has_value());
  EXPECT_EQ(r.report,
            "Output from program Vantor (Quillan, modified Jan 2016)\n"
            "Using method and data of Castrell, Quillan & Pennow 2016\n\n");
}

// Names are kept verbatim, leading blanks, tabs, commas and trailing blanks included; " *" is not
// the end marker because it does not start with "*".
TEST(ReadingLoopTest, SampleNameIsTakenUnchanged) {
  const RunResult r = RunVantor(
      Lines(File({GarnetSample(" *"), GarnetSample("\tKV-7, rim  ")})));
  ASSERT_FALSE(r.error.has_value()) << DescribeRunError(*r.error);
  EXPECT_EQ(Count(r.report, "Sample: "), 2);
  EXPECT_NE(r.report.find("\nSample:  *          for P =  45.0 kbar"), std::string::npos);
  // The name is followed by exactly 10 spaces whatever its length: "S1", " *" and the 12-character
  // name here all get the same gap.
  EXPECT_NE(r.report.find("\nSample: \tKV-7, rim  " + std::string(10, ' ') + "for P =  45.0 kbar"),
            std::string::npos);
}

// Only a line of exactly "*" ends the file: "* " is taken as a sample name, so the file then runs
// out with the first sample already reported in full.
TEST(ReadingLoopTest, StarWithBlankIsASampleNameNotTheEndMarker) {
  std::vector<std::string> lines = File({GarnetSample()});
  lines.back() = "* ";
  const RunResult r = RunVantor(Lines(lines));
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->kind(), RunError::Kind::MissingEndMarker);
  EXPECT_EQ(r.report, Baseline());
}

// Input errors: the kind, the line named and the report as far as written.
struct ErrorCase {
  const char* label;
  std::vector<std::string> lines;
  RunError::Kind kind;
  int line;
  std::string message;    // DescribeRunError, or a part of it
  int completeSamples;    // samples whose results were written
};

class InputErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(InputErrorTest, StopsTheRunAtTheLineThatCannotBeRead) {
  const ErrorCase& c = GetParam();
  const RunResult r = RunVantor(Lines(c.lines));
  ASSERT_TRUE(r.error.has_value()) << r.report;
  EXPECT_EQ(r.error->kind(), c.kind);
  EXPECT_TRUE(r.error->IsInputError());
  EXPECT_EQ(r.error->line(), c.line);
  EXPECT_NE(DescribeRunError(*r.error).find(c.message), std::string::npos)
      << DescribeRunError(*r.error);
  // Samples finished before the bad line stay in the report.
  EXPECT_EQ(Count(r.report, "avfo2"), c.completeSamples) << r.report;
  // The head is always there.
  EXPECT_EQ(r.report.rfind("Output from program Vantor", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, InputErrorTest,
    ::testing::Values(
        ErrorCase{"PhaseNameOnItsOwnLine",
                  File({{"S1", "45 1200", kGarnet, "g", kOpx + " opx", kOl + " ol"}}),
                  RunError::Kind::InvalidNumber, 5, "xeno.txt:5: invalid number \"g\"", 0},
        ErrorCase{"BlankLineBetweenSamples",
                  [] {
                    auto f = File({GarnetSample(), GarnetSample("S2")});
                    f.insert(f.begin() + 6, "");
                    return f;
                  }(),
                  RunError::Kind::InvalidNumber, 8, "xeno.txt:8: invalid number \"S2\"", 1},
        ErrorCase{"CommaSeparatedValues",
                  File({{"S1", "45 1200",
                         "41.6,0.12,22.3,1.9,0.55,6.9,0.33,20.4,5.3,0.04,0.00,g",
                         kOpx + " opx", kOl + " ol"}}),
                  RunError::Kind::InvalidNumber, 4, "xeno.txt:4: invalid number \"41.6,0.12,", 0},
        ErrorCase{"CommaAfterValue",
                  File({{"S1", "45 1200", kGarnet + " g", "57.3, 0.06 0.9 0.32 0.35 4.6 0.11 "
                         "35.1 0.55 0.12 0.00 opx", kOl + " ol"}}),
                  RunError::Kind::InvalidNumber, 5, "xeno.txt:5: invalid number \"57.3,\"", 0},
        ErrorCase{"DecimalComma",
                  File({GarnetSample(), {"S2", "45 12,5", kGarnet + " g", kOpx + " opx",
                                         kOl + " ol"}}),
                  RunError::Kind::InvalidNumber, 8, "xeno.txt:8: invalid number \"12,5\"", 1},
        ErrorCase{"Infinity",
                  File({{"S1", "45 inf", kGarnet + " g", kOpx + " opx", kOl + " ol"}}),
                  RunError::Kind::InvalidNumber, 3, "invalid number \"inf\"", 0},
        ErrorCase{"NotANumber",
                  File({{"S1", "45 1200", kGarnet + " g", kOpx + " opx",
                         "40.9 0.01 0.03 0.04 0.00 nan 0.12 50.4 0.04 0.00 0.00 ol"}}),
                  RunError::Kind::InvalidNumber, 6, "invalid number \"nan\"", 0},
        ErrorCase{"Hexadecimal",
                  File({{"S1", "0x2D 1200", kGarnet + " g", kOpx + " opx", kOl + " ol"}}),
                  RunError::Kind::InvalidNumber, 3, "invalid number \"0x2D\"", 0},
        ErrorCase{"BeyondTheLargestDouble",
                  File({{"S1", "45 1200", kGarnet + " g",
                         "57.3 0.06 0.9 0.32 0.35 1e400 0.11 35.1 0.55 0.12 0.00 opx",
                         kOl + " ol"}}),
                  RunError::Kind::NumberOutOfRange, 5, "xeno.txt:5:", 0},
        ErrorCase{"LongTokenThatIsNoNumber",
                  File({{"S1", "45 1200", std::string(300, '4') + "x" +
                         " 0.12 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 0.00 g",
                         kOpx + " opx", kOl + " ol"}}),
                  RunError::Kind::InvalidNumber, 4, "xeno.txt:4: invalid number \"4444", 0},
        ErrorCase{"MissingEndMarker",
                  [] {
                    auto f = File({GarnetSample(), GarnetSample("S2")});
                    f.pop_back();
                    return f;
                  }(),
                  RunError::Kind::MissingEndMarker, 11, "xeno.txt:11:", 2},
        ErrorCase{"EndsInsideASample",
                  [] {
                    auto f = File({GarnetSample(), GarnetSample("S2")});
                    f.resize(9);  // the garnet line of S2 is the last
                    return f;
                  }(),
                  RunError::Kind::MissingEndMarker, 9, "xeno.txt:9:", 1}),
    [](const auto& info) { return info.param.label; });

TEST(ReadingLoopTest, EmptyFileIsTheMissingEndMarker) {
  const RunResult r = RunVantor("");
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->kind(), RunError::Kind::MissingEndMarker);
  EXPECT_EQ(r.error->line(), 1);
}

TEST(ReadingLoopTest, MissingEndMarkerLeavesTheReportOfTheSamplesRead) {
  auto lines = File({GarnetSample()});
  lines.pop_back();
  const RunResult r = RunVantor(Lines(lines));
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->kind(), RunError::Kind::MissingEndMarker);
  EXPECT_EQ(r.error->line(), 6);
  EXPECT_EQ(r.report, Baseline());
}

// The report equals Baseline exactly, so the first sample's results are written in full before the
// blank line stops the run.
TEST(ReadingLoopTest, BlankLineBeforeSecondSampleLeavesTheFirstReportedInFull) {
  auto lines = File({GarnetSample(), GarnetSample("S2")});
  lines.insert(lines.begin() + 6, "");
  const RunResult r = RunVantor(Lines(lines));
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.report, Baseline());
}

TEST(ReadingLoopTest, NegativeZeroIsReadAndPrintedWithItsSign) {
  const RunResult r = RunVantor(Lines(File(
      {{"S1", "45 1200", "41.6 -0 22.3 1.9 0.55 6.9 0.33 20.4 5.3 0.04 -0.0 g",
        kOpx + " opx", kOl + " ol"}})));
  ASSERT_FALSE(r.error.has_value()) << DescribeRunError(*r.error);
  // The total 99.32 is the plain sum 41.6 + 0 + 22.3 + 1.9 + 0.55 + 6.9 + 0.33 + 20.4 + 5.3 + 0.04
  // + 0, with each -0 printed as -0.00.
  EXPECT_NE(r.report.find("\nwt %      41.60  -0.00  22.30   1.90   0.55   6.90   0.33  20.40"
                          "   5.30   0.04  -0.00  99.32\n"),
            std::string::npos)
      << r.report;
}

// A garnet Fe2O3 of -0 is exactly 0: it is estimated from the temperature as
// a 0 is, and the report is the same.
TEST(ReadingLoopTest, NegativeZeroGarnetFe2O3CountsAsZero) {
  // Only the fifth value differs from kGarnet, with 0.55 becoming 0 here and -0 in the next row.
  const std::string zero = "41.6 0.12 22.3 1.9 0 6.9 0.33 20.4 5.3 0.04 0.00 g";
  const std::string minusZero = "41.6 0.12 22.3 1.9 -0 6.9 0.33 20.4 5.3 0.04 0.00 g";
  const RunResult a = RunVantor(Lines(File({{"S1", "45 1200", zero, kOpx + " opx", kOl + " ol"}})));
  const RunResult b =
      RunVantor(Lines(File({{"S1", "45 1200", minusZero, kOpx + " opx", kOl + " ol"}})));
  ASSERT_FALSE(a.error || b.error);
  EXPECT_NE(a.report.find("* warning: garnet Fe3 estimated from temperature\n"),
            std::string::npos);
  EXPECT_EQ(b.report, a.report);
}

TEST(ReadingLoopTest, HeaderKeepsItsFirstFieldsOnly) {
  std::string header;
  // Seventy fields, each third one followed by ",\t" and the others by a blank, for example "h1 h2
  // h3,\th4 ", so both separators are tested while the header is cut.
  for (int i = 1; i <= 70; ++i) header += "h" + std::to_string(i) + (i % 3 ? " " : ",\t");
  const RunResult v = RunVantor(Lines(File({GarnetSample()}, header)));
  ASSERT_FALSE(v.error.has_value());
  // The Vantor program keeps 60 header fields and the Brenmar program 50; fields beyond these are
  // dropped without an error, and the report is unchanged.
  EXPECT_EQ(v.headerFieldCount, 60);
  EXPECT_EQ(v.lastHeaderField, "h60");
  EXPECT_EQ(v.report, Baseline());
  const RunResult b = RunProgram(&kBrenmarAssemblage, Lines(File({SpinelSample()}, header)));
  ASSERT_FALSE(b.error.has_value());
  EXPECT_EQ(b.headerFieldCount, 50);
  EXPECT_EQ(b.lastHeaderField, "h50");
}

TEST(ReadingLoopTest, SpinelProgramReportsInputErrorsAlike) {
  const RunResult r = RunProgram(&kBrenmarAssemblage,
                          Lines(File({{"P1", "15 1000", kSpinel + " sp", kSpOpx,
                                       "opx", kSpOl + " ol"}})));
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->kind(), RunError::Kind::InvalidNumber);
  EXPECT_EQ(DescribeRunError(*r.error), "xeno.txt:6: invalid number \"opx\"");
}

}  // namespace
}  // namespace ormic
