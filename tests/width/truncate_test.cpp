#include <gtest/gtest.h>

#include <string>

#include "internal/width/text_width.h"
#include "internal/width/truncate.h"
#include "tests/support/texts.h"

namespace orvo::width {
namespace {

struct Case {
  std::string text;
  int width;
  std::string tail;
  std::string expected;
  const char* note;
};

TEST(TruncateTest, CutsToWidthAndKeepsEscapes) {
  // clang-format off
  const Case cases[] = {
      {"Running", 7, "…", "Running", "fits: unchanged"},
      {"Running", 9, "…", "Running", "narrower than the width: unchanged"},
      {"abc", 0, "…", "", "tail wider than the width"},
      {"abc", 2, "...", "", "tail wider than the width"},
      {"abc", -1, "", "", "negative width"},
      {"abcdef", 3, "...", "...", "tail fills the width"},
      {"abcdef", 4, "…", "abc…", "ellipsis tail"},
      {"abcdef", 4, "", "abcd", "empty tail"},
      {"表表", 3, "", "表", "wide character that does not fit is dropped whole"},
      {"a表b", 3, "…", "a…", "wide character dropped, tail in its place"},
      {"\x1b[92mRunning\x1b[0m", 5, "…", "\x1b[92mRunn…\x1b[0m", "SGR kept around the cut"},
      {"ab\x1b[31mcd\x1b[0m", 3, "…", "ab\x1b[31m…\x1b[0m", "tail goes where the first character was dropped"},
      {"abcd\x1b]8;;http://e.x\x07" "ef\x1b]8;;\x07", 3, "", "abc\x1b]8;;http://e.x\x07\x1b]8;;\x07",
       "hyperlink sequences after the cut survive"},
      {"👨‍👩‍👧x", 2, "", "👨‍👩‍👧", "ZWJ family kept whole"},
      {"e\u0301e\u0301e\u0301", 2, "", "e\u0301e\u0301", "U+0301 combining acute: kept before the cut, dropped after it"},
      {"Вывод списка", 6, "…", "Вывод…", "Cyrillic"},
      {"a\tb\nc", 2, "", "a\tb\n", "controls are written, cells cut after b"},
      {"\xe8\xa1" "abc", 2, "", "\xe8\xa1" "a", "cut ideograph: U+FFFD for the lead, continuation kept as a control"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(TruncateToWidth(c.text, c.width, c.tail), c.expected) << c.note;
  }
}

// A lead byte kept as one U+FFFD cell must not be finished by what is written
// after the cut; it is then written as U+FFFD itself.
TEST(TruncateTest, BytesAfterTheCutNeverFinishAKeptBrokenSequence) {
  // clang-format off
  const Case cases[] = {
      {"\xed'\x81\x81", 1, "", "\xef\xbf\xbd\x81\x81", "lead ED, then C1 bytes 81 81 that would make U+D041, two cells"},
      {"\xe8\xa1'\xa8", 1, "", "\xef\xbf\xbd\xa1\xa8", "lead E8 and A1 kept, byte A8 after the cut would make U+8868"},
      {"\xe8\xa1xy", 1, "\xa8", "\xef\xbf\xbd\xa1\xa8", "a tail starting with a continuation byte A8"},
      {"abc\xa1\xa8", 2, "\xe8", "a\xef\xbf\xbd\xa1\xa8", "a tail ending in lead E8, finished by A1 A8 after it"},
      {"\xed'\x9d" "0;t\x07", 1, "", "\xef\xbf\xbd\x9d" "0;t\x07", "8-bit OSC introducer 9D after the cut kept"},
      {"\xed'\xa1", 1, "", "\xed\xa1", "A1 can never follow lead ED: the lead is left as it is"},
      {"\xe8'\x1b[m", 1, "", "\xe8\x1b[m", "an escape sequence after the cut leaves the lead alone"},
      {"ab\x1b]8;;http://e.x/\u8868\x07" "cd\x1b]8;;\x07", 1, "",
       "a\x1b]8;;http://e.x/\u8868\x07\x1b]8;;\x07", "U+8868 inside a hyperlink after the cut kept as it is"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(TruncateToWidth(c.text, c.width, c.tail), c.expected) << c.note;
  }
}

// A character read inside an escape sequence ends it; when the cut leaves
// the character out, CAN (0x18) ends the sequence in its place, so that the
// tail and the bytes after it are read as they were in the text.
TEST(TruncateTest, ACharacterLeftOutStillEndsTheSequenceItInterrupted) {
  // clang-format off
  const Case cases[] = {
      // 0x90 is the 8-bit DCS introducer: F2 (a broken character, one cell)
      // ends its entry; without it, ESC would open the DCS string and "[=1u"
      // after ESC B2 would be read in the ground state: four cells more.
      {"\xed\x90\xf2\x1b\xa8\x90\x1b\xb2[=1u", 1, "", "\xed\x90\x18\x1b\xa8\x90\x1b\xb2[=1u", "DCS entry ended by F2"},
      {"a\x1b\u8868" "bc", 2, "\u2026", "a\x1b\x18\u2026", "ESC ended by U+8868 where the tail goes"},
      {"ab\x1b[\u00e9\x1b[0m", 1, "", "a\x1b[\x18\x1b[0m", "CSI ended by U+00E9 after the cut"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string cut = TruncateToWidth(c.text, c.width, c.tail);
    EXPECT_EQ(cut, c.expected) << c.note;
    EXPECT_LE(TextWidth(cut), c.width) << c.note;
  }
}

// Every short text of lead bytes, continuation bytes (C1 controls among them)
// and printable bytes is cut to at most the width asked for.
TEST(TruncateTest, BrokenUtf8IsNeverCutWiderThanAsked) {
  const std::string pieces[] = {"\xc3", "\xe8", "\xed", "\xf0", "\x81", "\x90", "\xa1", "a"};
  const std::string tails[] = {"", "\u2026", "\xe8", "\xa1"};  // ellipsis; a lone lead; a lone continuation
  int overruns = 0;
  e2e::ForEachText(pieces, 5, [&](const std::string& text) {
    for (const std::string& tail : tails) {
      for (int width = 1; width <= 3; ++width) {
        std::string cut = TruncateToWidth(text, width, tail);
        if (TextWidth(cut) > width && ++overruns <= 5) {
          ADD_FAILURE() << testing::PrintToString(text) << " at " << width << " with tail "
                        << testing::PrintToString(tail) << ": " << testing::PrintToString(cut);
        }
      }
    }
  });
  EXPECT_EQ(overruns, 0);
}

}  // namespace
}  // namespace orvo::width
