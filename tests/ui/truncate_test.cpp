/*
 * Runs TruncateToWidth over a table of texts, widths and tails and compares the exact bytes
 * returned, escape sequences included. The cases cover text that fits, tails that fill or exceed
 * the width, wide and combining characters, and sequences before and after the cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/ui/text_width.h"

namespace orvo::ui {
namespace {

// The width counts terminal cells, not bytes, and the tail is paid for out of it: "abcdef" at 4
// with "…" leaves three cells for text, hence "abc…".
struct Case {
  std::string text;
  int width;
  std::string tail;
  std::string expected;
  const char* note;
};

TEST(TruncateTest, CutsToWidthAndKeepsEscapes) {
  const Case cases[] = {
      {"Running", 7, "…", "Running", "fits: unchanged"},
      {"Running", 9, "…", "Running", "narrower than the width: unchanged"},
      {"abc", 0, "…", "", "tail wider than the width"},
      {"abc", 2, "...", "", "tail wider than the width"},
      {"abc", -1, "", "", "negative width"},
      {"abcdef", 3, "...", "...", "tail fills the width"},
      {"abcdef", 4, "…", "abc…", "ellipsis tail"},
      {"abcdef", 4, "", "abcd", "empty tail"},
      {"表表", 3, "", "表", "wide character that does not fit is dropped whole"},
      {"a表b", 3, "…", "a…", "wide character dropped, tail in its place"},
      {"\x1b[92mRunning\x1b[0m", 5, "…", "\x1b[92mRunn…\x1b[0m", "SGR kept around the cut"},
      {"ab\x1b[31mcd\x1b[0m", 3, "…", "ab\x1b[31m…\x1b[0m", "tail goes where the first character was dropped"},
      {"abcd\x1b]8;;http://e.x\x07" "ef\x1b]8;;\x07", 3, "", "abc\x1b]8;;http://e.x\x07\x1b]8;;\x07",
       "hyperlink sequences after the cut survive"},
      {"👨‍👩‍👧x", 2, "", "👨‍👩‍👧", "ZWJ family kept whole"},
      {"e\u0301e\u0301e\u0301", 2, "", "e\u0301e\u0301", "U+0301 combining acute: kept before the cut, dropped after it"},
      {"Вывод списка", 6, "…", "Вывод…", "Cyrillic"},
      {"a\tb\nc", 2, "", "a\tb\n", "controls are written, cells cut after b"},
      {"\xe8\xa1" "abc", 2, "", "\xe8\xa1" "a", "cut ideograph: U+FFFD for the lead, continuation kept as a control"},
  };
  for (const Case& c : cases) {
    // The note is printed on failure because several cases share a text and differ only in width
    // or tail.
    EXPECT_EQ(TruncateToWidth(c.text, c.width, c.tail), c.expected) << c.note;
  }
}

}  // namespace
}  // namespace orvo::ui
