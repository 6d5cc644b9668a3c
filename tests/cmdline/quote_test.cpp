// How user text appears inside messages: %q, character literals and the
// backquoted help topics.
#include "cmdline/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orvo::cmdline {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(Quote, EscapesWhatDoesNotPrintAndKeepsTheRest) {
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"lst", R"("lst")"},
      {"a\"b\\c", R"("a\"b\\c")"},                    // quote and backslash
      {"it's", R"("it's")"},                          // single quote stays
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},      // the short escapes
      {std::string("\x00", 1), R"("\x00")"},          // NUL
      {"\x01\x1b[31m\x7f", R"("\x01\x1b[31m\x7f")"},  // C0, ESC, DEL
      {"\xc2\x85", R"("\u0085")"},                    // C1 next line, as a code point
      {"\xc2\xa0", "\"\xc2\xa0\""},                   // no-break space: a blank cell, shown raw
      {"\xe2\x80\x8b", R"("\u200b")"},                // zero-width space (format)
      {"\xef\xbb\xbf", R"("\ufeff")"},                // byte-order mark
      {"\xcd\xb8", R"("\u0378")"},                    // unassigned
      {"\xee\x80\x80", R"("\ue000")"},                // private use
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},        // language tag, beyond the BMP
      {"список", R"("список")"},                      // Cyrillic prints
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},   // emoji prints
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},           // an encoded U+FFFD prints
      {"\xff", R"("\xff")"},                          // never valid in UTF-8
      {"\xd0", R"("\xd0")"},                          // lead byte without its tail
      {"a\xd0z", R"("a\xd0z")"},                      // tail replaced by ASCII
      {"\xc0\x80", R"("\xc0\x80")"},                  // overlong NUL
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // encoded surrogate
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // above U+10FFFF
      {"\xe2\x82", R"("\xe2\x82")"},                  // truncated three-byte form
  };
  for (const Case& c : cases) EXPECT_EQ(Quote(c.input), c.expected) << c.expected;
}

TEST(QuoteCharacter, ShowsTheFirstCharacterAsALiteral) {
  const std::vector<Case> cases = {
      {"x", "'x'"},
      {"=", "'='"},
      {"\"", "'\"'"},
      {"'", R"('\'')"},
      {"\\", R"('\\')"},
      {"\n", R"('\n')"},
      {"\x01", R"('\x01')"},
      {"\x1b", R"('\x1b')"},
      {"\x7f", R"('\x7f')"},
      {" ", "' '"},
      {"xyz", "'x'"},
      {"ж", "'ж'"},                                // Cyrillic zhe: the whole letter
      {"жh", "'ж'"},                               // and only the first one
      {"\xd0", R"('\xd0')"},                       // a lead byte alone is no character
      {"\xd0h", R"('\xd0')"},                      // nor one followed by ASCII
      {"\xff", R"('\xff')"},                       // never valid in UTF-8
      {"\xc2\x85", R"('\u0085')"},                 // C1 next line does not print
      {"\xf3\xa0\x80\x81", R"('\U000e0001')"},     // language tag, beyond the BMP
      {"\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'"},  // emoji prints
      {"", "''"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteCharacter(c.input), c.expected) << c.expected;
}

TEST(CharacterLength, CountsOneSequenceOrOneBadByte) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 0},     {"x", 1},        {"жx", 2},       {"\xe2\x82\xac", 3}, {"\xf0\x9f\x98\x80", 4},
      {"\xd0", 1}, {"\xe2\x82", 1}, {"\xc0\x80", 1}, {"\xb6", 1},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(CharacterLength(text), length) << text;
}

TEST(QuoteBackquoted, UsesBackquotesUnlessTheTextCannotStandThere) {
  const std::vector<Case> cases = {
      {"foo", "`foo`"},
      {"", "``"},
      {"a\tb", "`a\tb`"},  // a tab may stand between backquotes
      {"список", "`список`"},
      {"\xc2\xa0", "`\xc2\xa0`"},       // no-break space
      {"a`b", "\"a`b\""},               // backquote
      {"a\nb", R"("a\nb")"},            // line feed
      {"\x7f", R"("\x7f")"},            // DEL
      {"\xef\xbb\xbf", R"("\ufeff")"},  // byte-order mark
      {"\xff", R"("\xff")"},            // invalid UTF-8
      {"\xc2\x9b"
       "1m",
       R"("\u009b1m")"},              // C1 control sequence introducer
      {"a\u202eb", R"("a\u202eb")"},  // right-to-left override
      {"a\u2028b", R"("a\u2028b")"},  // line separator
      {"a\u200bb", R"("a\u200bb")"},  // zero width space
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteBackquoted(c.input), c.expected) << c.expected;
}

TEST(QuoteList, BracketsTheItemsSeparatedBySpaces) {
  EXPECT_EQ(QuoteList({}), "[]");
  EXPECT_EQ(QuoteList({"foo"}), "[`foo`]");
  EXPECT_EQ(QuoteList({"foo", "bar"}), "[`foo` `bar`]");
  EXPECT_EQ(QuoteList({"a b", "c\x01", ""}), "[`a b` \"c\\x01\" ``]");
}

}  // namespace
}  // namespace orvo::cmdline
