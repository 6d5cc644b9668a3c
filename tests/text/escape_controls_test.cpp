// Text from elsewhere made fit for a screen: what stays raw, and what each
// notation makes of the rest.
#include "internal/text/escape_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo::text {
namespace {

std::string escaped(std::string_view text, EscapePolicy policy) {
  std::string out;
  AppendEscaped(out, text, policy);
  return out;
}

// One input, what backslash notation makes of it, and what replacement does.
struct Case {
  std::string in;
  std::string backslash;
  std::string replaced;
};

TEST(AppendEscaped, KeepsWhatAScreenShowsRawAndEscapesTheRest) {
  // clang-format off
  const std::vector<Case> cases = {
      {"plain", "plain", "plain"},
      {"test:///a b/c.xml", "test:///a b/c.xml", "test:///a b/c.xml"},
      {"a\"b\\c", "a\"b\\c", "a\"b\\c"},                                // quote, backslash: no quote stands around
      {"Вывод 表 😀 e\u0301", "Вывод 表 😀 e\u0301", "Вывод 表 😀 e\u0301"},  // Cyrillic, CJK, emoji, combining acute
      {"\uFFFD", "\uFFFD", "\uFFFD"},                                   // replacement character itself
      {"\x1b]0;t\a", R"(\x1b]0;t\a)", "\uFFFD]0;t\uFFFD"},              // ESC, BEL
      {std::string("\0\x01", 2), R"(\x00\x01)", "\uFFFD\uFFFD"},        // NUL, SOH
      {"\b\f\n\r\t\v", R"(\b\f\n\r\t\v)", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // the short escapes
      {"\x7f", R"(\x7f)", "\uFFFD"},                                    // DEL
      {"\u0085", R"(\u0085)", "\uFFFD"},                                // C1 next line
      {"\u009b" "1m", R"(\u009b1m)", "\uFFFD" "1m"},                    // C1 control sequence introducer
      {"\u00a0", "\u00a0", "\u00a0"},                                   // no-break space
      {"\u2003", "\u2003", "\u2003"},                                   // em space
      {"\u3000", "\u3000", "\u3000"},                                   // ideographic space
      {"👩\u200d💻", "👩\u200d💻", "👩\u200d💻"},                          // zero width joiner in an emoji sequence
      {"\u200c", "\u200c", "\u200c"},                                   // zero width non-joiner
      {"\u200b", R"(\u200b)", "\uFFFD"},                                // zero width space
      {"\u2060", R"(\u2060)", "\uFFFD"},                                // word joiner
      {"\ufeff", R"(\ufeff)", "\uFFFD"},                                // byte-order mark
      {"\u00ad", R"(\u00ad)", "\uFFFD"},                                // soft hyphen
      {"\u2028", R"(\u2028)", "\uFFFD"},                                // line separator
      {"\u2029", R"(\u2029)", "\uFFFD"},                                // paragraph separator
      {"x\u202ey", R"(x\u202ey)", "x\uFFFDy"},                          // right-to-left override
      {"\u2066\u2069", R"(\u2066\u2069)", "\uFFFD\uFFFD"},              // left-to-right isolate, pop isolate
      {"\u200e\u200f\u061c", R"(\u200e\u200f\u061c)", "\uFFFD\uFFFD\uFFFD"},  // LTR mark, RTL mark, Arabic letter mark
      {"\U000E0001", R"(\U000e0001)", "\uFFFD"},                        // language tag, above the BMP
      {"\U000E0067", R"(\U000e0067)", "\uFFFD"},                        // tag latin small letter g
      {"\ue000", R"(\ue000)", "\uFFFD"},                                // private use
      {"\u0378", R"(\u0378)", "\uFFFD"},                                // unassigned
      {"\uffff", R"(\uffff)", "\uFFFD"},                                // noncharacter
      {"\x9b", R"(\x9b)", "\uFFFD"},                                    // bare C1 byte, not UTF-8
      {"\xff\xc3", R"(\xff\xc3)", "\uFFFD\uFFFD"},                      // never valid; lead byte without its tail
      {"\xc0\x80", R"(\xc0\x80)", "\uFFFD\uFFFD"},                      // overlong NUL
      {"\xed\xa0\x80", R"(\xed\xa0\x80)", "\uFFFD\uFFFD\uFFFD"},        // encoded surrogate
      {"\xf4\x90\x80\x80", R"(\xf4\x90\x80\x80)", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"", "", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(escaped(c.in, {Notation::Backslash}), c.backslash) << c.backslash;
    EXPECT_EQ(EscapeControls(c.in), c.backslash) << c.backslash;
    EXPECT_EQ(escaped(c.in, {Notation::Replacement}), c.replaced) << c.backslash;
  }
}

TEST(AppendEscaped, AQuoteAndTheBackslashGetABackslash) {
  struct QuoteCase {
    char quote;
    std::string in;
    std::string want;
  };
  const std::vector<QuoteCase> cases = {
      {'"', R"(a"b\c)", R"(a\"b\\c)"}, {'"', "it's", "it's"}, {'\'', "'", R"(\')"},
      {'\'', R"(\)", R"(\\)"},         {'\'', "\"", "\""},    {'"', "\"\x1b\\", R"(\"\x1b\\)"},  // ESC between them
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(escaped(c.in, {Notation::Backslash, c.quote}), c.want) << c.want;
}

TEST(AppendEscaped, AppendsToWhatIsThere) {
  std::string out = "Error: ";
  AppendEscaped(out, "a\nb", {});
  AppendEscaped(out, "\x1b", {Notation::Replacement});
  EXPECT_EQ(out, "Error: a\\nb\uFFFD");
}

TEST(EscapeControls, EscapingTwiceChangesNothing) {
  const std::vector<std::string> inputs = {"\x1b[31m\a", std::string("\0\x7f\xc2\x9b\xff", 5), "\u202e\U000E0001",
                                           "a\\x1b", "\u2028\u200b\ufeff"};
  for (const std::string& in : inputs) {
    const std::string once = EscapeControls(in);
    EXPECT_EQ(EscapeControls(once), once) << once;
  }
}

}  // namespace
}  // namespace orvo::text
