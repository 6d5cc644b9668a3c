#include <gtest/gtest.h>

#include <string>

#include "internal/width/text_width.h"
#include "internal/width/wrap_plain.h"
#include "internal/width/wrap_styled.h"
#include "tests/support/texts.h"

namespace orvo::width {
namespace {

struct Case {
  std::string text;
  int limit;
  std::string expected;
  const char* note;
};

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
}  // namespace orvo::width
