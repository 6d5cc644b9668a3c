#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace orvo::service {

// The variable that sets how long a host has to answer, in seconds.
inline constexpr const char* kTimeoutVariable = "ORVO_TIMEOUT";

inline constexpr std::chrono::milliseconds kDefaultDeadline{10'000};
// An hour: longer is a mistake in the value (milliseconds given as seconds)
// more often than a host that needs it.
inline constexpr std::chrono::milliseconds kLongestDeadline{3'600'000};

// A value of ORVO_TIMEOUT as read: the deadline it sets, or the line that
// refuses it.
struct DeadlineSetting {
  std::chrono::milliseconds deadline = kDefaultDeadline;
  // "Error: ORVO_TIMEOUT: <reason>", safe to show, without a line feed;
  // empty when the value is good.
  std::string refusal;
};

// Reads a decimal number of seconds ("20", "2.5", ".25"): ASCII digits with
// at most one point, nothing else (no sign, exponent, unit or space), more
// than 0, at most kLongestDeadline, and whole milliseconds (digits past the
// third after the point are zeros).
DeadlineSetting ParseDeadline(std::string_view value);

// A deadline as a message words it, in seconds: "20 s", "2.5 s", "0.25 s".
std::string DeadlineText(std::chrono::milliseconds deadline);

}  // namespace orvo::service
