#pragma once

#include <string>
#include <string_view>

#include "internal/style/color_mode.h"

namespace orvo::style {

// A colour text interpreted for one colour mode.
enum class ColorKind {
  None,     // no colour: adds no parameter
  Basic,    // index 0-15
  Indexed,  // index 16-255
};

struct ResolvedColor {
  ColorKind kind = ColorKind::None;
  int index = 0;  // palette index, 0-255; 0 for None

  friend bool operator==(const ResolvedColor&, const ResolvedColor&) = default;
};

// Interprets a colour text (a decimal palette index such as "21", with an
// optional sign) for `mode`. Empty text, anything that is not a decimal
// integer, and numbers outside 0-255 give None; so does mode Plain. Basic
// colours are never converted; under Basic16 palette colours become the
// nearest basic colour.
ResolvedColor ResolveColor(std::string_view text, ColorMode mode);

// The SGR parameter of a resolved colour as foreground or background: "94",
// "104", "38;5;21", "48;5;21"; the empty text for None.
std::string ColorParameter(const ResolvedColor& color, bool background);

}  // namespace orvo::style
