// ORVO_TIMEOUT's values: the deadlines they set, and why the rest are
// refused.
#include "internal/service/deadline.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::service {
namespace {

using std::chrono::milliseconds;
using Why = entity::DeadlineRefusal::Why;

TEST(DeadlineTest, GoodValuesSetTheirDeadline) {
  const struct {
    std::string value;
    long long ms;
  } cases[] = {
      {"20", 20'000},
      {"2.5", 2'500},
      {".25", 250},
      {"7.", 7'000},
      {"0.001", 1},
      {"3600", 3'600'000},
      {"3600.000", 3'600'000},
      {"0010", 10'000},
      {"1.5000000", 1'500},  // zeros past the milliseconds change nothing
      {"00000000000000000000000000001", 1'000},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDeadline(c.value), DeadlineSetting{milliseconds(c.ms)}) << c.value;
}

TEST(DeadlineTest, OtherValuesAreRefusedWithTheirReason) {
  const struct {
    std::string value;
    Why why;
  } cases[] = {
      {"", Why::Empty},
      {"abc", Why::NotANumber},
      {"20s", Why::NotANumber},
      {"-5", Why::NotANumber},
      {"+5", Why::NotANumber},
      {" 5", Why::NotANumber},
      {"1e3", Why::NotANumber},
      {"2,5", Why::NotANumber},
      {"1.2.3", Why::NotANumber},
      {".", Why::NotANumber},
      {"inf", Why::NotANumber},
      {"5\x1b[2J\n", Why::NotANumber},  // ESC and a line feed, kept raw for the message to escape
      {"0", Why::NotMoreThanZero},
      {"0.000", Why::NotMoreThanZero},
      {"0.0005", Why::FinerThanAMillisecond},
      {"3600.001", Why::TooLong},
      {"36000", Why::TooLong},
      {"99999999999999999999999999999", Why::TooLong},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseDeadline(c.value), DeadlineSetting{(entity::DeadlineRefusal{c.why, c.value})}) << c.value;
}

}  // namespace
}  // namespace orvo::service
