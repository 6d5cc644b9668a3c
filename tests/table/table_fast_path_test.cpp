// The table draws most cells from their measure and their lines instead of
// rendering each as a block and joining the blocks. These tests hold every
// drawing to the one it stands for: each cell rendered in its style at its
// column's width and row's height, the blocks joined, the lines padded and
// cut, on random tables in every colour mode, with and without frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "internal/style/color_mode_override.h"
#include "internal/style/join.h"
#include "internal/style/palette.h"
#include "internal/table/table_builder.h"
#include "internal/table/table_cells.h"
#include "internal/table/table_layout.h"
#include "internal/table/table_wrap.h"
#include "internal/table/text_table.h"
#include "internal/text/ascii.h"
#include "internal/width/text_width.h"
#include "internal/width/truncate.h"

namespace orvo::table {

using style::AlignCenter;
using style::AlignLeft;
using style::Alignment;
using style::AlignRight;
using style::AlignTop;
using style::ColorMode;
using style::JoinBlocks;
using style::NewStyleRendererWithMode;
using style::NewTextStyle;
using style::PaddingValues;
using style::ScopedColorMode;
using style::SetColor;
using style::TextStyle;
using width::BlockWidth;
using width::TextWidth;
using width::TruncateToWidth;
namespace {

// The views point into the caller's text, so that string must outlive them. Empty text gives one
// empty line, and "a\n" gives "a" and an empty line, because the piece after the last line feed
// counts too.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> out;
  while (true) {
    const size_t end = text.find('\n');
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end + 1);
  }
}

// A column of width 0 adds no fill but still gets its junction. Junctions hang on
// columnSeparators, the same switch that puts separators between cells, so the rules line up with
// the rows. Two columns of width 3 with every border on give "╭───┬───╮".
std::string rule(const TextTable& t, const std::string& l, const std::string& fill, const std::string& junction,
                 const std::string& r) {
  std::string out = t.leftBorder ? l : "";
  for (size_t c = 0; c < t.columnWidths.size(); ++c) {
    if (c > 0 && t.columnSeparators) out += junction;
    for (int i = 0; i < t.columnWidths[c]; ++i) out += fill;
  }
  return out + (t.rightBorder ? r : "");
}

