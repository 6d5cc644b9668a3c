#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::cmdline {

// Double-quoted, with \" and \\, and what a screen may not show raw
// (text::ShownRaw) in backslash notation (\a \b \f \n \r \t \v, \xNN for
// other control characters and for bytes that are not UTF-8, \uNNNN or
// \UNNNNNNNN for other code points). Text that is shown raw, Cyrillic
// included, stays as it is.
std::string Quote(std::string_view text);

// The first character of `text` as a character literal: 'x', '\'', '\n',
// '\x01', 'ж' (the whole UTF-8 sequence, as a mistyped shorthand on another
// keyboard layout is), '\u0085' for one a screen may not show raw, and '\xNN'
// for a byte that starts no valid sequence.
std::string QuoteCharacter(std::string_view text);

// Bytes of the first character of `text`: its UTF-8 sequence, or 1 for a
// byte that starts no valid one; 0 for "".
std::size_t CharacterLength(std::string_view text);

// Between backquotes when the text can stand there (valid UTF-8, no
// backquote, nothing a screen may not show raw but tabs), else Quote().
std::string QuoteBackquoted(std::string_view text);

// A list as "[" + the items, each QuoteBackquoted, separated by spaces + "]".
std::string QuoteList(const std::vector<std::string>& items);

}  // namespace orvo::cmdline
