#pragma once

#include <span>
#include <string>
#include <string_view>

#include "internal/style/color_mode.h"

namespace orvo::style {

// One run of text with its attributes: ESC "[" parameters joined by ";" "m",
// the text, and the full reset ESC "[0m". Under Plain, or with no parameters,
// the text comes back unchanged. The text itself is not examined.
std::string WrapRun(ColorMode mode, std::span<const std::string> parameters, std::string_view text);

// WrapRun appended to `out`, for callers that build a block run by run.
void AppendRun(std::string& out, ColorMode mode, std::span<const std::string> parameters, std::string_view text);

}  // namespace orvo::style