// The table drawn block by block from the layout that Text() recorded.
std::string referenceDrawing(const TextTable& t) {
  // With neither headers nor rows the result is empty even when borders are switched on.
  if (t.headers.empty() && t.store.rows.empty()) return "";
  const BorderGlyphs& g = t.glyphs;
  std::string drawn;
  if (t.topBorder) drawn += rule(t, g.topLeft, g.top, g.middleTop, g.topRight) + "\n";
  if (!t.headers.empty()) {
    if (t.leftBorder) drawn += g.left;
    for (size_t c = 0; c < t.headers.size(); ++c) {
      // The left border glyph doubles as the column separator, in the header and in the data rows
      // alike.
      if (c > 0 && t.columnSeparators) drawn += g.left;
      const int w = t.columnWidths[c];
      // Row -1 asks for the header's style. The text is cut to w with an ellipsis before
      // rendering, so a long header is shortened, not wrapped, and the max height of 1 holds the
      // header to one line, which the direct appending to drawn depends on.
      drawn += t.CellStyleOf(-1, static_cast<int>(c))
                   .SetMaxHeight(1)
                   .SetWidth(w)
                   .SetMaxWidth(w)
                   .RenderText(TruncateToWidth(t.headers[c], w, "…"));
    }
    if (t.rightBorder) drawn += g.right;
    if (t.headerSeparator) drawn += "\n" + rule(t, g.middleLeft, g.top, g.middle, g.middleRight);
    drawn += "\n";
  }
  for (size_t r = 0; r < t.store.rows.size(); ++r) {
    const int h = t.dataRowHeights[r];
    // A border must be as tall as the cells it stands between: for h = 2 this gives the glyph, a
    // line feed and the glyph again, with no trailing line feed that would count as a third line.
    auto glyphs = [&](const std::string& glyph) {
      std::string block;
      for (int i = 0; i < h; ++i) block += (i > 0 ? "\n" : "") + glyph;
      return block;
    };
    std::vector<std::string> blocks;
    if (t.leftBorder) blocks.push_back(glyphs(g.left));
    for (int c = 0; c < t.store.columnCount; ++c) {
      if (c > 0 && t.columnSeparators) blocks.push_back(glyphs(g.left));
      const int w = t.columnWidths[static_cast<size_t>(c)];
      // Setting both the size and its maximum pins the block to w by h, whatever size the style
      // itself asks for. Trailing line feeds are dropped afterwards, so a block that ends in empty
      // lines may come out shorter than h.
      std::string cell = t.CellStyleOf(static_cast<int>(r), c)
                             .SetHeight(h)
                             .SetMaxHeight(h)
                             .SetWidth(w)
                             .SetMaxWidth(w)
                             .RenderText(t.store.Cell(r, static_cast<size_t>(c)));
      while (!cell.empty() && cell.back() == '\n') cell.pop_back();
      blocks.push_back(cell);
    }
    if (t.rightBorder) blocks.push_back(glyphs(g.right));
    drawn += JoinBlocks(AlignTop, std::span<const std::string>(blocks)) + "\n";
    // The last row gets no separator, since the bottom border or the end of the drawing follows
    // it.
    if (t.rowSeparators && r + 1 < t.store.rows.size())
      drawn += rule(t, g.middleLeft, g.bottom, g.middle, g.middleRight) + "\n";
  }
  if (t.bottomBorder) drawn += rule(t, g.bottomLeft, g.bottom, g.middleBottom, g.bottomRight);
  // Without a bottom border the drawing ends in the line feed of its last row. Left in place, it
  // would make splitLines return an extra empty line, which would then be padded like the others.
  if (!drawn.empty() && drawn.back() == '\n') drawn.pop_back();

  // These are views into drawn, which must stay unchanged from here on. The loop below copies each
  // line before padding it.
  const std::vector<std::string_view> lines = splitLines(drawn);
  int widest = 0;
  for (std::string_view line : lines) widest = std::max(widest, TextWidth(line));
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line(lines[i]);
    // Widths are counted in terminal cells, not bytes, so wide letters and colour sequences pad
    // correctly. The widest line was measured over the same lines, so the difference can't be
    // negative before the cast.
    line.append(static_cast<size_t>(widest - TextWidth(line)), ' ');
    // Padding comes before the cut, so short lines reach the same edge as long ones. The cut
    // leaves no ellipsis, and a fitWidth of 0 leaves the line whole.
    if (t.fitWidth > 0) line = TruncateToWidth(line, t.fitWidth, "");
    out += (i > 0 ? "\n" : "") + line;
  }
  return out;
}

// The row heights the layout stands for: every cell wrapped in full.
std::vector<int> referenceHeights(const TextTable& t) {
  // A column's cells share the largest padding among them.
  std::vector<int> extra(t.columnWidths.size(), 0);
  for (size_t c = 0; c < t.headers.size(); ++c) extra[c] = t.CellStyleOf(-1, static_cast<int>(c)).HorizontalPadding();
  for (size_t r = 0; r < t.store.rows.size(); ++r) {
    for (int c = 0; c < t.store.columnCount; ++c) {
      extra[static_cast<size_t>(c)] =
          std::max(extra[static_cast<size_t>(c)], t.CellStyleOf(static_cast<int>(r), c).HorizontalPadding());
    }
  }
  std::vector<int> heights;
  for (size_t r = 0; r < t.store.rows.size(); ++r) {
    // Starting at 1 gives a row of empty cells, or of none, one line.
    int height = 1;
    for (int c = 0; c < t.store.columnCount; ++c) {
      const TextStyle style = t.CellStyleOf(static_cast<int>(r), c);
      const PaddingValues p = style.PaddingSides();
      // The height setting is a lower bound for the whole cell, so padding is not added to it.
      height = std::max(height, style.HeightSetting());
      // The room for text is what the column's largest padding leaves, not the cell's own. In a
      // column of width 4 with a largest padding of 3, "18" has one cell of room and wraps to two
      // lines; a top padding of 1 makes the row three high. In a narrow column the result can be 0
      // or less, which CellLineCount takes as no wrapping.
      const int content = t.columnWidths[static_cast<size_t>(c)] - extra[static_cast<size_t>(c)];
      height = std::max(height, CellLineCount(t.store.Cell(r, static_cast<size_t>(c)), content) + p.top + p.bottom);
    }
    heights.push_back(height);
  }
  return heights;
}

