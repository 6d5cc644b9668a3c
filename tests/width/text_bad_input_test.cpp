// Hostile and oversized input: every function gives a defined result, and
// the large cases would run for hours if any of them were quadratic.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "internal/width/text_width.h"
#include "internal/width/truncate.h"
#include "internal/width/wrap_plain.h"
#include "internal/width/wrap_styled.h"

namespace orvo::width {
namespace {

constexpr std::size_t kTenMegabytes = 10'000'000;
constexpr std::size_t kStringDataCap = 4u << 20;

int CountLines(const std::string& s) {
  int n = 1;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(TextBadInputTest, TenMegabyteWord) {
  const std::string word(kTenMegabytes, 'a');
  EXPECT_EQ(TextWidth(word), 10'000'000);
  EXPECT_EQ(TruncateToWidth(word, 5, "…"), "aaaa…");

  std::string styled = WrapStyled(word, 80);
  EXPECT_EQ(CountLines(styled), 125'000);
  EXPECT_EQ(styled.size(), kTenMegabytes + 124'999);
  EXPECT_EQ(styled.substr(0, 82), std::string(80, 'a') + "\na");

  std::string plain = WrapPlain(word, 1);
  EXPECT_EQ(plain.size(), 2 * kTenMegabytes - 1);
  EXPECT_EQ(plain.substr(0, 6), "a\na\na\n");
}

TEST(TextBadInputTest, TenMegabytesOfSpacesAndOfSequences) {
  const std::string spaces = "a" + std::string(kTenMegabytes, ' ') + "b";
  EXPECT_EQ(WrapStyled(spaces, 3), "a\nb");
  EXPECT_EQ(WrapPlain(spaces, 3), "a\nb");

  std::string sgr;
  for (int i = 0; i < 2'000'000; ++i) sgr += "\x1b[1m";
  EXPECT_EQ(TextWidth(sgr), 0);
  EXPECT_EQ(WrapStyled(sgr + "abcd", 2), sgr + "ab\x1b[m\n\x1b[1mcd\x1b[m");
  EXPECT_EQ(WrapPlain(sgr + "abcd", 2), sgr + "ab\ncd");
  EXPECT_EQ(TruncateToWidth(sgr + "abcd", 2, ""), sgr + "ab");
}

TEST(TextBadInputTest, SgrWithMillionsOfParameters) {
  // Only the first 31 parameters are read: the 3 at the end is ignored.
  std::string sgr = "\x1b[";
  for (int i = 0; i < 5'000'000; ++i) sgr += "1;";
  sgr += "3m";
  EXPECT_EQ(WrapStyled(sgr + "abcd", 2), sgr + "ab\x1b[m\n\x1b[1mcd\x1b[m");
}

TEST(TextBadInputTest, StringDataAtAndOverTheCap) {
  // The hyperlink's data is "8;;" and the address.
  const std::string fits = "\x1b]8;;" + std::string(kStringDataCap - 3, 'u') + "\x07";
  const std::string over = "\x1b]8;;" + std::string(kStringDataCap - 2, 'u') + "\x07";
  const std::string reopen = "\x1b]8;;" + std::string(kStringDataCap - 3, 'u') + "\x07";
  EXPECT_EQ(WrapStyled(fits + "ab cd", 3), fits + "ab\x1b]8;;\x07\n" + reopen + "cd\x1b]8;;\x07");
  // A longer one would be written back cut short, so it is not carried over.
  EXPECT_EQ(WrapStyled(over + "ab cd", 3), over + "ab\ncd");

  // Words inside a long link: the link is taken along at every word, which
  // must not mean copying it.
  std::string words;
  for (int i = 0; i < 500'000; ++i) words += "a ";
  EXPECT_EQ(WrapStyled(fits + words, 2'000'000), fits + words + "\x1b]8;;\x07");  // closed at the end

  const std::string open = "\x1b_" + std::string(kTenMegabytes, 'x');
  EXPECT_EQ(TextWidth("ab" + open), 2);
  EXPECT_EQ(WrapStyled("ab" + open, 1), "a\nb" + open);
  EXPECT_EQ(WrapPlain("ab" + open, 1), "a\nb" + open);
  EXPECT_EQ(TruncateToWidth("abc" + open, 1, ""), "a" + open);
}

TEST(TextBadInputTest, TenMegabytesOfBadUtf8) {
  std::string bad;
  const char* pieces[] = {"\xe8\xa1", "\xc0\xaf", "\xed\xa0\x80", "\x80", "\xf4\x90\x80\x80", "\xff"};
  while (bad.size() < kTenMegabytes) {
    for (const char* p : pieces) bad += p;
  }
  const int width = TextWidth(bad);
  EXPECT_EQ(width, detail::TextWidthGeneral(bad));
  // Per round: the cut ideograph, the surrogate and the too-large lead each
  // read as one U+FFFD; C0, continuation bytes and FF count nothing.
  const std::size_t round = 2 + 2 + 3 + 1 + 4 + 1;
  EXPECT_EQ(width, static_cast<int>(bad.size() / round * 3));
  EXPECT_LE(TextWidth(TruncateToWidth(bad, 1000, "…")), 1000);
  EXPECT_GT(WrapStyled(bad, 7).size(), bad.size());
  EXPECT_GT(WrapPlain(bad, 7).size(), bad.size());
}

// Random bytes, heavy in the ones that steer the readers. Under the
// sanitizers this catches any read past the end; the checks catch cuts that
// overrun their width.
TEST(TextBadInputTest, RandomBytes) {
  const unsigned char steer[] = {0x1b, '[',  ']',  'P',  '_',  'X',  '^',  ';',  ':',  '8',
                                 'm',  '\\', 0x07, 0x18, 0x1a, 0x9b, 0x9c, 0x9d, 0x90, '\n',
                                 ' ',  '-',  '\t', 0xc3, 0xe8, 0xf0, 0xa1, 0x9f, 0x85, 0x7f};
  std::mt19937 rng(11);
  for (int n = 0; n < 30000; ++n) {
    std::string s;
    int len = static_cast<int>(rng() % 40);
    for (int k = 0; k < len; ++k) {
      s += static_cast<char>(rng() % 2 ? steer[rng() % sizeof steer] : rng() % 256);
    }
    int width = static_cast<int>(rng() % 12);
    std::string cut = TruncateToWidth(s, width, "…");
    ASSERT_LE(TextWidth(cut), width) << testing::PrintToString(s);
    std::string wrapped = WrapStyled(s, width);
    std::string plain = WrapPlain(s, width);
    ASSERT_EQ(TextWidth(s), detail::TextWidthGeneral(s));
    if (width < 1) {
      ASSERT_EQ(wrapped, s);
      ASSERT_EQ(plain, s);
    }
  }
}

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> lines(1);
  for (char c : s) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

std::string WithoutSpaces(const std::string& s) {
  std::string kept;
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n') kept += c;
  }
  return kept;
}

// Words, spaces, tabs, hyphens and line feeds, with and without sequences of
// no width between them: no line outgrows the limit, and nothing is lost but
// spaces and tabs at breaks.
TEST(TextBadInputTest, RandomTextStaysInsideTheLimit) {
  const std::string pieces[] = {"a", "b",      "c",  " ",  " ",  "-",       "Ж",
                                "é", "\u0301", "\t", "\n", "表", "\x1b[1m", "\x1b[m"};
  std::mt19937 rng(5);
  for (int n = 0; n < 50000; ++n) {
    std::string s;
    int len = static_cast<int>(rng() % 30);
    bool sequences = n % 2;
    for (int k = 0; k < len; ++k) s += pieces[rng() % (std::size(pieces) - (sequences ? 0 : 2))];
    int limit = 2 + static_cast<int>(rng() % 8);  // 1 cannot hold an ideograph
    std::string styled = WrapStyled(s, limit);
    std::string plain = WrapPlain(s, limit);
    for (const std::string& wrapped : {styled, plain}) {
      for (const std::string& line : Lines(wrapped)) {
        ASSERT_LE(TextWidth(line), limit) << "limit " << limit << ": " << s << " -> " << wrapped;
      }
    }
    ASSERT_EQ(WithoutSpaces(plain), WithoutSpaces(s)) << "limit " << limit << ": " << s;
    if (!sequences) {
      ASSERT_EQ(WithoutSpaces(styled), WithoutSpaces(s)) << "limit " << limit << ": " << s;
    }
  }
}

}  // namespace
}  // namespace orvo::width
