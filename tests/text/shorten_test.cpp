// Shortening a long URI for a message: the beginning and the end with "…"
// (U+2026) between, cut between characters and never inside an escape.
#include "internal/text/shorten.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::text {
namespace {

TEST(ShortenForMessageTest, KeepsTheBeginningAndTheEnd) {
  // Ten characters: six from the front, "…", three from the back, unless a
  // unit at the front does not fit, when the back takes the room.
  struct Case {
    const char* what;
    std::string text;
    std::string want;
  } cases[] = {
      {"empty", "", ""},
      {"ASCII at the limit", "0123456789", "0123456789"},
      {"ASCII one past it", "0123456789A", "012345…89A"},
      {"ASCII far past it", "abcdefghijklmnopqrstuvwxyz", "abcdef…xyz"},
      // é is two bytes: eighteen bytes, nine characters, within the limit.
      {"multibyte within the limit", "ééééééééé", "ééééééééé"},
      {"multibyte at the cut", "éééééééééééé", "éééééé…ééé"},
      {"four-byte character at the cut", "abcde\U0001F600fghij", "abcde\U0001F600…hij"},
      {"a stray byte counts one",
       "abcde\xff"
       "fghij",
       "abcde\xff…hij"},
      // "\x1b" is four characters that stay together: the front stops
      // before it and the back takes the room left.
      {"escape at the front's cut", "abcd\\x1bxyzwvu", "abcd…yzwvu"},
      {"escape at the back's cut", "abcdefgh\\u0085ij", "abcdef…ij"},
      {"short escape at the cut", "abcde\\tfghij", "abcde…ghij"},
      {"escapes within the limit", "ab\\x1bcdef", "ab\\x1bcdef"},
      // A backslash of the text's own, then a real escape.
      {"backslash before an escape", "abcde\\\\x1bfghij", "abcde\\…hij"},
      {"backslash that starts nothing", "abcde\\qfghij", "abcde\\…hij"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenForMessage(c.text, 10), c.want) << c.what;
}

TEST(ShortenForMessageTest, TheDefaultLimitLeavesRoomForAReason) {
  EXPECT_EQ(ShortenForMessage(std::string(200, 'a')), std::string(200, 'a'));
  EXPECT_EQ(ShortenForMessage(std::string(201, 'a')), std::string(133, 'a') + "…" + std::string(66, 'a'));
  const std::string uri = "test:///" + std::string(65536, 'a') + "/node.xml";
  EXPECT_EQ(ShortenForMessage(uri), "test:///" + std::string(125, 'a') + "…" + std::string(57, 'a') + "/node.xml");
}

TEST(ShortenForMessageTest, NoEscapeIsEverCut) {
  for (std::size_t before = 0; before < 24; ++before) {
    const std::string text = std::string(before, 'a') + "\\x1b" + std::string(24 - before, 'b');
    const std::string shown = ShortenForMessage(text, 10);
    for (std::size_t at = shown.find('\\'); at != std::string::npos; at = shown.find('\\', at + 1))
      EXPECT_EQ(shown.substr(at, 4), "\\x1b") << shown;
    ASSERT_NE(shown.find("…"), std::string::npos) << shown;
    EXPECT_LE(shown.size() - 2, 10u) << shown;  // characters: "…" is three bytes
  }
}

TEST(ShortenLongWordsTest, OnlyWordsPastTheLimitAreShortened) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"cannot open 0123456789", "cannot open 0123456789"},  // at the limit
      {"cannot open '0123456789A' now", "cannot open '01234…9A' now"},
      {"0123456789AB  x", "012345…9AB  x"},  // two spaces stay two
      {" 0123456789AB", " 012345…9AB"},
      {"0123456789AB 0123456789AB", "012345…9AB 012345…9AB"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenLongWords(c.text, 10), c.want) << c.text;
}

}  // namespace
}  // namespace orvo::text