// Cells that the fast paths take (plain lines, printable ASCII to wrap) and
// cells that they must leave to rendering.
const char* const kCells[] = {
    "",
    "a",
    "bb",
    "ccc dd",
    "x-y z",
    "  lead",
    "trail  ",
    "a somewhat longer cell",
    "18",
    "\x1b[92mRunning\x1b[0m",         // a status label, a plain line
    "\x1b[1;93mCreating now\x1b[0m",  // a plain line that wraps with its colour
    "\x1b[92mopen",                   // colour never closed
    "\x1b[92ma\x1b[0m b\x1b[m",       // two resets
    "Вывод списка",                   // Cyrillic, two bytes a letter
    "表表",                           // wide
    "tab\there",
    "two\nlines",
    "cr\r\nlf",
    "bel\a",
    "\x1b]8;;x\x07link\x1b]8;;\x07",
};

// The count comes from the array itself, so a cell added to kCells joins the draw without another
// change, though it also shifts what a given seed yields.
std::string randomCell(std::mt19937& random) { return kCells[random() % (sizeof kCells / sizeof kCells[0])]; }

// The setters return the changed style and leave the original alone, so each result is assigned
// back. Settings skipped by the draw stay unset, which mixes bare and heavily styled cells.
TextStyle randomStyle(std::mt19937& random, ColorMode mode) {
  TextStyle s = NewTextStyle(NewStyleRendererWithMode(mode));
  if (random() % 2) s = s.SetBold(true);
  if (random() % 3 == 0) s = s.SetItalic(true);
  if (random() % 2) s = s.SetForeground(random() % 2 ? "10" : "21");
  if (random() % 5 == 0) s = s.SetBackground(random() % 2 ? "238" : "");
  if (random() % 2) {
    s = s.SetPadding(static_cast<int>(random() % 4 == 0), static_cast<int>(random() % 3),
                     static_cast<int>(random() % 5 == 0), static_cast<int>(random() % 2));
  }
  if (random() % 4 == 0) {
    const Alignment a[] = {AlignLeft, AlignCenter, AlignRight, 0.25};
    s = s.SetAlign(a[random() % 4], a[random() % 4]);
  }
  // A height of 2 makes rows taller than their text, and the width below gives some columns a
  // setting of their own that the layout has to respect.
  if (random() % 8 == 0) s = s.SetHeight(static_cast<int>(random() % 3));
  if (random() % 10 == 0) s = s.SetWidth(static_cast<int>(random() % 6));
  return s;
}

