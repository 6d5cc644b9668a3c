/*
 * Checks that Decimal writes signed 64-bit integers as bare digits, with a minus sign where
 * needed, and that AppendDecimal leaves earlier text in place.
 */
#include "internal/text/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace orvo::text {
namespace {

// The minimum has no positive counterpart in 64 bits, so negating it before writing would
// overflow.
TEST(DecimalTest, WritesPlainDecimal) {
  struct Case {
    std::int64_t value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {238, "238"},
      {-1, "-1"},
      {1000000, "1000000"},  // no separators
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decimal(c.value), c.expected);
}

TEST(DecimalTest, AppendsAfterWhatIsThere) {
  std::string out = "38;5;";
  AppendDecimal(out, 21);
  EXPECT_EQ(out, "38;5;21");
}

}  // namespace
}  // namespace orvo::text
