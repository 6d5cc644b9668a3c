/*
 * Formats 64-bit integers through a small stack buffer.
 */
#include "internal/text/decimal.h"

#include <charconv>

namespace orvo::text {

void AppendDecimal(std::string& out, std::int64_t value) {
  char buffer[24];  // 19 digits and a sign
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string Decimal(std::int64_t value) {
  std::string out;
  AppendDecimal(out, value);
  return out;
}

}  // namespace orvo::text
