#pragma once

#include <chrono>
#include <string_view>
#include <variant>

#include "internal/entity/settings.h"

namespace orvo::service {

// A value of ORVO_TIMEOUT as read: the deadline it sets, or why it cannot.
using DeadlineSetting = std::variant<std::chrono::milliseconds, entity::DeadlineRefusal>;

// Reads a decimal number of seconds ("20", "2.5", ".25"): ASCII digits with
// at most one point, nothing else (no sign, exponent, unit or space), more
// than 0, at most entity::kLongestDeadline, and whole milliseconds (digits
// past the third after the point are zeros).
DeadlineSetting ParseDeadline(std::string_view value);

}  // namespace orvo::service
