#pragma once

#include <string>
#include <string_view>

namespace orvo::views {

// Machine data as a cell shows it: every code point a screen may not show raw
// (text::ShownRaw) and every byte that is not part of well-formed UTF-8
// becomes U+FFFD. A name comes from whoever created the machine; left raw, an
// escape sequence in it would recolour, retitle or rewrite the user's
// terminal, and a line break or carriage return would break the table apart.
// Replacement, not backslash notation: one cell for each, so that the cell is
// as wide as the name would be.
std::string DisplayText(std::string_view text);

}  // namespace orvo::views
