#pragma once

#include <string>
#include <string_view>

namespace orvo::width {

// Terminal cells that `text` takes on one line. Escape sequences and control
// characters (line feeds included) take none; a grapheme cluster takes its
// display width.
int TextWidth(std::string_view text);

// The widest line of a block (lines split at LF); 0 for the empty text.
int BlockWidth(std::string_view text);

// The number of LF bytes plus one.
int BlockHeight(std::string_view text);

namespace detail {
// TextWidth without its ASCII fast path: every byte goes through the escape
// recogniser. Kept so that a test can prove the two equal.
int TextWidthGeneral(std::string_view text);
}  // namespace detail

}  // namespace orvo::width
