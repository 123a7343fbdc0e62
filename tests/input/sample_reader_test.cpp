// SPDX-License-Identifier: GPL-3.0-or-later
// Whole lines, numbers and line numbers of the sample reader.
#include "input/sample_reader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "run/run_error.h"
#include "support/comma_locale.h"

namespace ormic {
namespace {

// Calls ReadLine exactly n times without checking for the end of the text, so the cases can count
// on reads past the end returning empty lines.
std::vector<std::string> ReadAllLines(SampleReader& r, int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) {
    std::string s;
    r.ReadLine(s);
    lines.push_back(s);
  }
  return lines;
}

struct LineEndCase {
  const char* label;
  std::string text;
};

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

// Every line-end convention gives the same lines, and at the end of the text
// a read yields an empty line.
TEST_P(LineEndTest, SameLinesWhateverTheLineEnd) {
  SampleReader r;
  r.OpenText(GetParam().text);
  EXPECT_EQ(r.line(), 1);
  // The text holds four lines. The blanks at both ends of the second line are kept. The last two
  // entries come from reads past the end. The NoFinalLineEnd case gives the same six, so a missing
  // final line end changes nothing.
  const std::vector<std::string> want = {"SiO2 TiO2", " name with blanks ", "", "last", "",
                                         ""};
  EXPECT_EQ(ReadAllLines(r, 6), want);
}

// The lambda turns each case's label into the test-name suffix, for example
// Conventions/LineEndTest.SameLinesWhateverTheLineEnd/CrLf.
INSTANTIATE_TEST_SUITE_P(
    Conventions, LineEndTest,
    ::testing::Values(
        LineEndCase{"Lf", "SiO2 TiO2\n name with blanks \n\nlast\n"},
        LineEndCase{"CrLf", "SiO2 TiO2\r\n name with blanks \r\n\r\nlast\r\n"},
        LineEndCase{"Cr", "SiO2 TiO2\r name with blanks \r\rlast\r"},
        LineEndCase{"NoFinalLineEnd", "SiO2 TiO2\n name with blanks \n\nlast"},
        LineEndCase{"Mixed", "SiO2 TiO2\r\n name with blanks \r\rlast\n"}),
    [](const auto& info) { return info.param.label; });

TEST(SampleReaderTest, CrFollowedByCrLfIsTwoLineEnds) {
  SampleReader r;
  r.OpenText("a\r\r\nb\n\rc");
  const std::vector<std::string> want = {"a", "", "b", "", "c"};
  EXPECT_EQ(ReadAllLines(r, 5), want);
  EXPECT_EQ(r.line(), 5);
}

TEST(SampleReaderTest, LineCountsEveryLineEnd) {
  SampleReader r;
  r.OpenText("h\r\n1.5 2\r\n\r\n 3\rx\n");
  std::string s;
  r.ReadLine(s);
  EXPECT_EQ(r.line(), 2);
  EXPECT_EQ(r.ReadNumber(), 1.5);
  EXPECT_EQ(r.line(), 2);
  EXPECT_EQ(r.ReadNumber(), 2);
  r.SkipLine();
  EXPECT_EQ(r.line(), 3);
  EXPECT_EQ(r.ReadNumber(), 3);  // over an empty line
  EXPECT_EQ(r.line(), 4);
  r.ReadLine(s);  // the rest of the line of the 3: empty
  EXPECT_EQ(s, "");
  EXPECT_EQ(r.line(), 5);
  r.ReadLine(s);
  EXPECT_EQ(s, "x");
}

TEST(SampleReaderTest, NumbersRunOverLinesAndRestOfLineIsKept) {
  SampleReader r;
  // ReadNumber treats tabs, blanks, empty lines and CRLF all as white space between numbers. It
  // stops right after the token "4", so the blank before the comma stays in the rest of the line.
  r.OpenText("  1\t2\n\n3 \r\n 4 ,ol, \nnext");
  EXPECT_EQ(r.ReadNumber(), 1);
  EXPECT_EQ(r.ReadNumber(), 2);
  EXPECT_EQ(r.ReadNumber(), 3);
  EXPECT_EQ(r.ReadNumber(), 4);
  std::string rest;
  r.ReadLine(rest);
  EXPECT_EQ(rest, " ,ol, ");
  r.ReadLine(rest);
  EXPECT_EQ(rest, "next");
}

TEST(SampleReaderTest, SkipLineConsumesTheRestAndItsLineEnd) {
  SampleReader r;
  // SkipLine discards "extra text, 12,5" without parsing it. The token 12,5, which ReadNumber
  // would reject, therefore raises no error.
  r.OpenText("15 1000 extra text, 12,5\r\nname");
  EXPECT_EQ(r.ReadNumber(), 15);
  EXPECT_EQ(r.ReadNumber(), 1000);
  r.SkipLine();
  std::string s;
  r.ReadLine(s);
  EXPECT_EQ(s, "name");
}

TEST(SampleReaderTest, ControlBytesAreWhiteSpaceAndHighBytesAreNot) {
  SampleReader r;
  // The explicit length 13 keeps the embedded NUL, which a C string would end at. The literal is
  // split after "\x01" so the hex escape cannot absorb the following 7. SOH, VT, FF and NUL all
  // act as separators.
  r.OpenText(std::string("\x01" "7\v8\f9\0" "10 \xc2\xa0" "5", 13));
  EXPECT_EQ(r.ReadNumber(), 7);
  EXPECT_EQ(r.ReadNumber(), 8);
  EXPECT_EQ(r.ReadNumber(), 9);
  EXPECT_EQ(r.ReadNumber(), 10);
  // A no-break space (bytes above 127) belongs to the token.
  EXPECT_THROW(r.ReadNumber(), RunError);
}

// ---------------------------------------------------------------------------
// Number grammar: [+-]?(D+(\.D*)?|\.D+)([eE][+-]?D+)?, correctly rounded.

struct NumberCase {
  const char* label;
  std::string token;
  // The expected double. Its sign is checked separately as well, so negative zero cases are told
  // apart from positive zero.
  double value;
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ReadsTheNearestDouble) {
  const NumberCase& c = GetParam();
  SampleReader r;
  // The token is surrounded by a blank and a line end, so it ends at a separator as it would
  // inside a real file.
  r.OpenText(" " + c.token + " \n");
  const double got = r.ReadNumber();
  EXPECT_EQ(got, c.value) << c.token;
  // EXPECT_EQ treats -0.0 and 0.0 as equal, so only this signbit check catches a lost minus sign
  // on zero or on an underflow.
  EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << c.token;
}

// Underflow gives a signed zero, not an error. Overflow is an error, tested with the bad tokens.
// Tokens of 300 to 400 digits check that digits past double precision still count. For
// LongFraction, 299 zeros after the point give 1e-300, and the exponent 300 brings it to exactly
// 1.0.
INSTANTIATE_TEST_SUITE_P(
    Tokens, NumberTest,
    ::testing::Values(
        NumberCase{"Integer", "15", 15.0},
        NumberCase{"PlusSign", "+15", 15.0},
        NumberCase{"MinusSign", "-2.5", -2.5},
        NumberCase{"TrailingPoint", "5.", 5.0},
        NumberCase{"LeadingPoint", ".5", 0.5},
        NumberCase{"SignedLeadingPoint", "-.25", -0.25},
        NumberCase{"PlusLeadingPoint", "+.5", 0.5},
        NumberCase{"LeadingZeros", "0007.50", 7.5},
        NumberCase{"Exponent", "1.5e3", 1500.0},
        NumberCase{"CapitalExponent", "15E-1", 1.5},
        NumberCase{"SignedExponent", "2e+2", 200.0},
        NumberCase{"PointThenExponent", "5.e1", 50.0},
        NumberCase{"LeadingPointExponent", ".5e-2", 0.005},
        NumberCase{"Tenth", "0.1", 0.1},
        NumberCase{"NegativeZero", "-0", -0.0},
        NumberCase{"NegativeZeroWithDecimals", "-0.000", -0.0},
        NumberCase{"PositiveZero", "0", 0.0},
        NumberCase{"UnderflowReadsAsZero", "1e-400", 0.0},
        NumberCase{"NegativeUnderflowReadsAsNegativeZero", "-1e-400", -0.0},
        NumberCase{"NearestSubnormal", "3e-324", 4.9406564584124654e-324},
        NumberCase{"SubnormalRange", "2.5e-310", 2.5e-310},
        NumberCase{"LargestDouble", "1.7976931348623157e308",
                   std::numeric_limits<double>::max()},
        NumberCase{"HardRoundingCase", "2.2250738585072011e-308", 2.2250738585072011e-308},
        // 2^53 + 1 is halfway between two doubles: ties to even ...
        NumberCase{"HalfwayTiesToEven", "9007199254740993", 9007199254740992.0},
        // ... but a digit far behind decides it upwards.
        NumberCase{"HalfwayDecidedByLastDigit",
                   "9007199254740993." + std::string(300, '0') + "1", 9007199254740994.0},
        NumberCase{"LongTokenOfZeros", "42.7" + std::string(400, '0'), 42.7},
        NumberCase{"LongInteger", "1" + std::string(300, '0'), 1e300},
        NumberCase{"LongFraction", "0." + std::string(299, '0') + "1e300", 1.0}),
    [](const auto& info) { return info.param.label; });

struct BadCase {
  const char* label;
  std::string token;
  RunError::Kind kind;
};

class BadNumberTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadNumberTest, IsAnInputErrorOnItsLine) {
  const BadCase& c = GetParam();
  SampleReader r;
  r.OpenText("header\n1 2\n  3 " + c.token + " 4\n", "xeno.txt");
  std::string s;
  r.ReadLine(s);
  EXPECT_EQ(r.ReadNumber(), 1);
  EXPECT_EQ(r.ReadNumber(), 2);
  EXPECT_EQ(r.ReadNumber(), 3);
  try {
    r.ReadNumber();
    // FAIL returns from the test body. The substr keeps the message short for the 300-digit token.
    FAIL() << "token accepted: " << c.token.substr(0, 80);
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), c.kind);
    // A token that cannot be parsed counts as an input error, unlike the OpenInput failure checked
    // further down.
    EXPECT_TRUE(e.IsInputError());
    EXPECT_EQ(e.line(), 3);
    EXPECT_EQ(e.path(), "xeno.txt");
  }
}

