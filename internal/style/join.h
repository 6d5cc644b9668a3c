#pragma once

#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>

#include "internal/style/style.h"

namespace orvo::style {

// Sets blocks side by side with nothing between them. Shorter blocks get
// empty lines placed by `alignment` (0 top, 1 bottom, anything else clamped
// to 0..1 and rounded); every line of a block is padded with plain spaces to
// that block's width, so each line of the result is as wide as all blocks
// together. One block comes back unchanged.
std::string JoinBlocks(Alignment alignment, std::span<const std::string_view> blocks);
std::string JoinBlocks(Alignment alignment, std::span<const std::string> blocks);

template <std::convertible_to<std::string_view>... Blocks>
std::string JoinBlocks(Alignment alignment, const Blocks&... blocks) {
  const std::array<std::string_view, sizeof...(Blocks)> list{std::string_view(blocks)...};
  return JoinBlocks(alignment, std::span<const std::string_view>(list));
}

}  // namespace orvo::style
