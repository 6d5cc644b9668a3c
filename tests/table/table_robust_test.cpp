// Tables of hostile cells at every kind of width: no crash, no hang, and the
// shape of the text always holds.
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "internal/style/color_mode_override.h"
#include "internal/table/table_builder.h"
#include "internal/width/text_width.h"

namespace orvo::table {

using style::ColorMode;
using style::kMaxStyleSize;
using style::ScopedColorMode;
using width::TextWidth;
namespace {

using namespace std::literals;

// Cells are made of these: text of every width, white space, line breaks,
// well-formed escape sequences ...
const std::vector<std::string_view> kWellFormed = {
    "a"sv,
    "word"sv,
    "Velmora VM"sv,
    " "sv,
    "  "sv,
    "-"sv,
    "\t"sv,
    "\n"sv,
    "\r\n"sv,
    "\x1b[92m"sv,
    "\x1b[0m"sv,
    "\x1b[1;3;38;5;21;48;2;1;2;3m"sv,  // SGR
    "\x1b]8;;http://x\x07"sv,
    "\x1b]8;;\x1b\\"sv,  // hyperlink open, close
    "表"sv,
    "😀"sv,
    "❤\xef\xb8\x8f"sv,
    "e\xcc\x81"sv,                         // wide, emoji, combining
    "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"sv,  // flag
    "Вывод"sv,
    "…"sv,
    "─"sv,
    "\xc2\xa0"sv,  // no-break space
};
// ... and malformed ones: cut-off and unterminated sequences, C1 controls,
// invalid UTF-8, NUL, DEL, a lone CR.
const std::vector<std::string_view> kHostile = {
    "\x1b["sv, "\x1b]0;title"sv, "\x1bP"sv,    "\x9b"sv, "\x90"sv, "\xc2\x85"sv, "\xff"sv,
    "\xc3"sv,  "\xed\xa0\x80"sv, "\xe2\x94"sv, "\x00"sv, "\x7f"sv, "\r"sv,
};

std::string randomCell(std::mt19937& random, bool hostile) {
  std::string cell;
  int pieces = std::uniform_int_distribution<int>(0, 6)(random);
  for (int i = 0; i < pieces; ++i) {
    const auto& from = hostile && random() % 3 == 0 ? kHostile : kWellFormed;
    cell += from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  }
  return cell;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Lays out thousands of random tables, framed or in the builder's look, at
// random widths, by `rule` (with random column properties, fewer or more
// than the columns, when rows are kept whole). Every table has its line
// count and fits its width; with well-formed cells, every line of a
// natural-width table is as wide as the widest. (An unterminated string
// sequence swallows the padding after it, so with hostile cells lines can
// only be said to fit.)
void layOutRandomTables(bool hostile, FitRule rule = FitRule::Median) {
  ScopedColorMode mode(ColorMode::Palette256);
  const bool kept = rule == FitRule::KeepRowsWhole;
  std::mt19937 random(kept ? (hostile ? 13 : 17) : (hostile ? 11 : 7));
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 3000; ++round) {
    TableBuilder b = NewTableBuilder();
    std::vector<std::string> header;
    for (int c = pick(0, 5); c > 0; --c) header.push_back(randomCell(random, hostile));
    b.AddTableHeader(header);
    for (int r = pick(0, 5); r > 0; --r) {
      TableRow row;
      for (int c = pick(0, 6); c > 0; --c) row.push_back(randomCell(random, hostile));
      b.AddRow(row);
    }
    if (kept) {
      b.fitRule = rule;
      for (int c = pick(0, 7); c > 0; --c) {
        b.columnFits.push_back({pick(0, 1) == 1, pick(0, 3), pick(0, 1) == 1});
      }
    }
    const int width = pick(0, 3) == 0 ? 0 : pick(1, 120);
    TextTable& t = b.CreateTableFor(width);
    const bool framed = pick(0, 1) == 1;
    if (framed) {
      t.SetTopBorder(true);
      t.SetBottomBorder(true);
      t.SetLeftBorder(true);
      t.SetRightBorder(true);
      t.SetColumnSeparators(true);
      t.SetRowSeparators(true);
    }
    const std::string text = t.Text();
    SCOPED_TRACE("round " + std::to_string(round) + ", width " + std::to_string(width));
    ASSERT_EQ(t.Text(), text);  // repeatable
    if (header.empty() && b.rows.empty()) {
      ASSERT_EQ(text, "");
      continue;
    }

    std::vector<std::string> lines = splitLines(text);
    size_t expected = std::accumulate(t.dataRowHeights.begin(), t.dataRowHeights.end(), size_t{0});
    if (!header.empty()) expected += 2;
    if (framed) expected += 2 + (b.rows.empty() ? 0 : b.rows.size() - 1);
    ASSERT_EQ(lines.size(), expected);

    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, TextWidth(line));
    for (const std::string& line : lines) {
      const int cells = TextWidth(line);
      if (width > 0) {
        ASSERT_LE(cells, width);
      } else if (!hostile) {
        ASSERT_EQ(cells, widest);  // every line padded to the widest
      }
    }
  }
}

TEST(TableRobustTest, WellFormedCellsKeepTheShapeOfTheTable) { layOutRandomTables(false); }

TEST(TableRobustTest, HostileCellsNeitherCrashNorBreakTheShape) { layOutRandomTables(true); }

TEST(TableRobustTest, RowsKeptWholeKeepTheShapeOfTheTable) {
  layOutRandomTables(false, FitRule::KeepRowsWhole);
  layOutRandomTables(true, FitRule::KeepRowsWhole);
}

TEST(TableRobustTest, HugeCellsStayLinear) {
  // One 2,000,000-byte word and one of 200,000 short lines, fitted to 40
  // columns: far more single steps than a quadratic layout could finish.
  ScopedColorMode mode(ColorMode::Plain);
  TableBuilder b = NewTableBuilder();
  b.AddTableHeader({"big", "many"});
  std::string lines;
  for (int i = 0; i < 200'000; ++i) lines += "x\n";
  b.AddRow({std::string(2'000'000, 'a'), lines});
  TextTable& t = b.CreateTableFor(40);
  const std::string text = t.Text();
  EXPECT_EQ(t.columnWidths, (std::vector<int>{34, 6}));
  EXPECT_EQ(t.dataRowHeights, (std::vector<int>{200'001}));  // 2,000,000 / 32 < 200,001
  EXPECT_EQ(text.substr(0, text.find('\n')), "big" + std::string(31, ' ') + "many  ");
  EXPECT_EQ(text.substr(text.size() - 40), std::string(40, ' '));  // the last, empty part
}

TEST(TableRobustTest, CellsBeyondAMillionCellsOrLinesLoseNothing) {
  ScopedColorMode mode(ColorMode::Plain);
  const int huge = kMaxStyleSize + 5;
  {
    // As wide as no style can hold: the word stays whole on one line and the
    // next column keeps its place in every row.
    TableBuilder b = NewTableBuilder();
    b.AddRow({std::string(huge, 'w'), "x"});
    b.AddRow({"ab", "y"});
    const std::string text = b.CreateTableFor(0).Text();
    EXPECT_EQ(text, std::string(huge, 'w') + "  x  \nab" + std::string(huge, ' ') + "y  ");
  }
  {
    // As tall as no style can hold: every line is drawn.
    TableBuilder b = NewTableBuilder();
    std::string lines;
    for (int i = 0; i < huge; ++i) lines += "z\n";
    b.AddTableHeader({"h", "k"});
    b.AddRow({lines, "q"});
    TextTable& t = b.CreateTableFor(0);
    const std::string text = t.Text();
    EXPECT_EQ(t.dataRowHeights, (std::vector<int>{huge + 1}));
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), 2 + huge);
    const std::string head = "h  k  \n──────\nz  q  \nz     \n";
    const std::string tail = "\nz     \n      ";  // the last part is empty
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  }
}

}  // namespace
}  // namespace orvo::table
