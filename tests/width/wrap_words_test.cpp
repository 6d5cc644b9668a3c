// The two word wraps on text without escape sequences: one table through
// both, since the table counts a cell's lines with WrapPlain and draws them
// with WrapStyled, and the two must break plain text at the same places.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "internal/width/wrap_plain.h"
#include "internal/width/wrap_styled.h"

namespace orvo::width {
namespace {

struct Case {
  std::string text;
  int limit;
  std::string expected;
  const char* note;
};

struct Wrap {
  const char* name;
  std::string (*wrap)(std::string_view, int);
};

const Wrap kWraps[] = {{"WrapPlain", WrapPlain}, {"WrapStyled", WrapStyled}};

TEST(WrapWordsTest, BothWrapsBreakPlainTextAlike) {
  // clang-format off
  const Case cases[] = {
      {"", 5, "", "empty text"},
      {"abc def", 0, "abc def", "limit below 1: unchanged"},
      {"abc def", -3, "abc def", "negative limit: unchanged"},
      {"abcdefghij", 4, "abcd\nefgh\nij", "a word longer than the limit is cut"},
      {"ab cd", 3, "ab\ncd", "the space at the break is dropped"},
      {"ab cd", 5, "ab cd", "fits"},
      {"a-b", 2, "a-\nb", "break after a hyphen"},
      {"ab-cd", 3, "ab-\ncd", "hyphen that fits"},
      {"ab-cd", 2, "ab\n-c\nd", "hyphen that does not fit starts the next word"},
      {"abcd-", 4, "abcd\n-", "hyphen that does not fit moves down"},
      {"abc-d", 4, "abc-\nd", "hyphen fills the line"},
      {"abc -d", 3, "abc\n-d", "space before a hyphen that moves down is dropped"},
      {" aaa", 2, "\naa\na", "a full word after a space moves down whole"},
      {"ab\ncd", 5, "ab\ncd", "line feed kept"},
      {"ab   \ncd", 3, "ab\ncd", "spaces before a line feed that overflow are dropped"},
      {"ab \ncd", 5, "ab \ncd", "spaces before a line feed that fit are kept"},
      {"abc   ", 4, "abc", "trailing spaces that overflow are dropped"},
      {"ab ", 4, "ab ", "trailing spaces that fit are kept"},
      {"ab\tcd", 3, "ab\ncd", "tab is a space"},
      {"Вывод списка", 6, "Вывод\nсписка", "Cyrillic clusters"},
      {"Выdddd", 2, "Вы\ndd\ndd", "a word full of clusters is closed before ASCII grows it"},
      {"表表表", 4, "表表\n表", "wide characters"},
      {"a👨‍👩‍👧b", 2, "a\n👨‍👩‍👧\nb", "ZWJ family is one token of width 2"},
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
  for (const Case& c : cases) {
    for (const Wrap& w : kWraps) EXPECT_EQ(w.wrap(c.text, c.limit), c.expected) << w.name << ": " << c.note;
  }
}

// Where the rules of the two wraps part, each wrap's own result: WrapPlain
// takes vertical tab and CR for spaces and an ASCII letter apart from a mark
// that follows it, and adds no styling; the table never hands it such text
// (its cells are defused), and the line counts still agree.
TEST(WrapWordsTest, WhereTheWrapsDiffer) {
  struct Split {
    std::string text;
    int limit;
    std::string plain, styled;
    const char* note;
  };
  // clang-format off
  const Split cases[] = {
      {"ab\x0b" "cd", 3, "ab\ncd", "ab\x0b" "c\nd", "vertical tab: a space to WrapPlain, no cell to WrapStyled"},
      {"ab\rcd", 3, "ab\ncd", "ab\rc\nd", "carriage return: a space to WrapPlain, no cell to WrapStyled"},
      {"e\u0301e\u0301e\u0301", 2, "e\u0301e\n\u0301e\u0301", "e\u0301e\u0301\ne\u0301",
       "U+0301 combining acute: WrapStyled keeps it with its letter, WrapPlain reads the letter apart"},
      {"abc \x1b[1m x", 3, "abc\x1b[1m\nx", "abc\x1b[1m\x1b[m\n\x1b[1mx\x1b[m",
       "spaces around an SGR at a full line are dropped; WrapStyled closes and reopens it"},
  };
  // clang-format on
  for (const Split& c : cases) {
    EXPECT_EQ(WrapPlain(c.text, c.limit), c.plain) << c.note;
    EXPECT_EQ(WrapStyled(c.text, c.limit), c.styled) << c.note;
  }
}

}  // namespace
}  // namespace orvo::width
