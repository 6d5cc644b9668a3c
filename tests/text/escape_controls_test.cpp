// Text from elsewhere made safe for a terminal line: the one notation of the
// parser's messages, the service's error lines and the helper's.
#include "internal/text/escape_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo::text {
namespace {

struct Case {
  std::string in;
  std::string want;
};

TEST(EscapeControls, LeavesNothingATerminalActsOn) {
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"test:///a b/c.xml", "test:///a b/c.xml"},
      {"a\"b\\c", "a\"b\\c"},                                     // quotes and backslashes as they are
      {"\x1b]0;title\a", R"(\x1b]0;title\a)"},                    // ESC, BEL
      {std::string("a\0b\n\r\t\x7f", 7), R"(a\x00b\n\r\t\x7f)"},  // NUL, DEL
      {"\b\f\v", R"(\b\f\v)"},
      {"\xc2\x9b"
       "31m",
       R"(\u009b31m)"},                                     // C1 control sequence introducer
      {"\x9b", R"(\x9b)"},                                  // the same as a bare byte
      {"x\u202ey\u2066\u200f", R"(x\u202ey\u2066\u200f)"},  // bidirectional controls
      {"\u2028", R"(\u2028)"},                              // line separator
      {"\U000E0001", R"(\U000e0001)"},                      // language tag, above the BMP
      {"\xff\xc3", R"(\xff\xc3)"},                          // not UTF-8
      {"\xed\xa0\x80", R"(\xed\xa0\x80)"},                  // a surrogate
      {"Вывод 表 😀 список", "Вывод 表 😀 список"},           // printable text as it is
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.in), c.want) << c.want;
}

TEST(EscapeControls, EscapingTwiceChangesNothing) {
  const std::vector<std::string> inputs = {"\x1b[31m\a", std::string("\0\x7f\xc2\x9b\xff", 5), "\u202e\U000E0001",
                                           "a\\x1b"};
  for (const std::string& in : inputs) {
    const std::string once = EscapeControls(in);
    EXPECT_EQ(EscapeControls(once), once) << once;
  }
}

}  // namespace
}  // namespace orvo::text
