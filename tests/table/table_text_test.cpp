/*
 * Builds small tables, renders them with Text() and compares the result character by character, so
 * a shifted border or a missing pad cell shows up as a different string. A fresh table draws its
 * outer borders, header rule and column separators but no row separators, and the tests switch
 * parts on or off from there. Setters and rows come first and Text() after them; columnWidths and
 * dataRowHeights are read once Text() has run. The cases go from frame parts and glyphs through
 * empty tables and style callbacks to fitting and cell styles.
 */
#include "internal/table/text_table.h"

#include <gtest/gtest.h>

#include <utility>

#include "internal/style/color_mode_override.h"
#include "internal/table/table_builder.h"
#include "tests/table/table_lines.h"

namespace orvo::table {

using style::ColorMode;
using style::NewStyleRendererWithMode;
using style::NewTextStyle;
using style::TextStyle;
namespace {

// Two columns, one row taller than a line: every part of the frame shows.
TextTable framed() {
  TextTable t;
  // Row separators start out off, so without this call the "row separators" case would switch off
  // something that was not drawn.
  t.SetRowSeparators(true);
  t.SetHeaders({"a", "bb"});
  t.AppendRow({"1", "22"});
  // "333" makes the first column three cells wide, and the line feed gives this row a second line,
  // where the other column must be filled with blanks.
  t.AppendRow({"333\n4", "5"});
  return t;
}

TEST(TextTableTest, EveryBorderSwitch) {
  struct Case {
    const char* name;
    // The one switch the case turns off; null leaves the table as framed() built it.
    void (TextTable::*set)(bool);
    std::string want;
  } cases[] = {
      {"all on", nullptr,
       lines({"╭───┬──╮", "│a  │bb│", "├───┼──┤", "│1  │22│", "├───┼──┤", "│333│5 │", "│4  │  │", "╰───┴──╯"})},
      {"top", &TextTable::SetTopBorder,
       lines({"│a  │bb│", "├───┼──┤", "│1  │22│", "├───┼──┤", "│333│5 │", "│4  │  │", "╰───┴──╯"})},
      {"bottom", &TextTable::SetBottomBorder,
       lines({"╭───┬──╮", "│a  │bb│", "├───┼──┤", "│1  │22│", "├───┼──┤", "│333│5 │", "│4  │  │"})},
      // Rules keep in line with the cells when a side border is off.
      {"left", &TextTable::SetLeftBorder,
       lines({"───┬──╮", "a  │bb│", "───┼──┤", "1  │22│", "───┼──┤", "333│5 │", "4  │  │", "───┴──╯"})},
      {"right", &TextTable::SetRightBorder,
       lines({"╭───┬──", "│a  │bb", "├───┼──", "│1  │22", "├───┼──", "│333│5 ", "│4  │  ", "╰───┴──"})},
      {"header separator", &TextTable::SetHeaderSeparator,
       lines({"╭───┬──╮", "│a  │bb│", "│1  │22│", "├───┼──┤", "│333│5 │", "│4  │  │", "╰───┴──╯"})},
      {"column separators", &TextTable::SetColumnSeparators,
       lines({"╭─────╮", "│a  bb│", "├─────┤", "│1  22│", "├─────┤", "│3335 │", "│4    │", "╰─────╯"})},
      {"row separators", &TextTable::SetRowSeparators,
       lines({"╭───┬──╮", "│a  │bb│", "├───┼──┤", "│1  │22│", "│333│5 │", "│4  │  │", "╰───┴──╯"})},
  };
  for (const Case& c : cases) {
    // A new table for each case, so that a part switched off earlier does not stay off.
    TextTable t = framed();
    if (c.set != nullptr) (t.*c.set)(false);
    EXPECT_EQ(t.Text(), c.want) << c.name << " off";
  }
}

TEST(TextTableTest, EveryGlyphHasItsOwnPosition) {
  TextTable t = framed();
  // Distinct glyphs reveal sharing that the default frame hides: the header rule reuses the top
  // glyph "t", row separators the bottom glyph "b", and column separators the left glyph "l".
  t.glyphs = {"t", "b", "l", "r", "1", "2", "3", "4", "5", "6", "+", "T", "B"};
  EXPECT_EQ(t.Text(),
            lines({"1tttTtt2", "la  lbbr", "5ttt+tt6", "l1  l22r", "5bbb+bb6", "l333l5 r", "l4  l  r", "3bbbBbb4"}));
}

TEST(TextTableTest, NothingToShowIsTheEmptyText) {
  TextTable t;
  EXPECT_EQ(t.Text(), "");
  t.SetFitWidth(80);
  EXPECT_EQ(t.Text(), "");
}

TEST(TextTableTest, NoStyleFunctionMeansEmptyStyles) {
  TextTable t = framed();
  const std::string withDefault = t.Text();
  t.SetCellStyle(nullptr);
  EXPECT_EQ(t.Text(), withDefault);
}

TEST(TextTableTest, RowsWithoutCells) {
  // No column at all: fitting has nothing to widen and must not loop.
  TextTable t;
  t.SetFitWidth(80);
  // A row without cells still takes up a line, hence the two "││" below.
  t.AppendRow({});
  t.AppendRow({});
  EXPECT_EQ(t.Text(), lines({"╭╮", "││", "││", "╰╯"}));
  t.SetTopBorder(false);
  t.SetBottomBorder(false);
  t.SetLeftBorder(false);
  t.SetRightBorder(false);
  EXPECT_EQ(t.Text(), "\n");  // two empty lines
}

TEST(TextTableTest, RowsWithoutHeadersNeverAskForTheHeaderStyle) {
  TextTable t;
  std::vector<std::pair<int, int>> asked;
  t.SetCellStyle([&](int row, int column) {
    asked.emplace_back(row, column);
    return NewTextStyle(NewStyleRendererWithMode(ColorMode::Plain));
  });
  t.SetColumnSeparators(false);
  t.AppendRow({"x", "yy"});
  t.AppendRow({"zzz"});
  // Rendered just once, because the next check counts the style calls: two passes over four cells
  // make eight.
  EXPECT_EQ(t.Text(), lines({"╭─────╮", "│x  yy│", "│zzz  │", "╰─────╯"}));
  // Style pass, then drawing; (1, 1) is the missing cell, styled all the same.
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

TEST(TextTableTest, LayoutIsRepeatableAndRecorded) {
  TextTable t = framed();
  t.SetColumnSeparators(false);
  t.SetLeftBorder(false);
  t.SetRightBorder(false);
  // The columns want 3 + 2 = 5 cells and no separator takes a share, so the wider one gives up a
  // cell and "333" has to break.
  t.SetFitWidth(4);
  std::string first = t.Text();
  EXPECT_EQ(t.Text(), first);
  EXPECT_EQ(t.columnWidths, (std::vector<int>{2, 2}));
  EXPECT_EQ(t.dataRowHeights, (std::vector<int>{1, 3}));  // "33" "3" "4"
  EXPECT_EQ(first, lines({"────", "a bb", "────", "1 22", "────", "335 ", "3   ", "4   ", "────"}));
}

TEST(TextTableTest, SideBordersAreNotCountedWhenFitting) {
  // The fit width is shared by the columns and their separators only; side
  // borders come on top and are cut off by the finishing cut.
  TextTable t = framed();
  t.SetRowSeparators(false);
  // Columns of 3 and 2 with one separator need 6 cells, so 7 narrows nothing; two side borders
  // make the lines at least 8 wide, and the cut takes the right edge.
  t.SetFitWidth(7);
  EXPECT_EQ(t.Text(), lines({"╭───┬──", "│a  │bb", "├───┼──", "│1  │22", "│333│5 ", "│4  │  ", "╰───┴──"}));
}

TEST(TextTableTest, WidthSettingAndVerticalPaddingOfCellStyles) {
  // A style width fixes the column; top padding makes the row taller.
  TextTable t;
  t.SetColumnSeparators(false);
  t.SetLeftBorder(false);
  t.SetRightBorder(false);
  t.SetTopBorder(false);
  t.SetBottomBorder(false);
  t.SetCellStyle([](int row, int column) {
    TextStyle s = NewTextStyle(NewStyleRendererWithMode(ColorMode::Plain));
    if (column == 0) s = s.SetWidth(6);
    // Row 0 is the first data row, not the header, so "k" stays on its line while "cd" moves below
    // the blank one: one padding line and one text line make the height 2.
    if (row == 0 && column == 1) s = s.SetPadding(1, 0, 0, 0);
    return s;
  });
  t.SetHeaders({"h", "k"});
  t.AppendRow({"ab", "cd"});
  EXPECT_EQ(t.Text(), lines({"h     k ", "────────", "ab      ", "      cd"}));
  EXPECT_EQ(t.columnWidths, (std::vector<int>{6, 2}));
  EXPECT_EQ(t.dataRowHeights, (std::vector<int>{2}));
}

}  // namespace
}  // namespace orvo::table
