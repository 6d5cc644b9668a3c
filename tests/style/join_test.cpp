#include "internal/style/join.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "internal/width/text_width.h"

namespace orvo::style {

using width::BlockHeight;
using width::BlockWidth;
using width::TextWidth;
namespace {

TEST(JoinBlocks, Cases) {
  struct Case {
    Alignment align;
    std::vector<std::string> blocks;
    std::string want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {AlignTop, {}, ""},
      {AlignTop, {"a\nbbb\n"}, "a\nbbb\n"},  // one block comes back as it is
      {AlignTop, {"a\nbb", "c"}, "a c\nbb "},
      {AlignTop, {"a", "b", "c"}, "abc"},
      {AlignBottom, {"a\nbb\ncc", "x"}, "a  \nbb \nccx"},
      {AlignCenter, {"a\nbb\ncc", "x"}, "a  \nbbx\ncc "},
      {AlignCenter, {"a\nb", "x"}, "a \nbx"},  // half a line rounds away from zero
      {0.3, {"a\nb\nc", "x"}, "a \nbx\nc "},   // round(2 x 0.3) = 1 above
      {2.0, {"a\nb", "x"}, "a \nbx"},          // clamped to the bottom
      {-1.0, {"a\nb", "x"}, "ax\nb "},         // clamped to the top
      {nan, {"a\nb", "x"}, "ax\nb "},          // no position: top
      {AlignTop, {"a\nb", ""}, "a\nb"},        // an empty block is zero cells wide
      {AlignTop, {"", "a"}, "a"},
      {AlignTop, {"a\n", "b"}, "ab\n  "},  // a final LF is an empty last line
      // Escape sequences take no cells and pass through whole.
      {AlignTop, {"\x1b[1mab\x1b[0m\nc", "d"}, "\x1b[1mab\x1b[0md\nc  "},
      // CJK character U+754C takes two cells.
      {AlignTop, {"\xe7\x95\x8c\na", "x\ny\nz"}, "\xe7\x95\x8cx\na y\n  z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.blocks) + " at " + std::to_string(c.align));
    EXPECT_EQ(JoinBlocks(c.align, c.blocks), c.want);
  }
}

TEST(JoinBlocks, VariadicFormMatchesTheList) {
  const std::string owned = "bb\nb";
  EXPECT_EQ(JoinBlocks(AlignTop, "a", owned, std::string_view("c\nc\nc")),
            JoinBlocks(AlignTop, std::vector<std::string>{"a", owned, "c\nc\nc"}));
  EXPECT_EQ(JoinBlocks(AlignBottom), "");
}

// Every line of a join is as wide as the blocks together, whatever their
// shapes, the last block's lines included.
TEST(JoinBlocks, EveryLineIsTheSumOfTheWidths) {
  const std::vector<std::string> blocks{"x\nlonger line\n", "\x1b[92mok\x1b[0m", "\n\n\nz", "\xff\xfe\n\x1b["};
  for (Alignment a : {AlignTop, AlignCenter, AlignBottom, 0.25}) {
    int total = 0;
    for (const std::string& b : blocks) total += BlockWidth(b);
    const std::string joined = JoinBlocks(a, blocks);
    EXPECT_EQ(BlockHeight(joined), 4);
    size_t start = 0;
    while (true) {
      const size_t end = joined.find('\n', start);
      EXPECT_EQ(TextWidth(std::string_view(joined).substr(start, end - start)), total) << a;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
}

}  // namespace
}  // namespace orvo::style
