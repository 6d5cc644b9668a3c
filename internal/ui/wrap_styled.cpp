#include "internal/ui/wrap.h"

namespace orvo::ui {

// First cut: plain words only; styling is carried through untouched.
std::string WrapStyled(std::string_view text, int limit) {
  if (text.empty() || limit < 1) return std::string(text);
  return WrapPlain(text, limit);
}

}  // namespace orvo::ui
