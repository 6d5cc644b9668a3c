#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvo::process {

// The first and the last bytes of a stream, at most `limit` in all: the
// first half of the limit from its start, the rest from its end, so that
// both the first words and the last ones survive a flood. Never holds more
// than the limit.
struct HeadAndTail {
  std::size_t limit = 0;
  std::string head;
  std::string ring;  // the latest bytes after the head, oldest at `ringStart` once full
  std::size_t ringStart = 0;
  std::size_t dropped = 0;  // bytes between the two that were let go
};

void Append(HeadAndTail& text, std::string_view bytes);

// All of it in `first` when nothing was dropped; otherwise the head in
// `first` and the tail in `last`.
void Split(HeadAndTail& text, std::string& first, std::string& last, std::size_t& dropped);

}  // namespace orvo::process
