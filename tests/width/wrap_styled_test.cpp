/*
 * Compares the exact bytes WrapStyled returns for a text and a limit, so added, lost or reordered
 * sequences all fail. One table covers closing and reopening of styling and hyperlinks around a
 * break, another feeds single SGR parameter lists through the pen, and the last covers malformed
 * sequences. There the break position is the evidence: bytes read as part of a sequence take no
 * cells, so a wrong token boundary moves the line feed.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/width/wrap_styled.h"

namespace orvo::width {
namespace {

struct Case {
  std::string text;
  int limit;
  // Sequences from the text are copied as they came, while those added by the wrap have one fixed
  // form. That tells them apart here: "\x1b[0m" comes from the input and "\x1b[m" is added, and a
  // link ended by ESC backslash is reopened with BEL.
  std::string expected;
  const char* note;
};

// With pen and link both set, the break writes pen reset, link close, line feed, link open, pen. A
// space at the break is dropped under a plain colour or a link, but kept under reverse, background
// or underline, where a blank cell is visible.
TEST(WrapStyledTest, ClosesAndReopensStylingAtBreaks) {
  // clang-format off
  const Case cases[] = {
      {"\x1b[92mRunning fast\x1b[0m", 7, "\x1b[92mRunning\x1b[m\n\x1b[92mfast\x1b[0m",
       "colour closed before the break and opened after it; no reset at the end"},
      {"\x1b[92mRunning fast", 7, "\x1b[92mRunning\x1b[m\n\x1b[92mfast\x1b[m",
       "reset added at the end while the pen is set"},
      {"\x1b[7mab cd\x1b[m", 3, "\x1b[7mab \x1b[m\n\x1b[7mcd\x1b[m",
       "reverse video: the space is part of the word"},
      {"\x1b[44mab cd\x1b[m", 3, "\x1b[44mab \x1b[m\n\x1b[44mcd\x1b[m", "background: the space is kept"},
      {"\x1b[4mab cd\x1b[m", 3, "\x1b[4mab \x1b[m\n\x1b[4mcd\x1b[m", "underline: the space is kept"},
      {"ab \x1b[1mcd\x1b[m", 3, "ab\n\x1b[1mcd\x1b[m", "SGR inside the word that moves down goes with it"},
      {"\x9b" "1mabcd", 2, "\x9b" "1mab\x1b[m\n\x1b[1mcd\x1b[m", "8-bit CSI is read as SGR"},
      {"\x1b[?1mabcd", 2, "\x1b[?1mab\ncd", "private marker: not SGR"},
      {"\x1b[1 mabcd", 2, "\x1b[1 mab\ncd", "intermediate byte: not SGR"},
      {"\x1b]8;;http://e.x\x07" "ab cd\x1b]8;;\x07", 3,
       "\x1b]8;;http://e.x\x07" "ab\x1b]8;;\x07\n\x1b]8;;http://e.x\x07" "cd\x1b]8;;\x07",
       "hyperlink closed before the break and opened after it"},
      {"\x1b]8;id=7;http://e.x\x1b\\abcd", 2,
       "\x1b]8;id=7;http://e.x\x1b\\ab\x1b]8;;\x07\n\x1b]8;id=7;http://e.x\x07" "cd\x1b]8;;\x07",
       "hyperlink parameters kept, ST-terminated, closed at the end"},
      {"\x1b[31m\x1b]8;;u\x07" "abcd", 2, "\x1b[31m\x1b]8;;u\x07" "ab\x1b[m\x1b]8;;\x07\n\x1b]8;;u\x07\x1b[31mcd\x1b]8;;\x07\x1b[m",
       "pen and link together: link inside the reset"},
      {"\x1b]8;;a;b\x07" "abcd", 2, "\x1b]8;;a;b\x07" "ab\ncd", "four parts: not read as a link"},
      {"\x1b]0;8;;u\x07" "abcd", 2, "\x1b]0;8;;u\x07" "ab\ncd", "OSC 0 is not a hyperlink"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(WrapStyled(c.text, c.limit), c.expected) << c.note;
}

// Each SGR is read into the pen; a word longer than the limit forces a break
// after "ab", where the pen is written back as its own sequence.
TEST(WrapStyledTest, WritesThePenBack) {
  // The pen is written in a fixed order, whatever order was read: attributes by rising number,
  // then foreground, background and underline colour. So "9;8;7;1" comes back as 1;7;8;9 and
  // "38;5;1;1" as 1;38;5;1. Extended colours are written with semicolons even when read with
  // colons.
  struct PenCase {
    std::string params;
    std::string pen;  // the sequence after the break; empty: nothing is written
  } cases[] = {
      {"1;2;3;5;6;7;8;9", "\x1b[1;2;3;5;6;7;8;9m"},
      {"9;8;7;1", "\x1b[1;7;8;9m"},
      {"4", "\x1b[4m"},
      {"4:1", "\x1b[4m"},
      {"4:2", "\x1b[4:2m"},
      {"4:3", "\x1b[4:3m"},
      {"4:4", "\x1b[4:4m"},
      {"4:5", "\x1b[4:5m"},
      {"4:0", ""},
      {"4:7", "\x1b[7m"},  // sub-parameter out of range: underline kept, 7 read as reverse
      {"4;24", ""},
      {"31", "\x1b[31m"},
      {"97", "\x1b[97m"},
      {"41", "\x1b[41m"},
      {"107", "\x1b[107m"},
      {"38;5;200", "\x1b[38;5;200m"},
      {"38:5:200", "\x1b[38;5;200m"},
      {"38;2;1;2;3", "\x1b[38;2;1;2;3m"},
      {"38:2:1:2:3", "\x1b[38;2;1;2;3m"},
      {"38:2::1:2:3", "\x1b[38;2;1;2;3m"},   // empty colour-space id
      {"38:2:0:1:2:3", "\x1b[38;2;1;2;3m"},  // colour-space id 0
      {"48;5;17", "\x1b[48;5;17m"},
      {"48:2:9:8:7", "\x1b[48;2;9;8;7m"},
      {"58;5;9", "\x1b[58;5;9m"},
      {"58:2::10:20:30", "\x1b[58;2;10;20;30m"},
      {"38;5;300", ""},  // no such palette index
      {"38;5;1;1", "\x1b[1;38;5;1m"},
      {"38;3;1;2;3;1", "\x1b[1m"},  // CMY components skipped, not kept
      {"1;0;3", "\x1b[3m"},
      {"1;;3", "\x1b[3m"},  // the missing parameter reads as 0
      {"1;22", ""},
      {"2;3;23", "\x1b[2m"},
      {"5;6;25", ""},
      {"7;27;8;28;9;29", ""},
      {"31;39", ""},
      {"44;49", ""},
      {"58;5;1;59", ""},
      {"1;3;4:3;91;48;5;17;58;2;1;2;3", "\x1b[1;3;4:3;91;48;5;17;58;2;1;2;3m"},
      {"", ""},
      {"1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;3", "\x1b[1;3m"},  // 31 read
      {"1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;3", "\x1b[1m"},  // 32nd ignored
      {"99999999999999999999;1", "\x1b[1m"},  // huge number: ignored, no overflow
  };
  for (const PenCase& c : cases) {
    std::string sgr = "\x1b[" + c.params + "m";
    // An empty pen means no reset either, at the break or at the end: "1;22" gives its own
    // sequence, then "ab\ncd". With "4:1" the original stays untouched before "ab", and only the
    // copy before "cd" takes the pen's form, 4.
    std::string expected = c.pen.empty() ? sgr + "ab\ncd" : sgr + "ab\x1b[m\n" + c.pen + "cd\x1b[m";
    EXPECT_EQ(WrapStyled(sgr + "abcd", 2), expected) << c.params;
  }
}

// Each sequence adds to the pen instead of replacing it; if only the last one counted, 4:3 alone
// would come back. The three are copied separately before "ab" but return as one sequence, with 31
// after 4:3 although it was read first.
TEST(WrapStyledTest, PenAccumulatesOverSequences) {
  EXPECT_EQ(WrapStyled("\x1b[1m\x1b[31m\x1b[4:3mabcd", 2), "\x1b[1m\x1b[31m\x1b[4:3mab\x1b[m\n\x1b[1;4:3;31mcd\x1b[m");
}

// How sequences are cut into tokens shows in where the wrap breaks.
TEST(WrapStyledTest, TokenisesMalformedSequences) {
  // clang-format off
  const Case cases[] = {
      {"\x1b[31\xe8\xa1\xa8\xe8\xa1\xa8", 2, "\x1b[31表\n表", "CSI without final byte ends before the ideograph"},
      {"\x1b[1<abc", 2, "\x1b[1<a\nbc", "CSI ends before a byte outside its classes; < counts a cell"},
      {"\x1b\x1b[1mabcd", 2, "\x1b\x1b[1mab\x1b[m\n\x1b[1mcd\x1b[m", "lone ESC before a CSI"},
      {"\x1b(Babcd", 2, "\x1b(Bab\ncd", "ESC with intermediate and final byte"},
      {"\x1b]0;abc\x1b[mabcd", 2, "\x1b]0;abc\x1b[mab\ncd", "OSC ended by an ESC that starts a new sequence"},
      {"\x1b]0;abc\x1b" "abcd", 2, "\x1b]0;abc\x1b" "abc\nd", "ESC a after an open OSC is an escape sequence of its own"},
      {"\x1b]0;ab\x18" "cdef", 2, "\x1b]0;ab\x18" "cd\nef", "OSC ends before CAN"},
      {"\x1bPq\x1b\\abcd", 2, "\x1bPq\x1b\\ab\ncd", "DCS with final byte then string"},
      {"\x1b_x\x07y\x9c" "abcd", 2, "\x1b_x\x07y\x9c" "ab\ncd", "BEL does not end APC, ST does"},
      {"ab\x1b[", 1, "a\nb\x1b[", "CSI open at the end takes the rest"},
      {"ab\x1b]8;;http", 1, "a\nb\x1b]8;;http\x1b]8;;\x07", "hyperlink open at the end is closed"},
      {"ab\x1b", 1, "a\nb\x1b", "ESC at the end"},
      {"a\xc0" "b", 2, "a\xc0\nb", "byte C0 is a cluster of one U+FFFD"},
      {"a\xa1" "bc", 2, "a\xa1" "b\nc", "stray continuation byte has no width"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(WrapStyled(c.text, c.limit), c.expected) << c.note;
}

}  // namespace
}  // namespace orvo::width
