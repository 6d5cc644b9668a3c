// The rule for what a screen shows raw against ICU's general categories, over
// every code point: letters, marks, numbers, punctuation, symbols and space
// separators, and the two joiners; nothing else.
#include "internal/text/shown_raw.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "tests/support/icu_version.h"

namespace orvo::text {
namespace {

TEST(ShownRaw, AgreesWithIcuOnEveryCodePoint) {
  ORVO_SKIP_UNLESS_ICU_READS_UNICODE_15();

  constexpr uint32_t kShownMask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK | U_GC_ZS_MASK;
  int mismatches = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const bool joiner = c == 0x200C || c == 0x200D;
    const bool expected = joiner || (U_GET_GC_MASK(c) & kShownMask) != 0;
    if (ShownRaw(static_cast<char32_t>(c)) != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "U+" << std::hex << c << " expected " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_FALSE(ShownRaw(0x110000));
}

}  // namespace
}  // namespace orvo::text
