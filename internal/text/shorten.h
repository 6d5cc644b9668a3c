#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvo::text {

// The most characters of a URI (or any other text of the user's) a message
// shows: a URI of 64 KiB must not crowd out the reason that follows it.
inline constexpr std::size_t kMessageTextLimit = 200;

// An escaped text (controls already written as "\x1b", "\u0085", "\t" ...)
// cut to at most `limit` characters, counted in code points: its beginning
// and its end with "…" between them, so that two long texts that differ
// only at one end still differ. A text within the limit comes back as it
// is. The cut falls between characters and never inside an escape; bytes
// that are not UTF-8 count one character each.
std::string ShortenForMessage(std::string_view escaped, std::size_t limit = kMessageTextLimit);

// An escaped reason with each of its words (runs between spaces) that is
// longer than `limit` shortened as above, and every other word as it is: a
// path or URI of 64 KiB quoted in a reason must not push the line past what
// a reader keeps of it, while the sentence around it stays whole.
std::string ShortenLongWords(std::string_view escaped, std::size_t limit = kMessageTextLimit);

}  // namespace orvo::text
