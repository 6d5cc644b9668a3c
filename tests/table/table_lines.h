#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace orvo::table {

// The lines of a table joined as Text() joins them: single line feeds, none
// at the end.
inline std::string lines(std::initializer_list<std::string_view> parts) {
  std::string out;
  bool first = true;
  for (std::string_view part : parts) {
    if (!first) out += '\n';
    out += part;
    first = false;
  }
  return out;
}

}  // namespace orvo::table
