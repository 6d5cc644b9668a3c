#pragma once

#include <chrono>
#include <string>

#include "internal/entity/settings.h"

namespace orvo::views {

// A deadline as a message words it, in seconds: "20 s", "2.5 s", "0.25 s".
std::string DeadlineText(std::chrono::milliseconds deadline);

// The line that refuses a value of ORVO_TIMEOUT, "Error: ORVO_TIMEOUT:
// <reason>", the value in it escaped and shortened as a URI is, without a
// line feed.
std::string DeadlineRefusalLine(const entity::DeadlineRefusal& refusal);

}  // namespace orvo::views
