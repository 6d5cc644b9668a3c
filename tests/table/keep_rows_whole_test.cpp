// The keep-rows-whole rule: which columns are left out, how wide the others
// are, and how the table's cells are cut. "…" is U+2026, "─" U+2500, "表"
// U+8868 (two cells).
#include "internal/table/keep_rows_whole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/style/color_mode_override.h"
#include "internal/table/cut_text.h"
#include "internal/table/table_builder.h"
#include "tests/table/table_lines.h"

namespace orvo::table {
namespace {

using style::ColorMode;
using style::ScopedColorMode;

std::string rule(int width) {
  std::string line;
  for (int i = 0; i < width; ++i) line += "─";
  return line;
}

TEST(KeepRowsWholeWidths, LeavesOutByRankThenCutsTheWidestText) {
  // heading, widest, gap, {text, rank}
  const std::vector<WholeRowColumn> three = {{2, 20, 2, {true, 0}},   // a name: always shown
                                             {6, 7, 2, {false, 1}},   // a figure: never cut
                                             {4, 30, 2, {true, 2}}};  // a path: left out first
  const std::vector<WholeRowColumn> headed = {{10, 30, 2, {true, 0}}};
  const std::vector<WholeRowColumn> figureAndName = {{6, 7, 2, {false, 0}}, {4, 20, 2, {true, 0}}};
  const std::vector<WholeRowColumn> allRanked = {{4, 10, 2, {true, 1}}, {4, 10, 2, {true, 2}}};
  struct Case {
    const char* what;
    const std::vector<WholeRowColumn>& columns;
    int width;
    std::vector<int> want;
  } cases[] = {
      {"the last gap may fall past the edge", three, 61, {20, 7, 30}},
      {"the widest text gives way first", three, 60, {20, 7, 29}},
      {"equals give way by turns, the leftmost first", three, 40, {14, 7, 15}},
      {"highest rank out once the least widths do not fit", three, 26, {17, 7, 0}},
      {"then the next", three, 12, {12, 0, 0}},
      {"rank 0 cut below the least width as a last resort", three, 5, {5, 0, 0}},
      {"a heading wider than the least width holds", headed, 10, {10}},
      {"until nothing else is left", headed, 9, {9}},
      {"figures wait for the text to reach its least width", figureAndName, 17, {7, 8}},
      {"then everything gives way, the widest first", figureAndName, 12, {5, 5}},
      {"one column is always left, whatever its rank", allRanked, 5, {5, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepRowsWholeWidths(c.columns, c.width), c.want) << c.what;
}

TEST(CutText, AtEitherEndWithinTheWidth) {
  struct Case {
    std::string text;
    int textWidth, width;
    std::string atEnd, atStart;
  } cases[] = {
      {"abcdef", 6, 6, "abcdef", "abcdef"},  // fits: as it is
      {"abcdef", 6, 4, "abc…", "…def"},
      {"表表表表", 8, 5, "表表…", "…表表"},  // a wide character is kept whole or not at all
      {"表表表表", 8, 4, "表…", "…表"},
      {"xxxxe\xcc\x81", 5, 3, "xx…", "…xe\xcc\x81"},  // a combining mark stays with its letter
      {"abcdef", 6, 1, "…", "…"},                     // no room beside the "…"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutAtEnd(c.text, c.textWidth, c.width), c.atEnd) << c.text << " in " << c.width;
    EXPECT_EQ(CutAtStart(c.text, c.textWidth, c.width), c.atStart) << c.text << " in " << c.width;
  }
}

// An Id that is always shown, a Title that may be cut, an Owner left out
// first.
TableBuilder issues(FitRule rule) {
  TableBuilder b = NewTableBuilder();
  b.fitRule = rule;
  b.AddColumn("Id", {});
  b.AddColumn("Title", {.text = true});
  b.AddColumn("Owner", {.text = true, .leaveOutRank = 1});
  b.AddRow({"1", "a rather long title here", "someone@example.org"});
  b.AddRow({"22", "short", "me"});
  return b;
}

TEST(KeepRowsWhole, EveryRowOneLineWithinTheWidth) {
  ScopedColorMode plain(ColorMode::Plain);
  struct Case {
    int width;
    std::string want;
  } cases[] = {
      {51, lines({"Id  Title                     Owner                ", rule(51),
                  "1   a rather long title here  someone@example.org  ",
                  "22  short                     me                   "})},
      // One cell short: the padding after the last cell gives way.
      {50, lines({"Id  Title                     Owner               ", rule(50),
                  "1   a rather long title here  someone@example.org ",
                  "22  short                     me                  "})},
      {40, lines({"Id  Title              Owner            ", rule(40),
                  "1   a rather long ti…  someone@example.…",  //
                  "22  short              me               "})},
      {20, lines({"Id  Title           ", rule(20),  //
                  "1   a rather long t…",            //
                  "22  short           "})},
      {12, lines({"Id  Title   ", rule(12),  //
                  "1   a rathe…",            //
                  "22  short   "})},
  };
  for (const Case& c : cases) {
    TableBuilder b = issues(FitRule::KeepRowsWhole);
    EXPECT_EQ(b.CreateTableFor(c.width).Text(), c.want) << c.width;
  }
}

TEST(KeepRowsWhole, ATableThatFitsIsTheMedianRulesTable) {
  // Spread over a terminal narrower than 100 columns, at its own width on a
  // wider one or on none, as the median rule lays it out.
  ScopedColorMode plain(ColorMode::Plain);
  for (int width : {0, 51, 60, 99, 100, 140}) {
    TableBuilder kept = issues(FitRule::KeepRowsWhole);
    TableBuilder median = issues(FitRule::Median);
    EXPECT_EQ(kept.CreateTableFor(width).Text(), median.CreateTableFor(width).Text()) << width;
  }
  // Asked again, narrower, then under the other rule: nothing of the last
  // layout stays behind.
  TableBuilder b = issues(FitRule::KeepRowsWhole);
  const std::string at20 = b.CreateTableFor(20).Text();
  EXPECT_EQ(b.CreateTableFor(20).Text(), at20);
  b.fitRule = FitRule::Median;
  EXPECT_EQ(b.CreateTableFor(60).Text(), issues(FitRule::Median).CreateTableFor(60).Text());
}

TEST(KeepRowsWhole, CellStylesAreAskedForTheTablesOwnColumns) {
  // Size (column 2) is right-aligned. Once Note (column 1) is left out,
  // Size is drawn second and must still be asked for as column 2.
  ScopedColorMode plain(ColorMode::Plain);
  TableBuilder b = NewTableBuilder();
  b.fitRule = FitRule::KeepRowsWhole;
  b.AddColumn("Id", {});
  b.AddColumn("Note", {.text = true, .leaveOutRank = 1});
  b.AddColumn("Size", {});
  b.AddRow({"1", "a long note here", "5"});
  b.AddRow({"2", "x", "1234"});
  TextTable& t = b.CreateTableFor(12);
  t.SetCellStyle(
      [](int, int column) {
        return style::NewTextStyle(style::NewStyleRendererWithMode(ColorMode::Plain))
            .SetPadding(0, 2, 0, 0)
            .SetAlign(column == 2 ? style::AlignRight : style::AlignLeft);
      },
      StyleScope::Cell);
  EXPECT_EQ(t.Text(), lines({"Id    Size  ", rule(12), "1        5  ", "2     1234  "}));
}

TEST(KeepRowsWhole, CellsOfAKeepApartColumnThatWouldLookAlikeAreCutAtTheirStarts) {
  ScopedColorMode plain(ColorMode::Plain);
  auto hosts = [](bool keepApart, const std::string& a, const std::string& b) {
    TableBuilder t = NewTableBuilder();
    t.fitRule = FitRule::KeepRowsWhole;
    t.AddColumn("Name", {.text = true});
    t.AddColumn("Host", {.text = true, .keepApart = keepApart});
    t.AddRow({"web", a});
    t.AddRow({"db", b});
    t.AddRow({"mail", a});
    return t.CreateTableFor(20).Text();
  };
  const std::string a = "/srv/nodes/rack-a/a.xml";
  const std::string b = "/srv/nodes/rack-a/b.xml";
  EXPECT_EQ(hosts(true, a, b), lines({"Name  Host          ", rule(20),  //
                                      "web   …/rack-a/a.xml",            //
                                      "db    …/rack-a/b.xml",            //
                                      "mail  …/rack-a/a.xml"}));
  EXPECT_EQ(hosts(false, a, b), lines({"Name  Host          ", rule(20),  //
                                       "web   /srv/nodes/ra…",            //
                                       "db    /srv/nodes/ra…",            //
                                       "mail  /srv/nodes/ra…"}));
  // Alike at their starts too: cut at their ends, as other text.
  EXPECT_EQ(hosts(true, "prefix-common-1-common-suffix", "prefix-common-2-common-suffix"),
            lines({"Name  Host          ", rule(20),  //
                   "web   prefix-common…",            //
                   "db    prefix-common…",            //
                   "mail  prefix-common…"}));
}

}  // namespace
}  // namespace orvo::table
