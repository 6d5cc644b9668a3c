/*
 * Checks the steps from a colour's text to the escape sequence written to a terminal. ResolveColor
 * turns text and mode into a kind and an index, ColorParameter turns those into a foreground or
 * background parameter, and WrapRun puts joined parameters around a text. Each step has a table of
 * its own, and the palette test chains the first two. Input that names no colour becomes the kind
 * None, which yields an empty parameter instead of an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/style/color.h"
#include "internal/style/wrap_run.h"

namespace orvo::style {
namespace {

constexpr ColorMode kTrue = ColorMode::TrueColor;
constexpr ColorMode k256 = ColorMode::Palette256;
constexpr ColorMode k16 = ColorMode::Basic16;
constexpr ColorMode kPlain = ColorMode::Plain;

// Kinds are compared and traced by name, so a failure prints a word instead of a number.
const char* name(ColorKind k) {
  switch (k) {
    case ColorKind::None: return "None";
    case ColorKind::Basic: return "Basic";
    case ColorKind::Indexed: return "Indexed";
  }
  return "?";
}

// Numbers 0 to 15 are Basic in every mode except Plain. Numbers 16 to 255 stay Indexed, except in
// Basic16, where they become one of the sixteen: 21, pure blue in the usual 256-colour palette,
// becomes 12, bright blue. A leading plus sign or zero is accepted, and "-0" counts as 0.
TEST(ResolveColor, Cases) {
  struct Case {
    std::string text;
    ColorMode mode;
    ColorKind kind;
    // The index is compared even for None, where it must be 0 and not a leftover of the parsing.
    int index;
  };
  const Case cases[] = {
      {"", k256, ColorKind::None, 0},
      {"21", kTrue, ColorKind::Indexed, 21},
      {"21", k256, ColorKind::Indexed, 21},
      {"21", k16, ColorKind::Basic, 12},
      {"21", kPlain, ColorKind::None, 0},
      {"238", k16, ColorKind::Basic, 8},
      {"9", kTrue, ColorKind::Basic, 9},  // basic colours are never converted
      {"9", k16, ColorKind::Basic, 9},
      {"0", k256, ColorKind::Basic, 0},
      {"15", k256, ColorKind::Basic, 15},
      {"16", k256, ColorKind::Indexed, 16},
      {"16", k16, ColorKind::Basic, 0},
      {"255", k256, ColorKind::Indexed, 255},
      {"255", k16, ColorKind::Basic, 15},
      {"+21", k256, ColorKind::Indexed, 21},
      {"021", k256, ColorKind::Indexed, 21},
      {"-0", k256, ColorKind::Basic, 0},
      // Out of the palette: no colour rather than a wrapped-around index.
      {"256", k256, ColorKind::None, 0},
      {"-1", k256, ColorKind::None, 0},
      {"-21", k16, ColorKind::None, 0},
      {"99999999999999999999999999999999", k256, ColorKind::None, 0},
      {"4294967317", k256, ColorKind::None, 0},  // 2^32 + 21 must not wrap to 21
      // Not a decimal integer.
      {"+", k256, ColorKind::None, 0},
      {"-", k256, ColorKind::None, 0},
      {" 21", k256, ColorKind::None, 0},
      {"21 ", k256, ColorKind::None, 0},
      {"2 1", k256, ColorKind::None, 0},
      {"#0000ff", k256, ColorKind::None, 0},
      {"0x15", k256, ColorKind::None, 0},
      {"1e1", k256, ColorKind::None, 0},
      {"2.0", k256, ColorKind::None, 0},
      {"++1", k256, ColorKind::None, 0},
      {"\xd9\xa3", k256, ColorKind::None, 0},              // ARABIC-INDIC DIGIT THREE
      {std::string("21\0", 3), k256, ColorKind::None, 0},  // trailing NUL byte
      {"blue", k256, ColorKind::None, 0},
  };
  for (const Case& c : cases) {
    // The text is quoted so that leading and trailing spaces show in a failure.
    SCOPED_TRACE("text \"" + c.text + "\" mode " + std::to_string(static_cast<int>(c.mode)));
    const ResolvedColor r = ResolveColor(c.text, c.mode);
    EXPECT_STREQ(name(r.kind), name(c.kind));
    EXPECT_EQ(r.index, c.index);
  }
}

// Basic colours 0 to 7 count up from 30, or from 40 as a background; 8 to 15 count up from 90, or
// from 100. So 12 is 4 past 8 and gives 94 and 104. Indexed colours write the palette number after
// 38;5 or 48;5.
TEST(ColorParameter, Cases) {
  struct Case {
    ResolvedColor color;
    std::string foreground, background;
  };
  const Case cases[] = {
      {{ColorKind::Basic, 0}, "30", "40"},
      {{ColorKind::Basic, 7}, "37", "47"},
      {{ColorKind::Basic, 8}, "90", "100"},
      {{ColorKind::Basic, 12}, "94", "104"},
      {{ColorKind::Basic, 15}, "97", "107"},
      {{ColorKind::Indexed, 16}, "38;5;16", "48;5;16"},
      {{ColorKind::Indexed, 255}, "38;5;255", "48;5;255"},
      {{ColorKind::None, 0}, "", ""},
      // Values no resolution produces still give no stray parameter.
      {{ColorKind::Basic, 16}, "", ""},
      {{ColorKind::Basic, -1}, "", ""},
      {{ColorKind::Indexed, 256}, "", ""},
      {{ColorKind::Indexed, -5}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name(c.color.kind)) + " " + std::to_string(c.color.index));
    // The second argument selects the background form.
    EXPECT_EQ(ColorParameter(c.color, false), c.foreground);
    EXPECT_EQ(ColorParameter(c.color, true), c.background);
  }
}

// What each palette colour of the program writes in every mode.
TEST(ColorParameter, PaletteSequences) {
  // The 256 columns serve TrueColor as well, because a palette number is written the same way in
  // both modes.
  struct Case {
    const char* text;
    const char* fg256;
    const char* fg16;
    const char* bg256;
    const char* bg16;
  };
  const Case cases[] = {
      {"21", "38;5;21", "94", "48;5;21", "104"},     // Blue
      {"238", "38;5;238", "90", "48;5;238", "100"},  // Gray
      {"15", "97", "97", "107", "107"},              // White
      {"9", "91", "91", "101", "101"},               // Red
      {"10", "92", "92", "102", "102"},              // Green
      {"11", "93", "93", "103", "103"},              // Yellow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (ColorMode m : {kTrue, k256}) {
      EXPECT_EQ(ColorParameter(ResolveColor(c.text, m), false), c.fg256);
      EXPECT_EQ(ColorParameter(ResolveColor(c.text, m), true), c.bg256);
    }
    // In Basic16 the number is converted first: 238 resolves to 8, which gives 90 and 100.
    EXPECT_EQ(ColorParameter(ResolveColor(c.text, k16), false), c.fg16);
    EXPECT_EQ(ColorParameter(ResolveColor(c.text, k16), true), c.bg16);
    // Plain resolves to None, so neither form leaves a parameter behind.
    EXPECT_EQ(ColorParameter(ResolveColor(c.text, kPlain), false), "");
    EXPECT_EQ(ColorParameter(ResolveColor(c.text, kPlain), true), "");
  }
}

// Parameters are joined with semicolons between the escape opening and "m", and the text is
// followed by a reset: "1" and "92" around Status give 1;92 before it and 0 after it. The text
// comes back unchanged if the mode is Plain or there are no parameters. An empty text alone does
// not prevent the wrapping.
TEST(WrapRun, Cases) {
  using P = std::vector<std::string>;
  struct Case {
    ColorMode mode;
    P params;
    std::string text, want;
  };
  const Case cases[] = {
      {k256, {"3", "97", "48;5;238"}, "Total: 2", "\x1b[3;97;48;5;238mTotal: 2\x1b[0m"},
      {k16, {"3", "97", "100"}, "Total: 2", "\x1b[3;97;100mTotal: 2\x1b[0m"},
      {k256, {"92"}, "Running", "\x1b[92mRunning\x1b[0m"},
      {k256, {"1", "92"}, "Status", "\x1b[1;92mStatus\x1b[0m"},
      {k256, {"1"}, "", "\x1b[1m\x1b[0m"},  // an empty run still opens and resets
      {k256, {}, "plain", "plain"},         // no parameters: no reset either
      {kPlain, {"1", "92"}, "Status", "Status"},
      {kPlain, {"1"}, "", ""},
      // Sequences inside the text pass through untouched.
      {k256, {"1"}, "\x1b[92mRunning\x1b[0m", "\x1b[1m\x1b[92mRunning\x1b[0m\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrapRun(c.mode, c.params, c.text), c.want);
  }
}

}  // namespace
}  // namespace orvo::style
