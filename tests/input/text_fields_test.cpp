// SPDX-License-Identifier: GPL-3.0-or-later
// Separators, field splitting and phase-name lookup.
#include "assemblages/assemblages.h"
#include "input/text_fields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/oxides.h"

namespace ormic {
namespace {

struct StripCase {
  const char* label;
  std::string text;
  std::string leading;    // after StripLeading
  std::string trailing;   // after StripTrailing
  std::string both;       // after StripSeparators
};

class StripTest : public ::testing::TestWithParam<StripCase> {};

// Each of the three functions works on its own copy of the text. Only tab, blank and comma are
// removed, and only at the ends. Inner separators stay.
TEST_P(StripTest, RemovesOnlyTabBlankAndCommaAtTheEnds) {
  const StripCase& c = GetParam();
  std::string leading = c.text;
  StripLeading(leading);
  EXPECT_EQ(leading, c.leading);
  std::string trailing = c.text;
  StripTrailing(trailing);
  EXPECT_EQ(trailing, c.trailing);
  std::string both = c.text;
  StripSeparators(both);
  EXPECT_EQ(both, c.both);
}

// For " ,\tg, " the leading pass gives "g, ", the trailing pass gives " ,\tg" and both give "g".
// CR, LF, VT, FF and semicolons are never removed.
INSTANTIATE_TEST_SUITE_P(
    Texts, StripTest,
    ::testing::Values(
        StripCase{"MixedAroundLetter", " ,\tg, ", "g, ", " ,\tg", "g"},
        StripCase{"OnlyCommas", ",,,", "", "", ""},
        StripCase{"InnerBlankStays", "a b", "a b", "a b", "a b"},
        StripCase{"Empty", "", "", "", ""},
        // Other white space is not a separator.
        StripCase{"LineEndsAndOtherSpaceStay", "\r\n\vol\f\r", "\r\n\vol\f\r",
                  "\r\n\vol\f\r", "\r\n\vol\f\r"},
        StripCase{"SemicolonIsNoSeparator", ";ol;", ";ol;", ";ol;", ";ol;"}),
    [](const auto& info) { return info.param.label; });

// Returns the index of the first tab, blank or comma. It returns npos when there is none,
// including for empty text and for text whose only white space is of other kinds.
TEST(FirstSeparatorTest, FindsTheFirstOfTabBlankOrComma) {
  EXPECT_EQ(FirstSeparator("SiO2 TiO2"), 4u);
  EXPECT_EQ(FirstSeparator("SiO2,TiO2 x"), 4u);
  EXPECT_EQ(FirstSeparator("ab\tc d"), 2u);
  EXPECT_EQ(FirstSeparator(",x"), 0u);
  EXPECT_EQ(FirstSeparator("Al2O3"), std::string_view::npos);
  EXPECT_EQ(FirstSeparator("a;b\nc\rd\ve"), std::string_view::npos);
  EXPECT_EQ(FirstSeparator(""), std::string_view::npos);
}

struct SplitCase {
  const char* label;
  std::string text;
  std::vector<std::string> fields;
};

class SplitFieldsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFieldsTest, FieldsAreTheRunsOfNonSeparators) {
  const SplitCase& c = GetParam();
  auto fields = std::make_unique<Vec1<std::string, kMaxListSize>>();
  // Positions beyond the count must be left as they were.
  for (int i = 1; i <= kMaxListSize; ++i) (*fields)[i] = "old";
  // Starting at -1 shows SplitFields sets the count even when it finds no fields.
  int count = -1;
  SplitFields(c.text, *fields, count, kVantorAssemblage.InputCount() + 1);
  ASSERT_EQ(count, static_cast<int>(c.fields.size()));
  for (int i = 1; i <= count; ++i) {
    EXPECT_EQ((*fields)[i], c.fields[static_cast<std::size_t>(i - 1)]) << "field " << i;
  }
  // The entry right after the last field must still be "old". With no fields the count is 0, so
  // entry 1 is checked.
  EXPECT_EQ((*fields)[count + 1], "old");
}

// A field is a maximal run of bytes other than tab, blank and comma. VT and CR stay inside fields.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitFieldsTest,
    ::testing::Values(
        SplitCase{"BlankAndComma", "SiO2 TiO2,Al2O3", {"SiO2", "TiO2", "Al2O3"}},
        SplitCase{"MixedRunsAndOuterSeparators", "  SiO2 ,\t TiO2  ", {"SiO2", "TiO2"}},
        SplitCase{"Empty", "", {}},
        SplitCase{"SeparatorsOnly", " \t,, \t", {}},
        SplitCase{"SingleWord", "phase", {"phase"}},
        SplitCase{"TwoTabs", "a\t\tb", {"a", "b"}},
        SplitCase{"OtherWhiteSpaceInsideField", "a\vb c\rd", {"a\vb", "c\rd"}},
        SplitCase{"SingleCharacters", "g,opx ol", {"g", "opx", "ol"}}),
    [](const auto& info) { return info.param.label; });

TEST(SplitFieldsTest, TextIsNotChanged) {
  const std::string text = " a, b ";
  auto fields = std::make_unique<Vec1<std::string, kMaxListSize>>();
  int count = 0;
  SplitFields(text, *fields, count, kVantorAssemblage.InputCount() + 1);
  EXPECT_EQ(text, " a, b ");
  EXPECT_EQ(count, 2);
}

