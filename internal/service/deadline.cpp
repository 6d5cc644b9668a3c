#include "internal/service/deadline.h"

#include <algorithm>

#include "internal/text/message_line.h"

namespace orvo::service {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

DeadlineSetting refused(std::string reason) {
  DeadlineSetting setting;
  setting.refusal = "Error: ";
  setting.refusal += kTimeoutVariable;
  setting.refusal += ": ";
  setting.refusal += reason;
  return setting;
}

// The value inside a reason: escaped and shortened, as a URI would be.
std::string quoted(std::string_view value) {
  std::string out = "\"";
  out += text::MessageURI(value);
  out += '"';
  return out;
}

}  // namespace

DeadlineSetting ParseDeadline(std::string_view value) {
  if (value.empty()) return refused("empty; set it to a number of seconds, such as 20 or 2.5, or unset it for 10");
  const std::size_t point = value.find('.');
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
  bool digitsOnly = whole.size() + fraction.size() > 0;
  for (char c : whole) digitsOnly = digitsOnly && isDigit(c);
  for (char c : fraction) digitsOnly = digitsOnly && isDigit(c);
  if (!digitsOnly) return refused(quoted(value) + " is not a number of seconds (such as 20 or 2.5)");
  for (std::size_t i = 3; i < fraction.size(); ++i) {
    if (fraction[i] != '0')
      return refused(quoted(value) + " is finer than a millisecond (at most three digits after the point)");
  }

  // Counted no further than just past the longest: a thousand digits are
  // still only too many seconds.
  constexpr long long kPastLongest = kLongestDeadline.count() + 1;
  long long ms = 0;
  for (char c : whole) ms = std::min(kPastLongest, ms * 10 + (c - '0') * 1000);
  long long scale = 100;
  for (std::size_t i = 0; i < fraction.size() && i < 3; ++i, scale /= 10) ms += (fraction[i] - '0') * scale;
  if (ms == 0) return refused("must be more than 0 seconds, not " + quoted(value));
  if (ms > kLongestDeadline.count())
    return refused("must be at most " + DeadlineText(kLongestDeadline) + ", not " + quoted(value));
  DeadlineSetting setting;
  setting.deadline = std::chrono::milliseconds(ms);
  return setting;
}

std::string DeadlineText(std::chrono::milliseconds deadline) {
  const long long ms = deadline.count();
  std::string text = std::to_string(ms / 1000);
  if (const long long rest = ms % 1000; rest != 0) {
    std::string digits = std::to_string(1000 + rest).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += '.';
    text += digits;
  }
  return text + " s";
}

}  // namespace orvo::service
