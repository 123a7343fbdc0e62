// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ormic {
namespace {

// Writes `lines` report lines of 80 characters.
void WriteLines(ReportWriter& out, int lines) {
  const std::string text(79, 'x');
  for (int i = 0; i < lines; ++i) {
    out.Text(text);
    out.Number(1.25, 8, 3);
    out.LineEnd();
  }
}

TEST(ReportWriter, DiscardingKeepsMemoryBoundedHoweverLongTheReport) {
  ReportWriter out;
  out.CreateDiscarding();
  WriteLines(out, 200000);  // about 17 MB of report
  EXPECT_LT(out.text().size(), std::size_t{1} << 17);
  out.Close();
}

TEST(ReportWriter, InMemoryAfterDiscardingKeepsEverything) {
  ReportWriter out;
  out.CreateDiscarding();
  WriteLines(out, 2000);
  out.CreateInMemory();
  WriteLines(out, 2000);
  EXPECT_EQ(out.text().size(), std::size_t{2000} * 88);
}

TEST(ReportWriter, StreamingHandsOverPiecesOfTheGivenSize) {
  std::vector<std::string> pieces;
  const ReportWriter::Sink sink = [](void* context, const char* data, std::size_t size) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(data, size);
  };
  ReportWriter out;
  out.CreateStreaming("x_o.txt", sink, &pieces, 1000);
  WriteLines(out, 100);
  out.Close();
  // 8800 bytes: pieces of at least 1000 bytes, each handed over once the
  // next text or line end reaches that size, then the rest.
  ASSERT_EQ(pieces.size(), 9u);
  std::string all;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i + 1 < pieces.size()) {
      EXPECT_GE(pieces[i].size(), 1000u);
      EXPECT_LT(pieces[i].size(), 1088u);
    }
    all += pieces[i];
  }
  ReportWriter memory;
  memory.CreateInMemory();
  WriteLines(memory, 100);
  EXPECT_EQ(all, memory.text());
}

TEST(ReportWriter, CountsLineEndsAmongAllByteValues) {
  // Every byte value next to a line end, at every offset of the eight-byte
  // words, with a tail shorter than a word.
  std::string text;
  for (int b = 0; b < 256; ++b) {
    text.push_back(static_cast<char>(b));
    if (b % 3 == 0) text.push_back('\n');
  }
  text += "\n\n\x0b\x8a\n";
  for (std::size_t start = 0; start < 9; ++start) {
    for (std::size_t size : {std::size_t{0}, std::size_t{5}, text.size() - start}) {
      const auto expected = std::count(text.begin() + static_cast<std::ptrdiff_t>(start),
                                       text.begin() + static_cast<std::ptrdiff_t>(start + size), '\n');
      EXPECT_EQ(CountLineEnds(text.data() + start, size), expected) << start << " " << size;
    }
  }
}

}  // namespace
}  // namespace ormic
