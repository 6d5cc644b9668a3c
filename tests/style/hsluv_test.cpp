#include "internal/style/hsluv.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::style {
namespace {

TEST(ReferencePalette, BasicCubeAndGreyEntries) {
  const auto& p = ReferencePalette();
  struct Case {
    int index;
    Rgb rgb;
  };
  // clang-format off
  const Case cases[] = {
      {0, {0x00, 0x00, 0x00}},   {1, {0x80, 0x00, 0x00}},   {7, {0xc0, 0xc0, 0xc0}},
      {8, {0x80, 0x80, 0x80}},   {9, {0xff, 0x00, 0x00}},   {12, {0x00, 0x00, 0xff}},
      {15, {0xff, 0xff, 0xff}},  {16, {0x00, 0x00, 0x00}},  {21, {0x00, 0x00, 0xff}},
      {22, {0x00, 0x5f, 0x00}},  {52, {0x5f, 0x00, 0x00}},  {110, {0x87, 0xaf, 0xd7}},
      {231, {0xff, 0xff, 0xff}}, {232, {0x08, 0x08, 0x08}}, {238, {0x44, 0x44, 0x44}},
      {255, {0xee, 0xee, 0xee}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(p[c.index].r, c.rgb.r);
    EXPECT_EQ(p[c.index].g, c.rgb.g);
    EXPECT_EQ(p[c.index].b, c.rgb.b);
  }
}

// Primaries and secondaries lie on the edge of the sRGB gamut, so their
// saturation is 100 only if every one of the six gamut lines is checked.
TEST(ToHsluv, GamutCornersAreFullySaturated) {
  const Rgb corners[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  for (const Rgb& c : corners) {
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    EXPECT_NEAR(ToHsluv(c).s, 100.0, 1e-6);
  }
}

TEST(ToHsluv, KnownColours) {
  const Hsluv blue = ToHsluv({0, 0, 255});
  EXPECT_NEAR(blue.h, 265.8743, 1e-3);
  EXPECT_NEAR(blue.l, 32.3009, 1e-3);
  const Hsluv red = ToHsluv({255, 0, 0});
  EXPECT_NEAR(red.h, 12.1771, 1e-3);
  EXPECT_NEAR(red.l, 53.2371, 1e-3);
}

TEST(ToHsluv, GreysHaveNoHueOrSaturation) {
  for (int v : {0, 1, 8, 68, 128, 192, 238, 254, 255}) {
    SCOPED_TRACE(v);
    const auto c = static_cast<std::uint8_t>(v);
    const Hsluv g = ToHsluv({c, c, c});
    EXPECT_EQ(g.h, 0.0);
    EXPECT_NEAR(g.s, 0.0, 1e-9);
  }
  EXPECT_EQ(ToHsluv({0, 0, 0}).l, 0.0);
  EXPECT_EQ(ToHsluv({255, 255, 255}).l, 100.0);
}

TEST(HsluvDistance, FiguresTheReductionDependsOn) {
  const auto& p = ReferencePalette();
  EXPECT_EQ(HsluvDistance(p[21], p[12]), 0.0);
  EXPECT_NEAR(HsluvDistance(p[238], p[8]), 0.2473, 5e-5);
  EXPECT_NEAR(HsluvDistance(p[238], p[0]), 0.2885, 5e-5);
}

// The hue difference is taken in plain degrees: a red just above 0 and a
// magenta near 360 are far apart although they neighbour on the wheel.
TEST(HsluvDistance, HueIsNotWrapped) {
  const Hsluv red = ToHsluv({255, 0, 0});
  const Hsluv pink = ToHsluv({255, 0, 128});
  ASSERT_LT(red.h, 20.0);
  ASSERT_GT(pink.h, 340.0);
  EXPECT_GT(HsluvDistance({255, 0, 0}, {255, 0, 128}), 3.0);
}

TEST(NearestBasic, PaletteRanges) {
  struct Range {
    int first, last, basic;
  };
  const Range ranges[] = {
      {16, 16, 0}, {21, 21, 12}, {231, 231, 15}, {232, 237, 0}, {238, 247, 8}, {248, 253, 7}, {254, 255, 15},
  };
  for (const Range& r : ranges) {
    for (int n = r.first; n <= r.last; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(NearestBasic(static_cast<std::uint8_t>(n)), r.basic);
    }
  }
}

TEST(NearestBasic, BasicColoursMapToThemselves) {
  for (int n = 0; n < 16; ++n) EXPECT_EQ(NearestBasic(static_cast<std::uint8_t>(n)), n) << n;
}

}  // namespace
}  // namespace orvo::style
