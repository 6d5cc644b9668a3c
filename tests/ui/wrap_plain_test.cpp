#include <gtest/gtest.h>

#include <string>

#include "internal/ui/text_width.h"
#include "internal/ui/wrap_plain.h"
#include "internal/ui/wrap_styled.h"
#include "tests/support/texts.h"

namespace orvo::ui {
namespace {

struct Case {
  std::string text;
  int limit;
  std::string expected;
  const char* note;
};

TEST(WrapPlainTest, WrapsWords) {
  // clang-format off
  const Case cases[] = {
      {"", 5, "", "empty text"},
      {"abc def", 0, "abc def", "limit below 1: unchanged"},
      {"abcdefghij", 4, "abcd\nefgh\nij", "a word longer than the limit is cut"},
      {"ab cd", 3, "ab\ncd", "the space at the break is dropped"},
      {"a-b", 2, "a-\nb", "break after a hyphen"},
      {"ab-cd", 3, "ab-\ncd", "hyphen that fits"},
      {"abcd-", 4, "abcd\n-", "hyphen that does not fit moves down"},
      {"abc-d", 4, "abc-\nd", "hyphen fills the line"},
      {"abc -d", 3, "abc\n-d", "space before a hyphen that moves down is dropped"},
      {" aaa", 2, "\naa\na", "a full word after a space moves down whole"},
      {"abc \x1b[1m x", 3, "abc\x1b[1m\nx", "spaces around a sequence at a full line are dropped"},
      {"ab\ncd", 5, "ab\ncd", "line feed"},
      {"ab   \ncd", 3, "ab\ncd", "spaces before a line feed that overflow are dropped"},
      {"abc   ", 4, "abc", "trailing spaces that overflow are dropped"},
      {"ab\tcd", 3, "ab\ncd", "tab"},
      {"ab\x0b" "cd", 3, "ab\ncd", "vertical tab"},
      {"ab\rcd", 3, "ab\ncd", "carriage return"},
      {"Вывод списка", 6, "Вывод\nсписка", "Cyrillic clusters"},
      {"Выdddd", 2, "Вы\ndd\ndd", "a word full of clusters is closed before ASCII grows it"},
      {"表表表", 4, "表表\n表", "wide characters"},
      // White space of more than one byte is part of the word, as in the
      // drawing, and takes its own cells.
      {"ab\u3000cd", 4, "ab\u3000\ncd", "U+3000 ideographic space, two cells, ends the first line"},
      {"ab\u3000cd", 6, "ab\u3000cd", "U+3000 ideographic space: two cells fill the line"},
      {"aaa\u3000bbb", 4, "aaa\n\u3000bb\nb", "U+3000 ideographic space moves down with the word"},
      {"\u3000\U0001F1E9\U0001F1EA", 4, "\u3000\U0001F1E9\U0001F1EA", "U+3000 then a flag: four cells"},
      {"a\u2003bbbb", 6, "a\u2003bbbb", "U+2003 em space: one cell"},
      {"ab\u2003\u0301cd", 3, "ab\u2003\u0301\ncd", "U+2003 em space with U+0301 combining acute: one cell"},
      {"ab\u2028cd", 4, "ab\u2028cd", "U+2028 line separator takes no cell"},
      {"ab \u2028", 2, "ab\u2028", "U+2028 line separator after a space at a full line: no break"},
      {"ab \u200b", 2, "ab\u200b", "U+200B zero width space after a space at a full line: no break"},
      {"ab\u00a0cd", 5, "ab\u00a0cd", "U+00A0 no-break space is part of the word"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(WrapPlain(c.text, c.limit), c.expected) << c.note;
}

TEST(WrapPlainTest, CountsControlsAndKeepsEscapes) {
  // clang-format off
  const Case cases[] = {
      {"a\x01" "b", 2, "a\x01\nb", "C0 control takes a cell"},
      {"a\x7f" "b", 2, "a\x7f\nb", "DEL takes a cell"},
      {"a\x81" "b", 5, "a\xc2\x81" "b", "C1 control written as UTF-8 of U+0081"},
      {"a\x85" "b", 5, "a\xc2\x85" "b", "NEL is a space, written as U+0085"},
      {"\x1b[92mRunning fast\x1b[0m", 7, "\x1b[92mRunning\nfast\x1b[0m", "SGR bytes take no cells, no styling added"},
      {"\x1b]8;;http://e.x\x07" "ab cd", 3, "\x1b]8;;http://e.x\x07" "ab\ncd", "hyperlink kept as it is"},
      {"\x1b]0;t\x85\x07" "ab", 5, "\x1b]0;t\x85\x07" "ab", "byte 85 inside OSC is data, not a space"},
      {"\x1b[1\x01" "abc", 2, "\x1b[1\x01" "ab\nc", "C0 inside CSI takes a cell; the final byte a takes none"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(WrapPlain(c.text, c.limit), c.expected) << c.note;
}

// The table counts a cell's lines with WrapPlain and draws the cell with
// WrapStyled: over every short text of pieces that a defused cell can hold
// (no controls, no escape sequences), both give the same number of lines.
TEST(WrapPlainTest, CountsTheLinesThatWrapStyledDraws) {
  const std::string pieces[] = {
      "a",       " ", "-",
      "\u8868",   // CJK ideograph, two cells
      "\u3000",   // ideographic space, two cells
      "\u2003",   // em space, one cell
      "\u2028",   // line separator, no cells
      "\u200b",   // zero width space, no cells
      "e\u0301",  // e with combining acute, one cell
  };
  int mismatches = 0;
  e2e::ForEachText(pieces, 5, [&](const std::string& text) {
    for (int limit = 1; limit <= 6; ++limit) {
      int counted = BlockHeight(WrapPlain(text, limit));
      int drawn = BlockHeight(WrapStyled(text, limit));
      if (counted != drawn && ++mismatches <= 5) {
        ADD_FAILURE() << testing::PrintToString(text) << " at " << limit << ": counted " << counted << ", drawn "
                      << drawn;
      }
    }
  });
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace orvo::ui
