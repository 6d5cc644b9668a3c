/*
 * Finds the basic colour that stands in for a palette entry by comparing both in HSLuv. The
 * palette is built at compile time; NearestBasic measures its entry against the first 16 with
 * HsluvDistance, which converts both colours through ToHsluv. Saturation there needs maxChroma,
 * the limit of the gamut for that lightness and hue.
 */
#include "internal/style/hsluv.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace orvo::style {
namespace {

// XYZ to linear sRGB, rows for R, G and B.
constexpr double kM[3][3] = {
    {3.240969941904521, -1.537383177570093, -0.498610760293},
    {-0.96924363628087, 1.87596750150772, 0.041555057407175},
    {0.055630079696993, -0.20397695888897, 1.056971514242878},
};

// Linear sRGB to XYZ.
constexpr double kMInv[3][3] = {
    {0.41239079926595, 0.35758433938387, 0.18048078840183},
    {0.21263900587151, 0.71516867876775, 0.072192315360733},
    {0.019330818715591, 0.11919477979462, 0.95053215224966},
};

constexpr double kRefY = 1.0;
constexpr double kRefU = 0.19783000664283;
constexpr double kRefV = 0.46831999493879;
constexpr double kKappa = 903.2962962;
constexpr double kEpsilon = 0.0088564516;

double toLinear(double c) { return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92; }

// The chroma where the ray of hue `h` at lightness `l` leaves the sRGB gamut:
// the nearest of the six gamut edges (each channel at 0 and at 1) in that
// direction.
double maxChroma(double l, double h) {
  // Undoes the lightness formula of ToHsluv: 1560896 is 116 cubed, so this is the Y that belongs
  // to `l`, with the straight segment taking over for dark colours.
  const double sub1 = std::pow(l + 16, 3) / 1560896;
  const double sub2 = sub1 > kEpsilon ? sub1 : l / kKappa;
  const double hrad = h / 360 * 2 * std::numbers::pi;
  const double sinH = std::sin(hrad);
  const double cosH = std::cos(hrad);
  double best = std::numeric_limits<double>::infinity();
  for (const auto& row : kM) {
    const double m1 = row[0], m2 = row[1], m3 = row[2];
    for (int t = 0; t < 2; ++t) {
      const double top1 = (284517 * m1 - 94839 * m3) * sub2;
      const double top2 = (838422 * m3 + 769860 * m2 + 731718 * m1) * l * sub2 - 769860.0 * t * l;
      const double bottom = (632260 * m3 - 126452 * m2) * sub2 + 126452.0 * t;
      const double slope = top1 / bottom;
      const double intercept = top2 / bottom;
      // Each edge is a line v = slope * u + intercept, and this is where the ray meets it. A
      // negative length lies behind the origin; a parallel edge gives infinity or NaN, and the
      // comparison below drops both.
      const double length = intercept / (sinH - slope * cosH);
      if (length >= 0 && length < best) best = length;
    }
  }
  return best;
}

constexpr std::array<Rgb, 256> buildPalette() {
  std::array<Rgb, 256> p{};
  constexpr Rgb basic[16] = {
      {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
      {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xc0, 0xc0, 0xc0},
      {0x80, 0x80, 0x80}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
      {0x00, 0x00, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff},
  };
  for (int i = 0; i < 16; ++i) p[i] = basic[i];
  constexpr std::uint8_t levels[6] = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
  // Index 21 is r 0, g 0, b 5, which gives 00 00 ff.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p[16 + 36 * r + 6 * g + b] = {levels[r], levels[g], levels[b]};
  for (int i = 232; i < 256; ++i) {
    // Runs from 8 at index 232 to 238 at 255, so it fits a byte.
    const auto v = static_cast<std::uint8_t>(8 + 10 * (i - 232));
    p[i] = {v, v, v};
  }
  return p;
}

constexpr std::array<Rgb, 256> kPalette = buildPalette();

}  // namespace

Hsluv ToHsluv(Rgb color) {
  const double rgb[3] = {toLinear(color.r / 255.0), toLinear(color.g / 255.0), toLinear(color.b / 255.0)};
  double xyz[3];
  for (int i = 0; i < 3; ++i) xyz[i] = kMInv[i][0] * rgb[0] + kMInv[i][1] * rgb[1] + kMInv[i][2] * rgb[2];
  const double x = xyz[0], y = xyz[1], z = xyz[2];

  const double yr = y / kRefY;
  double l = yr <= kEpsilon ? yr * kKappa : 116 * std::cbrt(yr) - 16;
  double u = 0, v = 0;
  // Black has x, y and z all 0, and the divider would be 0 too.
  if (l != 0) {
    const double divider = x + 15 * y + 3 * z;
    const double varU = 4 * x / divider;
    const double varV = 9 * y / divider;
    u = 13 * l * (varU - kRefU);
    v = 13 * l * (varV - kRefV);
  }

  const double c = std::sqrt(u * u + v * v);
  double h = 0;
  // Below this chroma the angle is only rounding noise, yet it would weigh in HsluvDistance, so
  // hue stays 0.
  if (c >= 1e-8) {
    h = std::atan2(v, u) * 180 / std::numbers::pi;
    if (h < 0) h += 360;
  }

  double s;
  // At white and black the gamut narrows to a point, so dividing by maxChroma would mean nothing;
  // both ends are settled without calling it.
  if (l > 99.9999999) {
    s = 0;
    l = 100;
  } else if (l < 1e-8) {
    s = 0;
    l = 0;
  } else {
    s = c / maxChroma(l, h) * 100;
  }
  return {h, s, l};
}

double HsluvDistance(Rgb a, Rgb b) {
  const Hsluv p = ToHsluv(a);
  const Hsluv q = ToHsluv(b);
  // Hue can add up to 3.6 where lightness adds at most 1, so it tends to decide: hues 350 and 10
  // count as 3.4 apart.
  const double dh = (p.h - q.h) / 100;
  const double ds = (p.s - q.s) / 100;
  const double dl = (p.l - q.l) / 100;
  return std::sqrt(dh * dh + ds * ds + dl * dl);
}

const std::array<Rgb, 256>& ReferencePalette() { return kPalette; }

int NearestBasic(std::uint8_t index) {
  const Rgb target = kPalette[index];
  int best = 0;
  double bestDistance = std::numeric_limits<double>::max();
  for (int i = 0; i < 16; ++i) {
    const double d = HsluvDistance(target, kPalette[i]);
    // Strictly less, so the first of equals stays. Entry 196 is the same red as entry 9, at
    // distance 0, and gives 9.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace orvo::style
