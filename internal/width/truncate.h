#pragma once

#include <string>
#include <string_view>

namespace orvo::width {

// Cuts `text` to `width` cells and puts `tail` where the first character was
// dropped. Every escape sequence is kept, also after the cut, so a closing
// reset survives. Returns the empty text when the tail alone is too wide.
std::string TruncateToWidth(std::string_view text, int width, std::string_view tail);

}  // namespace orvo::width
