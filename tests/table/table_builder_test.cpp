#include "internal/table/table_builder.h"

#include <gtest/gtest.h>

#include "internal/style/color_mode_override.h"
#include "tests/table/table_lines.h"

namespace orvo::table {

using style::ColorMode;
using style::PaddingValues;
using style::ScopedColorMode;
using style::TextStyle;
namespace {

// The machine table with the sample machines; labels as given.
TableBuilder machines(std::string creating = "Creating", std::string running = "Running") {
  TableBuilder b = NewTableBuilder();
  b.AddTableHeader({"Status", "Name", "vCPU", "Memory", "Datastore"});
  b.AddRow({creating, "Velmora VM", "8", "8", "datastore"});
  b.AddRow({running, "Velmora VM2", "18", "8", "datastore2"});
  return b;
}

TEST(TableBuilderTest, MachineTableAtEveryWorkedTerminalWidth) {
  ScopedColorMode plain(ColorMode::Plain);
  const std::string natural = lines({
      "Status    Name         vCPU  Memory  Datastore   ",
      "─────────────────────────────────────────────────",
      "Creating  Velmora VM   8     8       datastore   ",
      "Running   Velmora VM2  18    8       datastore2  ",
  });
  struct Case {
    int columns;
    std::string want;
  } cases[] = {
      {0, natural},    // standard input no terminal
      {100, natural},  // wide terminal: natural width, not 100
      {500, natural},
      {49, natural},  // exactly the natural width
      {99, lines({
               "Status              Name                vCPU                Memory              Datastore          ",
               "───────────────────────────────────────────────────────────────────────────────────────────────────",
               "Creating            Velmora VM          8                   8                   datastore          ",
               "Running             Velmora VM2         18                  8                   datastore2         ",
           })},
      {80, lines({
               "Status          Name            vCPU            Memory          Datastore       ",
               "────────────────────────────────────────────────────────────────────────────────",
               "Creating        Velmora VM      8               8               datastore       ",
               "Running         Velmora VM2     18              8               datastore2      ",
           })},
      // One cell off Memory: its header shows the first line of its wrap.
      {48, lines({
               "Status    Name         vCPU  Memor  Datastore   ",
               "────────────────────────────────────────────────",
               "Creating  Velmora VM   8     8      datastore   ",
               "Running   Velmora VM2  18    8      datastore2  ",
           })},
      {40, lines({
               "Status   Name        v  Me  Datastore   ",
               "────────────────────────────────────────",
               "Creatin  Velmora VM  8  8   datastore   ",
               "g                                       ",
               "Running  Velmora     1  8   datastore2  ",
               "         VM2         8                  ",
           })},
      // Every column one cell: headers cut to the tail "…" (U+2026).
      {5, lines({"……………", "─────", "CV88d", "RV18d"})},
      // Narrower than the column count: columns of width 0 show at their own
      // width and the finishing cut keeps the first three cells.
      {3, lines({"   ", "───", "Cre", "Run"})},
      {1, lines({" ", "─", "C", "R"})},
  };
  for (const Case& c : cases) {
    TableBuilder b = machines();
    EXPECT_EQ(b.CreateTableFor(c.columns).Text(), c.want) << c.columns << " columns";
  }
}

TEST(TableBuilderTest, ColouredCellsAddNoWidth) {
  // Header cells bold green, labels carrying their own colour; the layout is
  // the plain one.
  for (ColorMode mode : {ColorMode::TrueColor, ColorMode::Palette256, ColorMode::Basic16}) {
    ScopedColorMode guard(mode);
    TableBuilder b = machines("\x1b[93mCreating\x1b[0m", "\x1b[92mRunning\x1b[0m");
    EXPECT_EQ(b.CreateTableFor(0).Text(),
              lines({
                  "\x1b[1;92mStatus\x1b[0m    \x1b[1;92mName\x1b[0m         \x1b[1;92mvCPU\x1b[0m  "
                  "\x1b[1;92mMemory\x1b[0m  \x1b[1;92mDatastore\x1b[0m   ",
                  "─────────────────────────────────────────────────",
                  "\x1b[93mCreating\x1b[0m  Velmora VM   8     8       datastore   ",
                  "\x1b[92mRunning\x1b[0m   Velmora VM2  18    8       datastore2  ",
              }));
    // Wrapped inside a narrow column, a label closes its colour before the
    // break and opens it again after.
    TableBuilder narrow = machines("\x1b[93mCreating\x1b[0m", "\x1b[92mRunning\x1b[0m");
    EXPECT_EQ(narrow.CreateTableFor(40).Text(),
              lines({
                  "\x1b[1;92mStatus\x1b[0m   \x1b[1;92mName\x1b[0m        \x1b[1;92mv\x1b[0m  "
                  "\x1b[1;92mMe\x1b[0m  \x1b[1;92mDatastore\x1b[0m   ",
                  "────────────────────────────────────────",
                  "\x1b[93mCreatin\x1b[m  Velmora VM  8  8   datastore   ",
                  "\x1b[93mg\x1b[0m                                       ",
                  "\x1b[92mRunning\x1b[0m  Velmora     1  8   datastore2  ",
                  "         VM2         8                  ",
              }));
  }
}

TEST(TableBuilderTest, EmptyListShowsHeaderAndRuleOnly) {
  ScopedColorMode plain(ColorMode::Plain);
  TableBuilder b = NewTableBuilder();
  b.AddTableHeader({"Status", "Name", "vCPU", "Memory", "Datastore"});
  std::string rule;
  for (int i = 0; i < 39; ++i) rule += "─";
  EXPECT_EQ(b.CreateTableFor(0).Text(), lines({"Status  Name  vCPU  Memory  Datastore  ", rule}));
  TableBuilder none = NewTableBuilder();
  EXPECT_EQ(none.CreateTableFor(0).Text(), "");
}

TEST(TableBuilderTest, UnevenRowsAndHeaders) {
  ScopedColorMode plain(ColorMode::Plain);
  struct Case {
    const char* name;
    std::vector<std::string> header;
    std::vector<TableRow> rows;
    std::string want;
  } cases[] = {
      {"row longer than the header, row shorter than the others",
       {"A", "B"},
       {{"x", "y", "z"}, {"w"}},
       lines({"A  B     ", "─────────", "x  y  z  ", "w        "})},
      {"more headers than cells", {"A", "B", "C"}, {{"x"}}, lines({"A  B  C  ", "─────────", "x        "})},
      {"rows without headers: no header line, no rule", {}, {{"x", "yy"}, {"zzz"}}, lines({"x    yy  ", "zzz      "})},
      {"a cell holding a line feed makes its row taller",
       {"A", "B"},
       {{"one\ntwo", "z"}, {"three", "q"}},
       lines({"A      B  ", "──────────", "one    z  ", "two       ", "three  q  "})},
      {"CR LF in a cell is one break", {"A"}, {{"one\r\ntwo"}}, lines({"A    ", "─────", "one  ", "two  "})},
      {"a header holding a line feed shows its first line at its widest line's width",
       {"ab\ncdef", "X"},
       {{"1", "2"}},
       lines({"ab    X  ", "─────────", "1     2  "})},
      // A tab measures nothing but is drawn as four spaces, so its cell
      // wraps inside the column measured without it.
      {"a tab in a cell", {"A"}, {{"a\tb"}}, lines({"A   ", "────", "a   ", "b   "})},
  };
  for (const Case& c : cases) {
    TableBuilder b = NewTableBuilder();
    b.AddTableHeader(c.header);
    for (const TableRow& row : c.rows) b.AddRow(row);
    EXPECT_EQ(b.CreateTableFor(0).Text(), c.want) << c.name;
  }
}

// A row is as tall as its cells are drawn: white space of more than one byte
// neither adds a blank line under the row nor hides the end of its text.
TEST(TableBuilderTest, MultiByteWhiteSpaceGetsTheLinesItIsDrawnOn) {
  ScopedColorMode plain(ColorMode::Plain);
  std::string rule20;
  for (int i = 0; i < 20; ++i) rule20 += "─";
  TableBuilder natural = NewTableBuilder();
  natural.AddTableHeader({"N", "D", "E"});
  // U+3000 ideographic space (two cells), U+2028 line separator (no cells),
  // U+2003 em space (one cell), each in a cell exactly as wide as its column.
  natural.AddRow({"a\u3000b", "ab\u2028cd", "a\u2003bbbb"});
  natural.AddRow({"x", "y", "z"});
  EXPECT_EQ(natural.CreateTableFor(0).Text(), lines({
                                                  "N     D     E       ",
                                                  rule20,
                                                  "a\u3000b  ab\u2028cd  a\u2003bbbb  ",
                                                  "x     y     z       ",
                                              }));

  // Two cells of content: U+3000 ideographic space gets a line of its own.
  TableBuilder narrow = NewTableBuilder();
  narrow.AddTableHeader({"N"});
  narrow.AddRow({"ab\u3000cd"});
  narrow.AddRow({"x"});
  EXPECT_EQ(narrow.CreateTableFor(4).Text(), lines({"N   ", "────", "ab  ", "\u3000  ", "cd  ", "x   "}));
}

// A row's cell blocks lose their final line feeds before they are joined:
// a second line cut to nothing (U+8868, two cells, in a column of one) is no
// line at all, so the row is drawn lower than its height.
TEST(TableBuilderTest, ARowWhoseLastLineIsCutToNothingIsDrawnLower) {
  ScopedColorMode plain(ColorMode::Plain);
  TableBuilder b = NewTableBuilder();
  b.AddTableHeader({"N"});
  b.AddRow({"a\n\u8868"});
  b.AddRow({"b\n\u8868\nc"});
  b.AddRow({"d"});
  TextTable& table = b.CreateTableFor(1);
  EXPECT_EQ(table.Text(), lines({"N", "\u2500", "a", "b", " ", "c", "d"}));
  EXPECT_EQ(table.dataRowHeights, (std::vector<int>{2, 3, 1}));
}

TEST(TableBuilderTest, HeaderListIsLengthenedForGood) {
  ScopedColorMode plain(ColorMode::Plain);
  TableBuilder b = NewTableBuilder();
  b.AddTableHeader({"A"});
  b.AddRow({"x", "y", "z"});
  TextTable& t = b.CreateTableFor(0);
  t.Text();
  EXPECT_EQ(t.headers, (std::vector<std::string>{"A", "", ""}));
}

TEST(TableBuilderTest, ConfiguringAgainKeepsEveryRowOnce) {
  ScopedColorMode plain(ColorMode::Plain);
  TableBuilder b = machines();
  TextTable* first = &b.CreateTableFor(0);
  const std::string once = first->Text();
  TextTable* second = &b.CreateTableFor(0);
  EXPECT_EQ(first, second);  // the same table, not a copy
  EXPECT_EQ(second->store.rows.size(), 2u);
  EXPECT_EQ(second->Text(), once);

  // A row added in between joins once, after the others.
  b.AddRow({"Stopped", "Velmora VM3", "2", "4", "datastore3"});
  EXPECT_EQ(b.CreateTableFor(0).Text(), lines({
                                            "Status    Name         vCPU  Memory  Datastore   ",
                                            "─────────────────────────────────────────────────",
                                            "Creating  Velmora VM   8     8       datastore   ",
                                            "Running   Velmora VM2  18    8       datastore2  ",
                                            "Stopped   Velmora VM3  2     4       datastore3  ",
                                        }));
  EXPECT_EQ(b.Table.store.rows.size(), 3u);
}

TEST(TableBuilderTest, ConfiguringAgainFollowsTheTerminal) {
  ScopedColorMode plain(ColorMode::Plain);
  TableBuilder b = machines();
  EXPECT_EQ(b.CreateTableFor(80).fitWidth, 80);
  EXPECT_EQ(b.CreateTableFor(120).fitWidth, 0);
  EXPECT_EQ(b.CreateTableFor(0).fitWidth, 0);
}

TEST(TableBuilderTest, ManyHeadingsAreFittedOnWideTerminalsToo) {
  ScopedColorMode plain(ColorMode::Plain);
  TableBuilder eight = NewTableBuilder();
  eight.AddTableHeader({"a", "b", "c", "d", "e", "f", "g", "h"});
  EXPECT_EQ(eight.CreateTableFor(120).fitWidth, 0);
  TableBuilder nine = NewTableBuilder();
  nine.AddTableHeader({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
  nine.AddRow({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  TextTable& t = nine.CreateTableFor(120);
  EXPECT_EQ(t.fitWidth, 120);
  std::string text = t.Text();
  EXPECT_EQ(text.substr(0, text.find('\n')).size(), 120u);
  EXPECT_EQ(t.columnWidths, (std::vector<int>{14, 14, 14, 13, 13, 13, 13, 13, 13}));
}

TEST(TableBuilderTest, CellStyles) {
  ScopedColorMode mode(ColorMode::Palette256);
  TextStyle header = TableCellStyle(-1, 3);
  TextStyle data = TableCellStyle(0, 3);
  EXPECT_EQ(header.PaddingSides(), (PaddingValues{0, 2, 0, 0}));
  EXPECT_EQ(data.PaddingSides(), (PaddingValues{0, 2, 0, 0}));
  EXPECT_EQ(header.WidthSetting(), 0);
  EXPECT_EQ(data.HeightSetting(), 0);
  EXPECT_EQ(header.RenderText("Status"), "\x1b[1;92mStatus\x1b[0m  ");
  EXPECT_EQ(data.RenderText("Status"), "Status  ");
  // Each cell gets a renderer of its own.
  EXPECT_NE(TableCellStyle(0, 0).Renderer(), TableCellStyle(0, 0).Renderer());
}

}  // namespace
}  // namespace orvo::table
