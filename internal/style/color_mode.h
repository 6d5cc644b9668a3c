#pragma once

namespace orvo::style {

// What standard output is given. The order matters to nobody but is fixed:
// richest first.
enum class ColorMode {
  TrueColor,   // 24-bit colour; this program writes palette indices only
  Palette256,  // the 256-colour palette
  Basic16,     // the 16 basic colours; palette colours 16-255 are reduced
  Plain,       // no escape sequences at all, not even bold or italic
};

}  // namespace orvo::style
