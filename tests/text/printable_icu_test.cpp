// The table of printable code points against ICU's general categories, over
// every code point: letters, marks, numbers, punctuation and symbols print,
// and of the separators only the ASCII space.
#include "internal/text/printable.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "tests/support/icu_version.h"

namespace orvo::text {
namespace {

TEST(IsPrintable, AgreesWithIcuOnEveryCodePoint) {
  ORVO_SKIP_UNLESS_ICU_READS_UNICODE_15();

  constexpr uint32_t kPrintableMask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  int mismatches = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const bool expected = c == 0x20 || (U_GET_GC_MASK(c) & kPrintableMask) != 0;
    if (IsPrintable(static_cast<char32_t>(c)) != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "U+" << std::hex << c << " expected " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_FALSE(IsPrintable(0x110000));
}

}  // namespace
}  // namespace orvo::text
