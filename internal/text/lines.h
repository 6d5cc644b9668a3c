#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvo::text {

// Calls `fn` with each line of a block, split at LF, in order. The LFs are
// not part of the lines; the empty text is one empty line, and a final LF
// ends with one, so a block of n LFs always has n + 1 lines.
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  while (true) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      fn(text);
      return;
    }
    fn(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
}

// The lines of a block as ForEachLine gives them, as views into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace orvo::text
