// The one UTF-8 decoder against ICU's strict U8_NEXT, an independent reader
// of the same rules (no overlong forms, no surrogates, nothing past
// U+10FFFF). The parser's quoting, the JSON writer, the display filter and
// the cell measure all read UTF-8 through DecodeUtf8, so this pins what each
// of them counts as a character.
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string>

#include "internal/text/utf8.h"

namespace orvo::text {
namespace {

// Whether ICU reads a valid code point at the start of `bytes`, and which.
bool icuDecode(const std::string& bytes, UChar32& cp, int32_t& length) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  int32_t i = 0;
  U8_NEXT(s, i, static_cast<int32_t>(bytes.size()), cp);
  length = i;
  return cp >= 0;
}

// The first two bytes decide validity and length; the third and fourth only
// need to be or not be continuation bytes, so a few values of each stand for
// all. Every view length from 1 to 4 is tried, so a sequence cut short by the
// end of the text is covered too.
TEST(Utf8IcuTest, AgreesWithIcuOnEveryLeadingPair) {
  const unsigned char tails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xE0, 0xFF};
  for (int b0 = 0; b0 < 256; ++b0) {
    for (int b1 = 0; b1 < 256; ++b1) {
      for (unsigned char b2 : tails) {
        for (unsigned char b3 : tails) {
          const char full[4] = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                                static_cast<char>(b3)};
          for (std::size_t n = 1; n <= 4; ++n) {
            const std::string bytes(full, n);
            UChar32 cp;
            int32_t length;
            const bool valid = icuDecode(bytes, cp, length);
            const CodePoint ours = DecodeUtf8(bytes, 0);
            ASSERT_EQ(!ours.invalid, valid)
                << std::hex << b0 << ' ' << b1 << ' ' << int(b2) << ' ' << int(b3) << " of " << n;
            if (valid) {
              ASSERT_EQ(ours.value, static_cast<char32_t>(cp));
              ASSERT_EQ(ours.length, length);
            } else {
              ASSERT_EQ(ours.value, kReplacementCharacter);
              ASSERT_EQ(ours.length, 1);  // never more: the next byte may start a character
            }
          }
          if (b0 < 0xF0) break;  // the fourth byte only matters after a four-byte lead
        }
        if (b0 < 0xE0) break;  // nor the third after a two-byte one
      }
    }
  }
}

}  // namespace
}  // namespace orvo::text
