/*
 * Checks the cluster splitter against Unicode's published break test data by walking each sample
 * with NextCluster and comparing byte offsets, then compares the two property lookups for ASCII.
 */
#include "internal/width/grapheme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal/text/unicode_tables.h"
#include "internal/text/utf8.h"
#include "tests/support/unicode_data.h"

namespace orvo::width {

using text::CodePointProperties;
namespace {

// Each end is the next start, so the loop finishes only if NextCluster moves past pos; empty text
// gives no ends.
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
  const std::string path = unicode_data::Path("auxiliary/GraphemeBreakTest.txt");
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot read " << path;
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string text;
    std::vector<std::size_t> expected;
    for (std::string field; fields >> field;) {
      if (field == "÷") {
        // The mark that opens a line precedes any text and is not a cluster end. "÷ 0020 × 0308 ÷
        // 0020 ÷" expects 3 and 4, as U+0308 takes two bytes.
        if (!text.empty()) expected.push_back(text.size());
      } else if (field != "×") {
        text::AppendUtf8(text, static_cast<char32_t>(std::stoul(field, nullptr, 16)));
      }
    }
    if (text.empty()) continue;
    ++cases;
    EXPECT_EQ(Boundaries(text), expected) << line;
  }
  // Without this, a file holding only comments would pass.
  EXPECT_GT(cases, 0) << "no test lines read from " << path;
}

// The hand-written ASCII properties agree with the generated table.
TEST(GraphemeTest, AsciiPropertiesEqualTheTable) {
  for (char32_t cp = 0; cp < 0x80; ++cp) {
    EXPECT_EQ(PropertiesOf(cp), CodePointProperties(cp)) << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

}  // namespace
}  // namespace orvo::width
