#include "internal/text/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvo::text {
namespace {

using Lines = std::vector<std::string_view>;

TEST(LinesTest, SplitsAtEveryLineFeed) {
  struct Case {
    std::string_view text;
    Lines lines;
  } cases[] = {
      {"", {""}},  // the empty text is one empty line
      {"ab", {"ab"}},
      {"ab\ncd", {"ab", "cd"}},
      {"ab\n", {"ab", ""}},  // a final LF ends with an empty line
      {"\n", {"", ""}},
      {"\n\n", {"", "", ""}},
      {"a\r\nb", {"a\r", "b"}},  // CR is text to the splitter
      {"\x1b[1m\nx", {"\x1b[1m", "x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
    Lines seen;
    ForEachLine(c.text, [&](std::string_view line) { seen.push_back(line); });
    EXPECT_EQ(seen, c.lines) << c.text;
  }
}

TEST(LinesTest, LinesAreViewsIntoTheText) {
  const std::string text = "ab\ncd";
  const Lines lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].data(), text.data() + 3);
}

}  // namespace
}  // namespace orvo::text