// A comma is rejected before, inside or after the digits. A token runs up to the next white space,
// so "7.5x" and "1.2.3" fail as a whole instead of yielding a valid prefix. Values beyond the
// largest double give NumberOutOfRange rather than InvalidNumber.
INSTANTIATE_TEST_SUITE_P(
    Tokens, BadNumberTest,
    ::testing::Values(
        BadCase{"DecimalComma", "12,5", RunError::Kind::InvalidNumber},
        BadCase{"TouchingComma", "12.5,", RunError::Kind::InvalidNumber},
        BadCase{"LeadingComma", ",12.5", RunError::Kind::InvalidNumber},
        BadCase{"LoneComma", ",", RunError::Kind::InvalidNumber},
        BadCase{"Word", "SiO2", RunError::Kind::InvalidNumber},
        BadCase{"Inf", "inf", RunError::Kind::InvalidNumber},
        BadCase{"SignedInfinity", "-Infinity", RunError::Kind::InvalidNumber},
        BadCase{"Nan", "nan", RunError::Kind::InvalidNumber},
        BadCase{"CapitalNan", "NaN", RunError::Kind::InvalidNumber},
        BadCase{"Hex", "0x1A", RunError::Kind::InvalidNumber},
        BadCase{"HexFloat", "0x1p3", RunError::Kind::InvalidNumber},
        BadCase{"LonePoint", ".", RunError::Kind::InvalidNumber},
        BadCase{"LoneSign", "-", RunError::Kind::InvalidNumber},
        BadCase{"SignAndPoint", "+.", RunError::Kind::InvalidNumber},
        BadCase{"DoubleSign", "--1", RunError::Kind::InvalidNumber},
        BadCase{"TwoPoints", "1.2.3", RunError::Kind::InvalidNumber},
        BadCase{"EmptyExponent", "1e", RunError::Kind::InvalidNumber},
        BadCase{"SignedEmptyExponent", "1e+", RunError::Kind::InvalidNumber},
        BadCase{"ExponentOnly", "e5", RunError::Kind::InvalidNumber},
        BadCase{"PointBeforeExponentOnly", ".e5", RunError::Kind::InvalidNumber},
        BadCase{"FractionalExponent", "1e2.5", RunError::Kind::InvalidNumber},
        BadCase{"FortranExponent", "1d3", RunError::Kind::InvalidNumber},
        BadCase{"TrailingLetter", "7.5x", RunError::Kind::InvalidNumber},
        BadCase{"Percent", "7.5%", RunError::Kind::InvalidNumber},
        BadCase{"NoBreakSpaceInside", "7\xc2\xa0" "5", RunError::Kind::InvalidNumber},
        BadCase{"LongInvalidToken", std::string(299, '1') + "x",
                RunError::Kind::InvalidNumber},
        BadCase{"TooLarge", "1e400", RunError::Kind::NumberOutOfRange},
        BadCase{"TooLargeNegative", "-1e400", RunError::Kind::NumberOutOfRange},
        BadCase{"JustBeyondTheLargest", "1.8e308", RunError::Kind::NumberOutOfRange},
        BadCase{"LongTooLarge", "1" + std::string(400, '0'),
                RunError::Kind::NumberOutOfRange}),
    [](const auto& info) { return info.param.label; });

