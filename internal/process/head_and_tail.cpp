/*
 * Fills the head first, then a ring that overwrites its oldest bytes once full. Split puts the
 * ring back in order and empties both strings for the caller.
 */
#include "internal/process/head_and_tail.h"

#include <algorithm>

namespace orvo::process {

void Append(HeadAndTail& text, std::string_view bytes) {
  const std::size_t headLimit = text.limit / 2;
  if (text.head.size() < headLimit) {
    const std::size_t n = std::min(headLimit - text.head.size(), bytes.size());
    text.head.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  const std::size_t capacity = text.limit - headLimit;
  if (bytes.empty()) return;
  if (text.ring.size() < capacity) {
    const std::size_t n = std::min(capacity - text.ring.size(), bytes.size());
    text.ring.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  if (bytes.empty()) return;
  // The ring is full: each new byte pushes out its oldest one.
  text.dropped += bytes.size();
  // Only the end of so large a chunk can survive. This also catches a capacity of 0, which would
  // leave the loop below no byte to index.
  if (bytes.size() >= capacity) {
    text.ring.assign(bytes.substr(bytes.size() - capacity));
    text.ringStart = 0;
    return;
  }
  for (const char c : bytes) {
    text.ring[text.ringStart] = c;
    text.ringStart = text.ringStart + 1 == capacity ? 0 : text.ringStart + 1;
  }
}

void Split(HeadAndTail& text, std::string& first, std::string& last, std::size_t& dropped) {
  // With limit 5, "abcdefg" in one call leaves head "ab", ring "fge" and ringStart 2; rotating
  // gives "efg".
  std::rotate(text.ring.begin(), text.ring.begin() + static_cast<std::ptrdiff_t>(text.ringStart), text.ring.end());
  text.ringStart = 0;
  first = std::move(text.head);
  if (text.dropped == 0) {
    first += text.ring;
    last.clear();
  } else {
    last = std::move(text.ring);
  }
  dropped = text.dropped;
  text.head.clear();
  text.ring.clear();
}

}  // namespace orvo::process
