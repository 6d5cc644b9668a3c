// The table's ASCII wraps against the general wraps, over every text of the
// letters "a", " " and "-" up to nine bytes at every limit that can matter,
// and over random longer texts of all printable ASCII.
#include "internal/table/table_wrap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "internal/width/text_width.h"
#include "internal/width/wrap_plain.h"
#include "internal/width/wrap_styled.h"

namespace orvo::table {

using width::BlockHeight;
using width::WrapPlain;
using width::WrapStyled;
namespace {

void expectSameWraps(const std::string& text, int limit) {
  std::string fast;
  WrapAsciiStyled(text, limit, fast);
  ASSERT_EQ(fast, WrapStyled(text, limit)) << '"' << text << "\" at " << limit;
  ASSERT_EQ(CountAsciiWrapLines(text, limit), BlockHeight(WrapPlain(text, limit))) << '"' << text << "\" at " << limit;
}

TEST(TableWrapTest, EveryShortTextOfLettersSpacesAndHyphens) {
  const char alphabet[] = {'a', ' ', '-'};
  for (size_t length = 0; length <= 9; ++length) {
    size_t count = 1;
    for (size_t i = 0; i < length; ++i) count *= 3;
    for (size_t n = 0; n < count; ++n) {
      std::string text;
      for (size_t i = 0, k = n; i < length; ++i, k /= 3) text.push_back(alphabet[k % 3]);
      for (int limit = -1; limit <= static_cast<int>(length) + 1; ++limit) expectSameWraps(text, limit);
    }
  }
}

TEST(TableWrapTest, RandomPrintableAscii) {
  std::mt19937 random(20261221);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& ch : text) {
      // Mostly letters, spaces and hyphens, where the wraps decide things.
      const unsigned pick = random() % 10;
      ch = pick < 5   ? static_cast<char>('a' + random() % 3)
           : pick < 8 ? ' '
           : pick < 9 ? '-'
                      : static_cast<char>(0x20 + random() % 95);
    }
    expectSameWraps(text, static_cast<int>(random() % 12));
  }
}

}  // namespace
}  // namespace orvo::table