TEST(SampleReaderTest, InvalidNumberMessageNamesFileLineAndToken) {
  SampleReader r;
  r.OpenText("header\nname\n15 1000\n41.5 0.2 12,5\n", "xeno.txt");
  std::string s;
  r.ReadLine(s);
  r.ReadLine(s);
  r.ReadNumber();
  r.ReadNumber();
  r.SkipLine();
  r.ReadNumber();
  r.ReadNumber();
  try {
    r.ReadNumber();
    FAIL() << "12,5 accepted";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), RunError::Kind::InvalidNumber);
    EXPECT_EQ(DescribeRunError(e), "xeno.txt:4: invalid number \"12,5\"");
  }
}

TEST(SampleReaderTest, EndOfFileWhileReadingANumberIsTheMissingEndMarker) {
  struct Row {
    std::string text;
    int lines_before;  // lines read whole first
    int line;          // line named in the error
  } rows[] = {
      {"", 2, 1},                         // empty file
      {"header\n", 2, 1},                 // header only
      {"header\nname\n15", 2, 3},         // temperature missing
      {"header\nname\n15 1000\n  \n", 2, 4},  // ends in white space
      {"header\r\nname\r\n15\r\n", 2, 3},
  };
  for (const Row& row : rows) {
    SampleReader r;
    r.OpenText(row.text, "xeno.txt");
    std::string s;
    for (int i = 0; i < row.lines_before; ++i) r.ReadLine(s);
    try {
      // Three numbers are requested, and every row ends before the third one, so this loop must
      // throw.
      for (int i = 0; i < 3; ++i) r.ReadNumber();
      FAIL() << "no error for " << row.text;
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), RunError::Kind::MissingEndMarker) << row.text;
      EXPECT_TRUE(e.IsInputError());
      EXPECT_EQ(e.line(), row.line) << row.text;
      EXPECT_NE(e.cause().find("end marker"), std::string::npos) << e.cause();
    }
  }
}

