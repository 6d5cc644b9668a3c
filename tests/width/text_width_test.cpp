/*
 * Checks cell widths against tables of expected values, then checks TextWidth against
 * detail::TextWidthGeneral, which serves as the reference. The tables pin down clusters, escape
 * sequences and broken UTF-8, and a smaller one covers text with line feeds. The last test only
 * compares two functions with each other, so a mistake shared by both can show up in the tables
 * alone.
 */
#include "internal/width/text_width.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace orvo::width {
namespace {

struct WidthCase {
  // Literals such as "\x7F" "b" are split in two because a hex escape takes in as many hex digits
  // as follow it: joined, the b would become part of the number.
  std::string text;
  int width;
  const char* note;
};

// Width is settled per cluster, not per code point: the five code points of the family give 2, and
// a variation selector changes its base from 1 to 2 or from 2 to 1. Three regional indicators pair
// from the left, so the flag gives 2 and the one left over 2 more.
TEST(TextWidthTest, CountsCellsOfCharactersAndClusters) {
  // clang-format off
  const WidthCase cases[] = {
      {"", 0, "empty text"},
      {"Running", 7, "ASCII"},
      {"Вывод списка", 12, "Cyrillic, East Asian Ambiguous"},
      {"╭─┬─╮", 5, "box drawing, Ambiguous"},
      {"…", 1, "horizontal ellipsis, Ambiguous"},
      {"表", 2, "CJK ideograph, Wide"},
      {"Ａ", 2, "U+FF21 fullwidth A"},
      {"ｱ", 1, "U+FF71 halfwidth katakana"},
      {"😀", 2, "emoji with Emoji_Presentation"},
      {"❤", 1, "U+2764 pictograph without Emoji_Presentation"},
      {"❤\uFE0F", 2, "U+2764 then VS16"},
      {"😀\uFE0E", 1, "U+1F600 then VS15"},
      {"👍🏽", 2, "emoji then skin-tone modifier (Extend)"},
      {"👨‍👩‍👧", 2, "family: pictographs joined by ZWJ"},
      {"e\u0301", 1, "e then U+0301 combining acute"},
      {"表\u0301", 2, "ideograph then combining acute"},
      {"🇩🇪", 2, "flag: two regional indicators"},
      {"🇩🇪🇫", 4, "flag, then a lone regional indicator"},
      {"\u1100\u1161\u11A8", 2, "Hangul L V T jamo: one cluster, the rest adds nothing"},
      {"한", 2, "precomposed Hangul syllable LVT"},
      {"क्षि", 3, "Devanagari: two clusters (no conjunct rule in 15.0), spacing mark counts"},
      {"\u2E3A", 3, "U+2E3A two-em dash"},
      {"\u2E3B", 4, "U+2E3B three-em dash"},
      {"a\u200Bb", 2, "U+200B zero width space (Control)"},
      {"a\u00ADb", 2, "U+00AD soft hyphen (Control)"},
      {"\u200D", 0, "lone ZWJ"},
      {"a\u00A0b", 3, "U+00A0 no-break space"},
      {"\t", 0, "tab"},
      {"a\nb", 2, "line feed takes no cell"},
      {"a\x7F" "b", 2, "DEL"},
  };
  // clang-format on
  for (const WidthCase& c : cases) EXPECT_EQ(TextWidth(c.text), c.width) << c.note;
}

// What a multi-byte character does depends on the open sequence. Inside OSC it is data, so only
// the x after BEL counts; inside CSI it ends the sequence, so e-acute gives 1 and the "1m" behind
// it 2 more. A C0 control such as BEL leaves a CSI open, and "2m" still finishes it.
TEST(TextWidthTest, StepsOverEscapeSequences) {
  // clang-format off
  const WidthCase cases[] = {
      {"\x1b[92mRunning\x1b[0m", 7, "SGR around a word"},
      {"\x1b]8;;http://e.x\x07link\x1b]8;;\x07", 4, "hyperlink, BEL-terminated"},
      {"\x1b]0;title\x1b\\ab", 2, "OSC ended by ESC backslash"},
      {"\x1b]0;title\x9c" "ab", 2, "OSC ended by 8-bit ST"},
      {"\x1b]0;title", 0, "OSC left open"},
      {"\x1b]0;t\xc3\xa9\x07x", 1, "UTF-8 inside OSC stays inside"},
      {"\x1bPq#0;1\x1b\\x", 1, "DCS string"},
      {"\x1bP\x1b\\ab", 0, "ESC right after DCS introducer enters the DCS string"},
      {"\x1b_ab\xc3\xa9" "cd", 3, "UTF-8 inside APC ends it: e-acute and cd count"},
      {"\x1bXab\x18" "cd", 2, "CAN cancels SOS"},
      {"\x1b[3\xc3\xa9" "1m", 3, "UTF-8 inside CSI counts, and so does the rest"},
      {"\x1b[3\x1a" "ab", 2, "SUB cancels CSI"},
      {"\x9b" "31mab", 2, "8-bit CSI"},
      {"\x1b(Bab", 2, "ESC with intermediate"},
      {"\x1b\xe8\xa1\xa8", 2, "ESC then an ideograph"},
      {"\x1b[1;\x07" "2mab", 2, "C0 control inside CSI"},
      {"a\x85" "b", 2, "C1 NEL"},
      {"a\xff" "b", 2, "byte FF counts nothing"},
  };
  // clang-format on
  for (const WidthCase& c : cases) EXPECT_EQ(TextWidth(c.text), c.width) << c.note;
}

// A failed lead byte gives one cell and the continuation bytes after it none, so F4 90 80 80 adds
// up to 1+0+0+0.
TEST(TextWidthTest, ReadsBadUtf8AsOneReplacementCharacterPerLeadByte) {
  // clang-format off
  const WidthCase cases[] = {
      {"\xc3", 1, "lone lead byte"},
      {"\xe8\xa1", 1, "ideograph cut short: lead reads as U+FFFD"},
      {"\xf0\x9f\x98", 1, "emoji cut short"},
      {"\xed\xa0\x80", 1, "surrogate U+D800"},
      {"\xf4\x90\x80\x80", 1, "above U+10FFFF"},
      {"\xe0\x80\xaf", 1, "overlong three-byte form"},
      {"\xc0\xaf", 0, "C0 never leads a character"},
      {"\x80\x81", 0, "stray continuation bytes are C1 controls"},
      {"\xd0" "A", 2, "lead byte then ASCII"},
  };
  // clang-format on
  for (const WidthCase& c : cases) EXPECT_EQ(TextWidth(c.text), c.width) << c.note;
}

// Width is that of the widest line and height is the number of line feeds plus one: lines of 2, 6
// and 1 cells give 6 by 3, and a trailing line feed opens one more, empty line.
TEST(TextWidthTest, BlockWidthAndHeight) {
  struct Case {
    std::string text;
    int width, height;
  } cases[] = {
      {"", 0, 1}, {"\n", 0, 2}, {"ab\n", 2, 2}, {"ab\n表表表\nc", 6, 3}, {"\x1b[1mab\x1b[m\ncd", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlockWidth(c.text), c.width) << c.text;
    EXPECT_EQ(BlockHeight(c.text), c.height) << c.text;
  }
}

TEST(TextWidthFastPathTest, EqualsTheGeneralPath) {
  // Every byte at every position of a run of printable ASCII long enough to
  // take the fast path, after each kind of opening.
  const char* prefixes[] = {"", "\x1b", "\x1b[", "\x1b]", "\xe8\xa1", "\x1bP", "\x1b_", "x"};
  for (const char* prefix : prefixes) {
    for (int pos = 0; pos < 20; ++pos) {
      for (int b = 0; b < 256; ++b) {
        std::string s = std::string(prefix) + std::string(20, 'q');
        // Indexing from the end of the prefix keeps the opening intact: after ESC [ position 0 is
        // s[2]. Byte 0 is tried too, which std::string holds like any other.
        s[std::strlen(prefix) + pos] = static_cast<char>(b);
        ASSERT_EQ(TextWidth(s), detail::TextWidthGeneral(s)) << "prefix " << prefix << " pos " << pos;
      }
    }
  }
  // Random text over the bytes that matter to either path.
  const std::string alphabet[] = {"a",      " ",        "~",    "\x1b",   "[",      "]",         "m",      "\x07",
                                  "\\",     "\n",       "\x7f", "\x9b",   "\x9c",   "\x18",      "表",     "😀",
                                  "\u0301", "\xe8",     "\xa1", "\xff",   "1",      ";",         "P",      "_",
                                  "\u200d", "\u0600",   "🇩",    "\u1100", "\u1161", "\uAC00",    "\ufe0f", "\u0903",
                                  "\u200b", "\xc2\x85", "\xc3", "Ж",      "❤",      "\U0001F3FD"};
  // The fixed seed makes a failing text come up again on the next run.
  std::mt19937 rng(7);
  for (int n = 0; n < 100000; ++n) {
    std::string s;
    int len = static_cast<int>(rng() % 48);
    // Lengths run from 0 to 47 pieces, not bytes. Lone pieces can join across their edges: E8 A1
    // A1 becomes a valid character, E8 A1 before "a" a broken one.
    for (int k = 0; k < len; ++k) s += alphabet[rng() % std::size(alphabet)];
    ASSERT_EQ(TextWidth(s), detail::TextWidthGeneral(s)) << s;
  }
}

}  // namespace
}  // namespace orvo::width
