#pragma once

#include <string>
#include <string_view>

namespace orvo::width {

// Word-wraps a styled block to `limit` cells. SGR state and hyperlinks are
// closed before every inserted line break and opened again after it, so each
// line stands on its own. A limit below 1 returns the text unchanged.
std::string WrapStyled(std::string_view text, int limit);

}  // namespace orvo::width
