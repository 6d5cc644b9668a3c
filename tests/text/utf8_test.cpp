#include "internal/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::text {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  char32_t value;
  int length;
};

TEST(Utf8Test, DecodesAndReadsEveryBadByteAsOneReplacement) {
  // clang-format off
  const DecodeCase cases[] = {
      {"ASCII", "A", U'A', 1},
      {"two bytes, Cyrillic В", "\xD0\x92", U'\u0412', 2},
      {"three bytes, 表", "\xE8\xA1\xA8", U'\u8868', 3},
      {"four bytes, 😀", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"highest scalar U+10FFFF", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"stray continuation byte", "\x80", 0xFFFD, 1},
      {"overlong C0 lead", "\xC0\xAF", 0xFFFD, 1},
      {"overlong C1 lead", "\xC1\xBF", 0xFFFD, 1},
      {"overlong three-byte form", "\xE0\x80\xAF", 0xFFFD, 1},
      {"overlong four-byte form", "\xF0\x80\x80\xAF", 0xFFFD, 1},
      {"surrogate U+D800", "\xED\xA0\x80", 0xFFFD, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1},
      {"lead byte F5", "\xF5\x80\x80\x80", 0xFFFD, 1},
      {"byte FF", "\xFF", 0xFFFD, 1},
      {"truncated two-byte", "\xD0", 0xFFFD, 1},
      {"truncated three-byte", "\xE8\xA1", 0xFFFD, 1},
      {"truncated four-byte", "\xF0\x9F\x98", 0xFFFD, 1},
      {"lead then ASCII", "\xD0" "A", 0xFFFD, 1},
  };
  // clang-format on
  for (const DecodeCase& c : cases) {
    CodePoint cp = DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(cp.value, c.value) << c.name;
    EXPECT_EQ(cp.length, c.length) << c.name;
    EXPECT_EQ(cp.invalid, c.value == 0xFFFD) << c.name;
  }
}

// A decode reads only the bytes it is given: a sequence cut short by the end
// of the view is invalid even when the bytes behind it would complete it.
TEST(Utf8Test, StopsAtTheEndOfTheView) {
  const std::string bytes = "\xE8\xA1\xA8";
  EXPECT_TRUE(DecodeUtf8(std::string_view(bytes).substr(0, 2), 0).invalid);
  EXPECT_EQ(DecodeUtf8(bytes, 0).length, 3);
  EXPECT_TRUE(DecodeUtf8(bytes, 1).invalid);  // a continuation byte starts nothing
}

TEST(Utf8Test, EncodesEveryScalarValueAsItDecodes) {
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // surrogates have no UTF-8 form
    std::string s;
    AppendUtf8(s, cp);
    const CodePoint back = DecodeUtf8(s, 0);
    ASSERT_FALSE(back.invalid) << std::hex << static_cast<unsigned>(cp);
    ASSERT_EQ(back.value, cp);
    ASSERT_EQ(back.length, s.size());
  }
}

}  // namespace
}  // namespace orvo::text