// The seed is fixed, so the round number in a failure message is enough to find the table again
// with the same build.
TEST(TableFastPathTest, RandomTablesDrawAsTheirBlocks) {
  std::mt19937 random(1221);
  const ColorMode modes[] = {ColorMode::TrueColor, ColorMode::Palette256, ColorMode::Basic16, ColorMode::Plain};
  for (int round = 0; round < 3000; ++round) {
    const ColorMode mode = modes[round % 4];
    // The guard lives to the end of the round, so the table and the reference drawing are rendered
    // in the same mode.
    ScopedColorMode guard(mode);
    const int columns = 1 + static_cast<int>(random() % 5);
    const int rows = static_cast<int>(random() % 6);
    TableBuilder b = NewTableBuilder();
    if (random() % 6 != 0) {
      std::vector<std::string> header;
      // The limit is drawn again at each check, but it matters only at the last column. With three
      // columns the first two checks pass either way and the third passes half the time, giving
      // two or three headers; with one column the header may be empty.
      for (int c = 0; c < columns - static_cast<int>(random() % 2); ++c) header.push_back(randomCell(random));
      b.AddTableHeader(header);
    }
    for (int r = 0; r < rows; ++r) {
      TableRow row;
      // One row in three is a cell short, so missing cells are drawn as well. The number is drawn
      // once per row, unlike the header's limit.
      const int cells = columns - static_cast<int>(random() % 3 == 0);
      for (int c = 0; c < cells; ++c) row.push_back(randomCell(random));
      b.AddRow(row);
    }
    TextTable& t = b.CreateTableFor(static_cast<int>(random() % 70));
    std::string scope = "builder";
    if (random() % 2) {
      // Styles of every kind, cell by cell: both kinds of scope share the
      // drawing, so random styles try it beyond the builder's look.
      std::vector<TextStyle> styles;
      for (int i = 0; i < 64; ++i) styles.push_back(randomStyle(random, mode));
      // The styles are captured by value because the vector ends with this block while the table
      // still calls the function. Adding 1 to the row makes the header's -1 a valid index, and a
      // step of 7 exceeds the five columns, so cells don't share an entry: row 4, column 4 gives 5
      // * 7 + 4 = 39, below 64. The answer depends on the position alone, so the reference gets
      // the same style when it asks again.
      t.SetCellStyle([styles](int row, int column) {
        return styles[static_cast<size_t>((row + 1) * 7 + column) % styles.size()];
      });
      scope = "per cell";
      if (random() % 3 == 0) {
        const TextStyle header = randomStyle(random, mode), data = randomStyle(random, mode);
        // Under RowKind the table asks once for the header and once for the data, so the function
        // must not depend on the column or on which data row it is.
        t.SetCellStyle([header, data](int row, int) { return row < 0 ? header : data; }, StyleScope::RowKind);
        scope = "per row kind";
      }
    }
    if (random() % 3 == 0) {
      t.SetLeftBorder(random() % 2);
      t.SetRightBorder(random() % 2);
      t.SetColumnSeparators(random() % 2);
      t.SetRowSeparators(random() % 2);
      t.SetTopBorder(random() % 2);
      t.SetBottomBorder(random() % 2);
    }
    // Text() has to run first: it records the column widths and row heights that both references
    // read.
    const std::string text = t.Text();
    // The reference drawing takes its row heights from the table, so wrong heights would appear in
    // both drawings and compare equal. They are therefore checked on their own, and first.
    ASSERT_EQ(t.dataRowHeights, referenceHeights(t)) << "round " << round << ", " << scope;
    ASSERT_EQ(text, referenceDrawing(t)) << "round " << round << ", " << scope << ", fit " << t.fitWidth;
  }
}

TEST(TableFastPathTest, OneLineBlocksRenderAsInFull) {
  // A max height of many lines changes nothing for a text of one line, and
  // sends the rendering down its general path.
  std::mt19937 random(7);
  const ColorMode modes[] = {ColorMode::TrueColor, ColorMode::Basic16, ColorMode::Plain};
  for (int round = 0; round < 4000; ++round) {
    const TextStyle style = randomStyle(random, modes[round % 3]);
    // Rounds with a width or height setting are passed over; a setting of 0 stays in. Padding
    // above and below stays in too, so the result may have several lines, far fewer than the 1000
    // allowed.
    if (style.WidthSetting() > 0 || style.HeightSetting() > 0) continue;
    const std::string text = randomCell(random);
    if (text.find('\n') != std::string::npos) continue;
    ASSERT_EQ(style.RenderText(text), style.SetMaxHeight(1000).RenderText(text)) << "round " << round;
    ASSERT_EQ(style.RenderText(text, "b"), style.SetMaxHeight(1000).RenderText(text, "b"));
  }
}

