#pragma once

namespace orvo::text {

// Whether a code point prints: a letter, mark, number, punctuation or symbol of
// Unicode 15.0, or the ASCII space.
bool IsPrintable(char32_t cp);

}  // namespace orvo::text