// ---------------------------------------------------------------------------
// Files: read in chunks, so line ends and tokens can straddle a chunk edge.

class SampleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name make the directory unique to each test and run. TearDown
    // removes it with everything written there.
    dir_ = std::filesystem::temp_directory_path() /
           ("ormic_reader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& content) {
    const std::filesystem::path p = dir_ / name;
    // Binary mode writes CR and LF bytes exactly as given, so no platform can translate the line
    // ends under test.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::filesystem::path dir_;
};

TEST_F(SampleFileTest, LineEndsAndTokensAcrossChunkEdgesReadLikeInMemory) {
  // Several chunks of tokens of varied length and mixed line ends, so that
  // tokens and line ends fall on chunk edges.
  std::string text = "header\r\n";
  std::vector<double> numbers;
  int n = 0;
  // The text grows past 1 << 18 bytes. For n = 5 the token is "5.5" followed by five zeros and
  // reads as 5.5. Since n % 37 varies the token length, tokens and line ends land at shifting
  // offsets. The separators rotate through CRLF, CR and blank-tab.
  while (text.size() < (1u << 18)) {
    const std::string token = std::to_string(n) + ".5" + std::string(n % 37, '0');
    text += token;
    text += (n % 3 == 0) ? "\r\n" : (n % 3 == 1 ? "\r" : " \t");
    numbers.push_back(n + 0.5);
    ++n;
  }
  const std::string path = Write("chunks.txt", text);

  SampleReader file;
  file.Open(path);
  SampleReader memory;
  memory.OpenText(text);
  std::string a, b;
  file.ReadLine(a);
  memory.ReadLine(b);
  EXPECT_EQ(a, "header");
  EXPECT_EQ(b, "header");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    ASSERT_EQ(file.ReadNumber(), numbers[i]) << "number " << i;
    ASSERT_EQ(memory.ReadNumber(), numbers[i]) << "number " << i;
    // Equal line counts show the file reader counts a CRLF split across a chunk edge once, just as
    // the in-memory reader does.
    ASSERT_EQ(file.line(), memory.line()) << "number " << i;
  }
}