// A header line with more fields than the list holds keeps the first ones
// (60 in vantor, 50 in brenmar) and ignores the rest.
TEST(SplitFieldsTest, KeepsTheFirstMaxFieldsAndIgnoresTheRest) {
  std::string text;
  // This builds 75 fields with alternating separators. With a limit of 60 the count is 60, entry
  // 60 is "h60", and h61 through h75 are dropped.
  for (int i = 1; i <= 75; ++i) text += "h" + std::to_string(i) + (i % 2 ? "\t" : " , ");
  for (const int maxFields : {kVantorAssemblage.InputCount() + 1, kBrenmarAssemblage.InputCount() + 1}) {
    auto fields = std::make_unique<Vec1<std::string, kMaxListSize>>();
    int count = 0;
    SplitFields(text, *fields, count, maxFields);
    ASSERT_EQ(count, maxFields);
    EXPECT_EQ((*fields)[1], "h1");
    EXPECT_EQ((*fields)[maxFields], "h" + std::to_string(maxFields));
    // The guard keeps the maxFields + 1 index within the list's bound. The entry there is
    // untouched, so it still holds the string's default value.
    if (maxFields < kMaxListSize) {
      EXPECT_EQ((*fields)[maxFields + 1], "");
    }
  }
}

TEST(SplitFieldsTest, ExactlyMaxFieldsAreAllKept) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "f" + std::to_string(i) + " ";
  auto fields = std::make_unique<Vec1<std::string, kMaxListSize>>();
  int count = 0;
  // A trailing blank after "f60" must not create a 61st field.
  SplitFields(text, *fields, count, 60);
  EXPECT_EQ(count, 60);
  EXPECT_EQ((*fields)[60], "f60");
}

struct FindCase {
  const char* label;
  const Assemblage* program;
  std::string name;
  int code;
  std::string stripped;  // the caller's variable afterwards
};

class FindNameTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindNameTest, PhaseCodeOfTheProgramsList) {
  const FindCase& c = GetParam();
  // DataSetup fills run.phaseNames for the chosen program, and capacity is the search limit passed
  // to FindName.
  auto st = std::make_unique<CalcState>(*c.program);
  DataSetup(*st);
  std::string name = c.name;
  // FindName strips separators from the caller's string in place, so the name is checked after the
  // call.
  EXPECT_EQ(FindName(name, st->run.phaseNames, st->capacity), c.code);
  EXPECT_EQ(name, c.stripped);
}

// Matching is exact and case-sensitive. An unknown name returns the limit, 59 for vantor and 49
// for brenmar. An empty name matches the first empty entry, which is 5 after vantor's four phases
// and 4 after brenmar's three.
INSTANTIATE_TEST_SUITE_P(
    Names, FindNameTest,
    ::testing::Values(
        FindCase{"VantorGarnet", &kVantorAssemblage, "g", 1, "g"},
        FindCase{"VantorOpx", &kVantorAssemblage, "opx", 2, "opx"},
        FindCase{"VantorOlWithSeparators", &kVantorAssemblage, " ol,", 3, "ol"},
        FindCase{"VantorCpxWithTab", &kVantorAssemblage, "\tcpx\t", 4, "cpx"},
        FindCase{"VantorCapitalsMatter", &kVantorAssemblage, "OPX", 59, "OPX"},
        FindCase{"VantorCapitalG", &kVantorAssemblage, "G", 59, "G"},
        FindCase{"VantorPartOfName", &kVantorAssemblage, "px", 59, "px"},
        FindCase{"VantorLongerName", &kVantorAssemblage, "opxx", 59, "opxx"},
        FindCase{"VantorSpinelIsUnknown", &kVantorAssemblage, "sp", 59, "sp"},
        FindCase{"VantorEmptyName", &kVantorAssemblage, "", 5, ""},
        FindCase{"VantorSeparatorsOnly", &kVantorAssemblage, " ,\t", 5, ""},
        FindCase{"VantorInnerBlank", &kVantorAssemblage, "o l", 59, "o l"},
        FindCase{"BrenmarSpinel", &kBrenmarAssemblage, "sp", 1, "sp"},
        FindCase{"BrenmarOpx", &kBrenmarAssemblage, "opx, ", 2, "opx"},
        FindCase{"BrenmarOl", &kBrenmarAssemblage, "ol", 3, "ol"},
        FindCase{"BrenmarGarnetIsUnknown", &kBrenmarAssemblage, "g", 49, "g"},
        FindCase{"BrenmarCpxIsUnknown", &kBrenmarAssemblage, "cpx", 49, "cpx"},
        FindCase{"BrenmarEmptyName", &kBrenmarAssemblage, "", 4, ""}),
    [](const auto& info) { return info.param.label; });

TEST(FindNameTest, SearchesOnlyBelowTheLimitAndEntriesAreStripped) {
  // NameList entries start empty. The list entry " a," matches "a" because entries are stripped
  // too.
  NameList list;
  list[1] = " a,";
  list[2] = "b";
  list[3] = "a";      // a second "a": the first one wins
  list[48] = "late";  // last position searched with limit 49
  list[49] = "edge";  // the limit itself is never a match
  list[50] = "beyond";
  struct Row {
    std::string name;
    int limit;
    int code;
  } rows[] = {
      {"a", 59, 1},       {"b", 59, 2},     {"late", 49, 48},  {"edge", 49, 49},
      {"edge", 59, 49},   {"beyond", 49, 49}, {"beyond", 59, 50}, {"", 59, 4},
      {"", 3, 3},         {"zz", 49, 49},
  };
  for (Row& r : rows) {
    std::string name = r.name;
    EXPECT_EQ(FindName(name, list, r.limit), r.code) << r.name << " limit " << r.limit;
  }
}

}  // namespace
}  // namespace ormic
