/*
 * Checks NextCluster against the Unicode grapheme break conformance file, the ASCII properties
 * against the generated table, and DecodeUtf8 against well-formed and malformed bytes. For the
 * conformance file, each line is turned into UTF-8 by Utf8 together with a list of expected end
 * offsets, and that list is compared with the one Boundaries collects by walking NextCluster over
 * the same text. Both lists count bytes, not code points, so they agree only if Utf8 encodes
 * correctly too.
 */
#include "internal/ui/grapheme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal/ui/unicode_tables.h"

namespace orvo::ui {
namespace {

// The lead byte carries the high bits and each continuation byte the next six, so U+0301 becomes
// CC 81: 0x301 >> 6 is 0x0C, and the low six bits are 1.
std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Each end is fed back as the next start, so the loop finishes only if NextCluster moves past pos
// on each call. Empty text gives an empty list.
std::vector<std::size_t> Boundaries(std::string_view text) {
  std::vector<std::size_t> ends;
  for (std::size_t pos = 0; pos < text.size();) {
    pos = NextCluster(text, pos).end;
    ends.push_back(pos);
  }
  return ends;
}

// Every line of the conformance file: the text and where clusters end, in
// bytes, as the "÷" marks give them.
TEST(GraphemeTest, PassesTheConformanceFile) {
  const char* path = "/usr/share/unicode/auxiliary/GraphemeBreakTest.txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot read " << path << " (Debian package unicode-data)";
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    // With no '#' in the line, find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string text;
    std::vector<std::size_t> expected;
    for (std::string field; fields >> field;) {
      if (field == "÷") {
        // The mark that opens a line stands at offset 0, where no cluster ends, so it is skipped.
        // "÷ 0020 ÷ 0020 ÷" gives the ends 1 and 2.
        if (!text.empty()) expected.push_back(text.size());
      } else if (field != "×") {
        text += Utf8(static_cast<char32_t>(std::stoul(field, nullptr, 16)));
      }
    }
    if (text.empty()) continue;
    ++cases;
    EXPECT_EQ(Boundaries(text), expected) << line;
  }
  // A file with nothing but comments would otherwise pass without a single comparison.
  EXPECT_GT(cases, 0) << "no test lines read from " << path;
}

// The hand-written ASCII properties agree with the generated table.
TEST(GraphemeTest, AsciiPropertiesEqualTheTable) {
  for (char32_t cp = 0; cp < 0x80; ++cp) {
    EXPECT_EQ(PropertiesOf(cp), CodePointProperties(cp)) << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  char32_t value;
  int length;
};

TEST(GraphemeTest, DecodesUtf8AndReadsEveryBadByteAsOneReplacement) {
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
  for (const DecodeCase& c : cases) {
    CodePoint cp = DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(cp.value, c.value) << c.name;
    EXPECT_EQ(cp.length, c.length) << c.name;
    // No valid case here decodes to U+FFFD, so the expected value also tells the expected flag. A
    // well-formed EF BF BD would need a field of its own.
    EXPECT_EQ(cp.invalid, c.value == 0xFFFD) << c.name;
  }
}

}  // namespace
}  // namespace orvo::ui
