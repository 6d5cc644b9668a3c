#pragma once

#include <array>
#include <cstdint>

namespace orvo::style {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// A colour in HSLuv: hue in degrees [0, 360), saturation and lightness on the
// 0..100 scale of the colour space's own definition.
struct Hsluv {
  double h = 0, s = 0, l = 0;
};

// sRGB (D65) through CIE XYZ, L*u*v* and LCh; saturation is relative to the
// largest chroma the sRGB gamut has at that lightness and hue. Greys get hue 0
// and saturation 0.
Hsluv ToHsluv(Rgb color);

// How far apart two colours look, for picking the nearest basic colour:
// sqrt(((H1 - H2) / 100)^2 + (S1 - S2)^2 + (L1 - L2)^2) with S and L on 0..1.
// The hue difference is deliberately not wrapped at 360.
double HsluvDistance(Rgb a, Rgb b);

// The RGB value of each palette index: the 16 basic colours, the 6x6x6 cube
// and the 24 greys. Used only to find the nearest basic colour.
const std::array<Rgb, 256>& ReferencePalette();

// The basic colour (0-15) nearest to palette entry `index`; a tie keeps the
// lower index.
int NearestBasic(std::uint8_t index);

}  // namespace orvo::style
