#pragma once

#include <string>
#include <string_view>

namespace orvo::table {

// The two word wraps for a text of printable ASCII alone (bytes 0x20 to
// 0x7E), where every byte is one cell and no escape sequence can occur: the
// same results as the general wraps, without their token and state machinery.

// Appends WrapStyled(text, limit) to `out`.
void WrapAsciiStyled(std::string_view text, int limit, std::string& out);

// BlockHeight(WrapPlain(text, limit)): the lines the wrap gives.
long long CountAsciiWrapLines(std::string_view text, int limit);

}  // namespace orvo::table
