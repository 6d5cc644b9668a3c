// How a deadline is worded in seconds, and the line that refuses a value of
// ORVO_TIMEOUT.
#include "internal/views/deadline_words.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::views {
namespace {

using Why = entity::DeadlineRefusal::Why;

TEST(DeadlineWordsTest, DeadlinesAreWordedInSeconds) {
  const struct {
    long long ms;
    std::string text;
  } cases[] = {{10'000, "10 s"}, {20'000, "20 s"},  {2'500, "2.5 s"},     {250, "0.25 s"},
               {1, "0.001 s"},   {1'010, "1.01 s"}, {3'600'000, "3600 s"}};
  for (const auto& c : cases) EXPECT_EQ(DeadlineText(std::chrono::milliseconds(c.ms)), c.text) << c.ms;
}

TEST(DeadlineWordsTest, EachRefusalHasItsLine) {
  const struct {
    Why why;
    std::string value;
    std::string line;
  } cases[] = {
      {Why::Empty, "",
       "Error: ORVO_TIMEOUT: empty; set it to a number of seconds, such as 20 or 2.5, or unset it for 10"},
      {Why::NotANumber, "abc", "Error: ORVO_TIMEOUT: \"abc\" is not a number of seconds (such as 20 or 2.5)"},
      // ESC and a line feed, shown escaped.
      {Why::NotANumber, "5\x1b[2J\n",
       "Error: ORVO_TIMEOUT: \"5\\x1b[2J\\n\" is not a number of seconds (such as 20 or 2.5)"},
      {Why::NotMoreThanZero, "0.000", "Error: ORVO_TIMEOUT: must be more than 0 seconds, not \"0.000\""},
      {Why::FinerThanAMillisecond, "0.0005",
       "Error: ORVO_TIMEOUT: \"0.0005\" is finer than a millisecond (at most three digits after the point)"},
      {Why::TooLong, "3600.001", "Error: ORVO_TIMEOUT: must be at most 3600 s, not \"3600.001\""},
      // A value past what a message shows whole keeps its two ends, "…" (U+2026) between.
      {Why::TooLong, std::string(300, '9'),
       "Error: ORVO_TIMEOUT: must be at most 3600 s, not \"" + std::string(133, '9') + "…" + std::string(66, '9') +
           "\""},
  };
  for (const auto& c : cases) EXPECT_EQ(DeadlineRefusalLine({c.why, c.value}), c.line) << c.value;
}

}  // namespace
}  // namespace orvo::views
