#include "internal/service/deadline.h"

#include <algorithm>
#include <string>

namespace orvo::service {
namespace {

using Why = entity::DeadlineRefusal::Why;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

DeadlineSetting refused(Why why, std::string_view value) { return entity::DeadlineRefusal{why, std::string(value)}; }

}  // namespace

DeadlineSetting ParseDeadline(std::string_view value) {
  if (value.empty()) return refused(Why::Empty, value);
  const std::size_t point = value.find('.');
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
  bool digitsOnly = whole.size() + fraction.size() > 0;
  for (char c : whole) digitsOnly = digitsOnly && isDigit(c);
  for (char c : fraction) digitsOnly = digitsOnly && isDigit(c);
  if (!digitsOnly) return refused(Why::NotANumber, value);
  for (std::size_t i = 3; i < fraction.size(); ++i) {
    if (fraction[i] != '0') return refused(Why::FinerThanAMillisecond, value);
  }

  // Counted no further than just past the longest: a thousand digits are
  // still only too many seconds.
  constexpr long long kPastLongest = entity::kLongestDeadline.count() + 1;
  long long ms = 0;
  for (char c : whole) ms = std::min(kPastLongest, ms * 10 + (c - '0') * 1000);
  long long scale = 100;
  for (std::size_t i = 0; i < fraction.size() && i < 3; ++i, scale /= 10) ms += (fraction[i] - '0') * scale;
  if (ms == 0) return refused(Why::NotMoreThanZero, value);
  if (ms > entity::kLongestDeadline.count()) return refused(Why::TooLong, value);
  return std::chrono::milliseconds(ms);
}

}  // namespace orvo::service
