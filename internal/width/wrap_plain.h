#pragma once

#include <string>
#include <string_view>

namespace orvo::width {

// The word wrap that counts how many lines a table cell needs: no styling is
// tracked and a break is a bare LF. A limit below 1 returns the text unchanged.
std::string WrapPlain(std::string_view text, int limit);

}  // namespace orvo::width