TEST_F(SampleFileTest, CrLfSplitByTheChunkEdgeIsOneLineEnd) {
  // With edge 4096, the 4095 'x' bytes put the CR at offset 4095 and the LF at offset 4096. The
  // whole set of powers of two is tried without depending on which one is the reader's chunk size.
  for (const std::size_t edge : {std::size_t{1} << 12, std::size_t{1} << 13,
                                 std::size_t{1} << 14, std::size_t{1} << 15,
                                 std::size_t{1} << 16, std::size_t{1} << 17}) {
    // The CR is the last byte before the edge, the LF the first after it.
    std::string text(edge - 1, 'x');
    text += "\r\nsecond\r\nthird";
    const std::string path = Write("edge.txt", text);
    SampleReader r;
    r.Open(path);
    const std::vector<std::string> lines = ReadAllLines(r, 3);
    EXPECT_EQ(lines[0].size(), edge - 1);
    EXPECT_EQ(lines[1], "second") << "edge " << edge;
    EXPECT_EQ(lines[2], "third") << "edge " << edge;
    EXPECT_EQ(r.line(), 3) << "edge " << edge;
  }
}

TEST_F(SampleFileTest, CrLfSplitByTheChunkEdgeBetweenNumbersIsOneLineEnd) {
  for (const std::size_t edge : {std::size_t{1} << 15, std::size_t{1} << 16,
                                 std::size_t{1} << 17}) {
    // The blanks put "1" at offset edge-2, the CR at edge-1 and the LF at edge. ReadNumber has to
    // cross the split pair as white space.
    std::string text(edge - 2, ' ');
    text += "1\r\n2 rest\r\nthird";  // CR before the edge, LF after it
    const std::string path = Write("numbers.txt", text);
    SampleReader r;
    r.Open(path);
    EXPECT_EQ(r.ReadNumber(), 1);
    EXPECT_EQ(r.ReadNumber(), 2);
    EXPECT_EQ(r.line(), 2) << "edge " << edge;
    std::string s;
    r.ReadLine(s);
    EXPECT_EQ(s, " rest");
    r.ReadLine(s);
    EXPECT_EQ(s, "third");
  }
}

TEST_F(SampleFileTest, MissingOrDirectoryInputCannotBeOpened) {
  // Both a missing file and a directory must fail in Open. The error is not an input error,
  // carries the path unchanged and has a non-empty cause.
  for (const std::string& path : {(dir_ / "absent.txt").string(), dir_.string()}) {
    SampleReader r;
    try {
      r.Open(path);
      FAIL() << "opened " << path;
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), RunError::Kind::OpenInput) << path;
      EXPECT_FALSE(e.IsInputError());
      EXPECT_EQ(e.path(), path);
      EXPECT_FALSE(e.cause().empty());
    }
  }
}

// The window's toolkit adopts the user's locale; reading must not change
// with it.
using testing_support::CommaLocaleTest;

TEST_F(CommaLocaleTest, NumbersReadTheSameUnderADecimalCommaLocale) {
  SampleReader r;
  // The same tokens as in the default locale give the same results: 1,5 is still invalid, 1.5e-400
  // reads as zero and 1.5e400 is out of range. A locale-aware parser could accept 1,5 here.
  r.OpenText("2.5 2.5e-310 1.5e-400 1,5 1.5e400\n");
  EXPECT_EQ(r.ReadNumber(), 2.5);
  EXPECT_EQ(r.ReadNumber(), 2.5e-310);
  EXPECT_EQ(r.ReadNumber(), 0.0);
  EXPECT_THROW(r.ReadNumber(), RunError);
  try {
    r.ReadNumber();
    // ADD_FAILURE records the failure but lets the test go on, unlike the FAIL used in the other
    // cases.
    ADD_FAILURE() << "1.5e400 accepted";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), RunError::Kind::NumberOutOfRange);
  }
}

}  // namespace
}  // namespace ormic