TEST(TableFastPathTest, LabelsAndBarsAsInFull) {
  // SetColor of one line skips the style, and a join of one-line blocks the
  // line splitting; a max height, and an extra block of two empty lines,
  // send each down its general path without changing its first line.
  std::mt19937 random(11);
  // The last three name no entry of the 256-colour palette, 300 being past 255. Both paths must
  // treat them alike.
  const char* const colors[] = {"10", "21", "238", "", "x", "300"};
  for (ColorMode mode : {ColorMode::TrueColor, ColorMode::Basic16, ColorMode::Plain}) {
    // Neither SetColor nor NewTextStyle is handed a mode below, so the override is what selects it
    // for both.
    ScopedColorMode guard(mode);
    for (const char* cell : kCells) {
      for (const char* color : colors) {
        const std::string general = NewTextStyle().SetForeground(color).SetMaxHeight(1000).RenderText(cell);
        if (general.find('\n') == std::string::npos) {
          EXPECT_EQ(SetColor(color, cell), general) << color << " on " << cell;
        }
      }
    }
    for (int round = 0; round < 500; ++round) {
      std::vector<std::string> blocks;
      // The target n is drawn once, from 1 to 4. Cells with a line feed are refused without
      // counting, so the loop runs until n one-line blocks are found.
      for (size_t n = 1 + random() % 4; blocks.size() < n;) {
        std::string block = randomCell(random);
        if (block.find('\n') == std::string::npos) blocks.push_back(SetColor("10", block));
      }
      std::vector<std::string> withEmpty = blocks;
      withEmpty.push_back("\n");
      const std::string general = JoinBlocks(AlignTop, std::span<const std::string>(withEmpty));
      // No block has a line feed of its own, so the first one in the general result ends the
      // joined line.
      EXPECT_EQ(JoinBlocks(AlignTop, std::span<const std::string>(blocks)), general.substr(0, general.find('\n')));
    }
  }
}

TEST(TableFastPathTest, PlainLines) {
  struct Case {
    const char* text;
    bool plain;
    int width;
    const char* note;
  } cases[] = {
      {"", true, 0, "empty"},
      {"Velmora VM2", true, 11, "ASCII"},
      {"\x1b[92mRunning\x1b[0m", true, 7, "a label, closed by ESC[0m"},
      {"\x1b[92mRunning\x1b[m", true, 7, "closed by ESC[m"},
      {"\x1b[92mRunning", false, 7, "never closed"},
      {"\x1b[0;1mbold", false, 4, "a reset that sets bold again"},
      {"\x1b[1mA\x1b[0m \x1b[2mB\x1b[0m", true, 3, "two runs"},
      {"\x1b[?25h", false, 0, "a private marker"},
      {"\x1b]8;;x\x07y", false, 1, "a hyperlink"},
      {"a\tb", false, 2, "tab"},
      {"a\nb", false, 1, "LF"},
      {"Вывод", false, 5, "Cyrillic"},
      // Tails shorter than a word, read with the bytes before them.
      {"\x1b[92mRunning\x1b[0m 12", true, 10, "text after a reset, the reset in the last eight bytes"},
      {"abcdefghij\x1b[0m", true, 10, "a reset ending a long text"},
      {"abcdefghi\x01", false, 9, "a control byte at the end"},
      {"abcdefghij\x1b[1m", false, 10, "an open sequence at the end"},
      {"abcdefgh\x7f", false, 8, "DEL after a whole word"},
  };
  for (const Case& c : cases) {
    const CellMeasure m = MeasureCell(c.text);
    EXPECT_EQ(m.plain, c.plain) << c.note;
    EXPECT_EQ(m.width, c.width) << c.note;
    // The width must be right for texts that are not plain as well, since it is checked here
    // whatever the flag says.
    EXPECT_EQ(m.width, BlockWidth(c.text)) << c.note;
    // A closed colour label is plain but not ascii: its escape sequences keep it from being
    // printable text throughout.
    EXPECT_EQ(m.ascii, c.plain && text::IsPrintableAscii(c.text)) << c.note;
  }
}

