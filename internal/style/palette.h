#pragma once

#include <span>
#include <string>
#include <string_view>

#include "internal/style/join.h"
#include "internal/style/style.h"

namespace orvo::style {

// The program's palette: indices of the 256-colour terminal palette.
inline constexpr std::string_view Blue = "21";    // extended palette
inline constexpr std::string_view Gray = "238";   // extended palette, dark grey
inline constexpr std::string_view White = "15";   // bright white
inline constexpr std::string_view Red = "9";      // bright red
inline constexpr std::string_view Green = "10";   // bright green
inline constexpr std::string_view Yellow = "11";  // bright yellow

// The program's styles, bound to the default renderer. Built together on
// first use, header first because the next two derive from it; never changed
// afterwards.
const TextStyle& headerStyle();     // italic white on blue, one space each side
const TextStyle& infoStyle();       // the same, white on grey
const TextStyle& subHeaderStyle();  // the same, without background
const TextStyle& errorStyle();      // red text

// `str` in a new style whose only setting is the foreground `color`.
std::string SetColor(std::string_view color, std::string_view str);

std::string Header(std::string_view s);
std::string Info(std::string_view s);

// The blocks side by side, top-aligned, with nothing between them.
std::string StringBar(std::span<const std::string> strs);
template <std::convertible_to<std::string_view>... Texts>
std::string StringBar(const Texts&... strs) {
  return JoinBlocks(AlignTop, strs...);
}

}  // namespace orvo::style
