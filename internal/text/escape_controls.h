#pragma once

#include <string>
#include <string_view>

namespace orvo::text {

// "\x" and two hexadecimal digits.
void AppendByteEscape(std::string& out, unsigned char byte);

// For a code point that does not print: appends its escape (\a \b \f \n \r
// \t \v, \xNN for the other C0 controls and DEL, \uNNNN or \UNNNNNNNN for
// the rest) and returns true. For one that prints: appends nothing, false.
bool AppendNonPrintable(std::string& out, char32_t cp);

// Text from elsewhere made safe for one line of a terminal: every code point
// that does not print escaped as AppendNonPrintable does, and every byte
// outside well-formed UTF-8 as \xNN; printable text, quotes and backslashes
// stay as they are. The result is printable, so escaping it again changes
// nothing.
std::string EscapeControls(std::string_view text);

}  // namespace orvo::text