// The scan reads eight bytes at a time and a short tail with the bytes
// before it; a byte at a time must say the same of every text.
TEST(TableFastPathTest, PlainLinesReadByWordsAsByBytes) {
  // This is the rule spelled out: printable ASCII counts one cell a byte, a complete colour
  // sequence counts none, and anything else makes the text not plain and leaves its width to
  // BlockWidth.
  auto byBytes = [](std::string_view text) {
    CellMeasure m{0, true, true};
    bool open = false;
    for (size_t i = 0; i < text.size();) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b >= 0x20 && b <= 0x7e) {
        ++m.width;
        ++i;
        continue;
      }
      size_t j = i + 2;
      // The length is tested before text[i + 1] is read, so an ESC as the last byte falls back
      // without a read past the end. A text ending in "\x1b[" passes here and is caught by the
      // next check.
      if (b != 0x1b || j > text.size() || text[i + 1] != '[') return CellMeasure{BlockWidth(text), false, false};
      while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
      if (j >= text.size() || text[j] != 'm') return CellMeasure{BlockWidth(text), false, false};
      m.ascii = false;
      const std::string_view params = text.substr(i + 2, j - i - 2);
      // Only an empty parameter list or a lone 0 closes the colour. "\x1b[1;92m" leaves it open,
      // and so does "\x1b[0;1m", which sets bold after its reset.
      open = !(params.empty() || params == "0");
      i = j + 1;
    }
    // A sequence still open at the end would colour whatever is drawn next, so such a text is not
    // plain even though each byte was accepted.
    return open ? CellMeasure{BlockWidth(text), false, false} : m;
  };
  // The pieces are one to seven bytes long, so sequences fall across the eight-byte steps at
  // varying offsets. A lone "\x1b[" is never completed by the piece after it, as none starts with
  // a digit, a semicolon or an m.
  const std::string_view pieces[] = {"a", "b c", "\x1b[0m", "\x1b[m", "\x1b[1;92m", "\x1b[", "\x01", "\x7f", "é", "~"};
  std::mt19937 random(40);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Zero pieces are allowed, which covers the empty text: plain, ascii and width 0.
    const size_t count = random() % 12;
    for (size_t i = 0; i < count; ++i) text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    const CellMeasure want = byBytes(text);
    const CellMeasure got = MeasureCell(text);
    ASSERT_EQ(got.plain, want.plain) << text;
    ASSERT_EQ(got.width, want.width) << text;
    ASSERT_EQ(got.ascii, want.ascii) << text;
    if (got.plain) {
      ASSERT_EQ(got.ascii, text::IsPrintableAscii(text)) << text;
    }
  }
}

TEST(TableFastPathTest, StylesAreAskedOncePerRowKind) {
  TextTable t;
  std::vector<std::pair<int, int>> asked;
  t.SetCellStyle(
      [&](int row, int column) {
        asked.emplace_back(row, column);
        return NewTextStyle(NewStyleRendererWithMode(ColorMode::Plain)).SetPadding(0, 1, 0, 0);
      },
      StyleScope::RowKind);
  t.SetHeaders({"h1", "h2"});
  t.AppendRow({"a", "b"});
  t.AppendRow({"c"});
  // Each column is 3 wide: two cells for "h1" or "h2" and one of right padding. The second data
  // row has one cell, and its missing one is drawn blank.
  EXPECT_EQ(t.Text(), "╭───┬───╮\n│h1 │h2 │\n├───┼───┤\n│a  │b  │\n│c  │   │\n╰───┴───╯");
  // Column 0 of row -1 and of row 0 stand for their whole kind. Four cells and two headers lead to
  // two calls, counted from SetCellStyle through the end of Text().
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}}));
}

}  // namespace
}  // namespace orvo::table
