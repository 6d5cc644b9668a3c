#pragma once

// Exhaustive checks over short inputs: every text up to a few pieces long.

#include <span>
#include <string>

namespace orvo::e2e {

// Calls `use` with every text of 1 to `longest` pieces, each of them any of
// `pieces`, shortest first.
template <typename Use>
void ForEachText(std::span<const std::string> pieces, int longest, Use use) {
  const size_t kinds = pieces.size();
  size_t count = 1;
  for (int length = 1; length <= longest; ++length) {
    count *= kinds;
    for (size_t n = 0; n < count; ++n) {
      std::string text;
      size_t rest = n;
      for (int k = 0; k < length; ++k, rest /= kinds) text += pieces[rest % kinds];
      use(text);
    }
  }
}

}  // namespace orvo::e2e
