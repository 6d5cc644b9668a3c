#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::cmdline {

// Double-quoted, with \" and \\, the short escapes \a \b \f \n \r \t \v,
// \xNN for other control characters and for bytes that are not UTF-8,
// \uNNNN or \UNNNNNNNN for other runes that do not print. Printable text,
// Cyrillic included, stays as it is.
std::string Quote(std::string_view text);

// A single byte as a character literal: 'x', '\'', '\n', '\x01'. A byte
// outside ASCII is shown as '\xNN': a shorthand is one byte, and that byte
// alone is no character.
std::string QuoteByte(unsigned char byte);

// Between backquotes when the text can stand there (no backquote, no control
// character but tab, no DEL, no byte-order mark, valid UTF-8), else Quote().
std::string QuoteBackquoted(std::string_view text);

// A list as "[" + the items, each QuoteBackquoted, separated by spaces + "]".
std::string QuoteList(const std::vector<std::string>& items);

// The text as Quote() would write it, without the quotes and without
// escaping quotes or backslashes: for user text placed bare in a message,
// so that no escape sequence typed on the command line reaches the terminal.
std::string EscapeControls(std::string_view text);

// Whether a rune prints: a letter, mark, number, punctuation or symbol of
// Unicode 15.0, or the ASCII space.
bool IsPrintable(char32_t rune);

}  // namespace orvo::cmdline
