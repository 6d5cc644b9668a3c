// ORVO_TIMEOUT's values: the deadlines they set and the lines that refuse
// the rest; and how a deadline is worded in seconds.
#include "internal/service/deadline.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::service {
namespace {

using std::chrono::milliseconds;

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
  for (const auto& c : cases) {
    const DeadlineSetting setting = ParseDeadline(c.value);
    EXPECT_EQ(setting.refusal, "") << c.value;
    EXPECT_EQ(setting.deadline, milliseconds(c.ms)) << c.value;
  }
}

TEST(DeadlineTest, OtherValuesAreRefusedWithTheirReason) {
  const struct {
    std::string value;
    std::string line;
  } cases[] = {
      {"", "Error: ORVO_TIMEOUT: empty; set it to a number of seconds, such as 20 or 2.5, or unset it for 10"},
      {"abc", "Error: ORVO_TIMEOUT: \"abc\" is not a number of seconds (such as 20 or 2.5)"},
      {"20s", "Error: ORVO_TIMEOUT: \"20s\" is not a number of seconds (such as 20 or 2.5)"},
      {"-5", "Error: ORVO_TIMEOUT: \"-5\" is not a number of seconds (such as 20 or 2.5)"},
      {"+5", "Error: ORVO_TIMEOUT: \"+5\" is not a number of seconds (such as 20 or 2.5)"},
      {" 5", "Error: ORVO_TIMEOUT: \" 5\" is not a number of seconds (such as 20 or 2.5)"},
      {"1e3", "Error: ORVO_TIMEOUT: \"1e3\" is not a number of seconds (such as 20 or 2.5)"},
      {"2,5", "Error: ORVO_TIMEOUT: \"2,5\" is not a number of seconds (such as 20 or 2.5)"},
      {"1.2.3", "Error: ORVO_TIMEOUT: \"1.2.3\" is not a number of seconds (such as 20 or 2.5)"},
      {".", "Error: ORVO_TIMEOUT: \".\" is not a number of seconds (such as 20 or 2.5)"},
      {"inf", "Error: ORVO_TIMEOUT: \"inf\" is not a number of seconds (such as 20 or 2.5)"},
      // ESC and a line feed, shown escaped.
      {"5\x1b[2J\n", "Error: ORVO_TIMEOUT: \"5\\x1b[2J\\n\" is not a number of seconds (such as 20 or 2.5)"},
      {"0", "Error: ORVO_TIMEOUT: must be more than 0 seconds, not \"0\""},
      {"0.000", "Error: ORVO_TIMEOUT: must be more than 0 seconds, not \"0.000\""},
      {"0.0005", "Error: ORVO_TIMEOUT: \"0.0005\" is finer than a millisecond (at most three digits after the point)"},
      {"3600.001", "Error: ORVO_TIMEOUT: must be at most 3600 s, not \"3600.001\""},
      {"36000", "Error: ORVO_TIMEOUT: must be at most 3600 s, not \"36000\""},
      {"99999999999999999999999999999",
       "Error: ORVO_TIMEOUT: must be at most 3600 s, not \"99999999999999999999999999999\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDeadline(c.value).refusal, c.line) << c.value;
}

TEST(DeadlineTest, DeadlinesAreWordedInSeconds) {
  const struct {
    long long ms;
    std::string text;
  } cases[] = {{10'000, "10 s"}, {20'000, "20 s"},  {2'500, "2.5 s"},     {250, "0.25 s"},
               {1, "0.001 s"},   {1'010, "1.01 s"}, {3'600'000, "3600 s"}};
  for (const auto& c : cases) EXPECT_EQ(DeadlineText(milliseconds(c.ms)), c.text) << c.ms;
}

}  // namespace
}  // namespace orvo::service
