#pragma once

#include <string>
#include <string_view>

namespace orvo::views {

// Machine data made safe to show: every control character (C0, DEL, C1, the
// bidirectional marks, embeddings, overrides and isolates) and every byte
// that is not part of well-formed UTF-8 becomes U+FFFD. A name
// comes from whoever created the machine; left raw, an escape sequence in it
// would recolour, retitle or rewrite the user's terminal, and a line break
// or carriage return would break the table apart.
std::string DisplayText(std::string_view text);

}  // namespace orvo::views
