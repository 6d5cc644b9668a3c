#include "internal/views/display_text.h"

#include <gtest/gtest.h>

namespace orvo::views {
namespace {

TEST(DisplayTextTest, WhatAScreenMayNotShowRawBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    const char* want;
    // clang-format off
  } cases[] = {
      {"Velmora VM2", "Velmora VM2"},
      {"Вывод 表 😀 e\u0301", "Вывод 表 😀 e\u0301"},      // multi-byte text as it is
      {"\x1b[31mred\x1b[0m", "\uFFFD[31mred\uFFFD[0m"},   // ESC
      {"\x1b]0;title\x07", "\uFFFD]0;title\uFFFD"},       // OSC with BEL
      {"a\nb\rc\td", "a\uFFFDb\uFFFDc\uFFFDd"},             // LF, CR, tab
      {std::string("nul\0", 4), "nul\uFFFD"},
      {"del\x7f", "del\uFFFD"},
      {"\xc2\x9b" "1m", "\uFFFD1m"},                       // C1 CSI, U+009B
      {"\xc2\x85", "\uFFFD"},                              // C1 NEL, U+0085
      {"\xc2\x80\xc2\x9f", "\uFFFD\uFFFD"},                 // U+0080 and U+009F, the ends of C1
      {"\xc2\xa0", "\xc2\xa0"},                            // no-break space is text
      {"evil\u202etxt.exe", "evil\uFFFDtxt.exe"},             // right-to-left override
      {"\u2066a\u2069\u200e\u200f\u061c", "\uFFFDa\uFFFD\uFFFD\uFFFD\uFFFD"},  // isolates, marks
      {"\u200d\u200c", "\u200d\u200c"},                    // zero width joiner and non-joiner shape what is beside them
      {"\u2060\u200b\ufeff", "\uFFFD\uFFFD\uFFFD"},         // word joiner, zero width space, byte-order mark: invisible
      {"a\u2028b", "a\uFFFDb"},                            // line separator
      {"\x9b" "1m", "\uFFFD1m"},                           // bare 0x9B byte
      {"\xff\xfe", "\uFFFD\uFFFD"},
      {"a\xc3", "a\uFFFD"},                                // cut-off sequence
      {"\xe0\x80\xaf", "\uFFFD\uFFFD\uFFFD"},              // overlong
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},              // surrogate
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},    // beyond U+10FFFF
      {"", ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(DisplayText(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace orvo::views
