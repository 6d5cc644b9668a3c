#include "internal/views/display_text.h"

#include "internal/text/escape_controls.h"

namespace orvo::views {

std::string DisplayText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  text::AppendEscaped(out, text, {text::Notation::Replacement});
  return out;
}

}  // namespace orvo::views
