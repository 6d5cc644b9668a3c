#pragma once

#include <cstdint>
#include <string>

namespace orvo::text {

// A number in plain decimal: a "-" for negative values, no leading zeros, no
// separators, whatever the locale.
std::string Decimal(std::int64_t value);

// Decimal(value) appended to `out`, for callers that build a text piece by
// piece.
void AppendDecimal(std::string& out, std::int64_t value);

}  // namespace orvo::text
