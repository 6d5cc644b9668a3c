#pragma once

#include <string>

namespace orvo::text {

inline constexpr char kHexDigits[] = "0123456789abcdef";

// The low `digits` hexadecimal digits of `value`, lowercase, most
// significant first.
inline void AppendHex(std::string& out, char32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

}  // namespace orvo::text
