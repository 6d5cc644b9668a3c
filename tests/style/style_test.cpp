#include "internal/style/style.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "internal/style/color_mode_override.h"
#include "internal/width/text_width.h"

namespace orvo::style {

using width::TextWidth;
namespace {

TextStyle styleIn(ColorMode mode) { return NewTextStyle(NewStyleRendererWithMode(mode)); }

std::vector<std::string> lines(const std::string& block) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t end = block.find('\n', start);
    out.push_back(block.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

TEST(TextStyle, SettersReturnChangedCopies) {
  const TextStyle base = styleIn(ColorMode::Palette256);
  const TextStyle bold = base.SetBold(true);
  const TextStyle boldRed = bold.SetForeground("9");
  EXPECT_EQ(base.RenderText("x"), "x");
  EXPECT_EQ(bold.RenderText("x"), "\x1b[1mx\x1b[0m");
  EXPECT_EQ(boldRed.RenderText("x"), "\x1b[1;91mx\x1b[0m");
  EXPECT_EQ(boldRed.Renderer(), base.Renderer());
}

TEST(TextStyle, BindsToTheNamedOrDefaultRenderer) {
  auto r = NewStyleRendererWithMode(ColorMode::Plain);
  EXPECT_EQ(NewTextStyle(r).Renderer(), r);
  EXPECT_EQ(NewTextStyle().Renderer(), DefaultStyleRenderer());
  EXPECT_EQ(NewTextStyle(nullptr).Renderer(), DefaultStyleRenderer());
}

TEST(TextStyle, ParameterOrderAndModes) {
  struct Case {
    ColorMode mode;
    std::string want;
  };
  const Case cases[] = {
      {ColorMode::TrueColor, "\x1b[1;3;38;5;21;48;5;238mx\x1b[0m"},
      {ColorMode::Palette256, "\x1b[1;3;38;5;21;48;5;238mx\x1b[0m"},
      {ColorMode::Basic16, "\x1b[1;3;94;100mx\x1b[0m"},
      {ColorMode::Plain, "x"},  // not even bold or italic
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Set in another order than written: the order of parameters is fixed.
    const TextStyle s = styleIn(c.mode).SetBackground("238").SetItalic(true).SetForeground("21").SetBold(true);
    EXPECT_EQ(s.RenderText("x"), c.want);
  }
}

TEST(TextStyle, PaddingShorthand) {
  struct Case {
    std::vector<int> values;
    PaddingValues want;
  };
  const Case cases[] = {
      {{1}, {1, 1, 1, 1}},
      {{1, 2}, {1, 2, 1, 2}},
      {{1, 2, 3}, {1, 2, 3, 2}},
      {{1, 2, 3, 4}, {1, 2, 3, 4}},
      {{-1, 2, -3, 4}, {0, 2, 0, 4}},
      {{INT_MAX, INT_MIN}, {kMaxStyleSize, 0, kMaxStyleSize, 0}},
      {{}, {7, 7, 7, 7}},               // no value: unchanged
      {{1, 2, 3, 4, 5}, {7, 7, 7, 7}},  // too many: unchanged
  };
  const TextStyle base = NewTextStyle().SetPadding(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.size());
    const TextStyle s = base.SetPaddingList(c.values);
    EXPECT_EQ(s.PaddingSides(), c.want);
    EXPECT_EQ(s.HorizontalPadding(), c.want.left + c.want.right);
  }
  EXPECT_EQ(NewTextStyle().SetPadding(0, 2, 0, 0).PaddingSides(), (PaddingValues{0, 2, 0, 0}));
}

TEST(TextStyle, SizesAreClampedToZeroAndTheCap) {
  const TextStyle s = NewTextStyle();
  EXPECT_EQ(s.WidthSetting(), 0);
  EXPECT_EQ(s.HeightSetting(), 0);
  EXPECT_EQ(s.SetWidth(-5).WidthSetting(), 0);
  EXPECT_EQ(s.SetHeight(INT_MIN).HeightSetting(), 0);
  EXPECT_EQ(s.SetWidth(12).WidthSetting(), 12);
  EXPECT_EQ(s.SetHeight(INT_MAX).HeightSetting(), kMaxStyleSize);
}

// Only a style that was never given a property passes its text through; a
// call that changes nothing does not count as giving one.
TEST(TextStyle, UnsetStyleKeepsCarriageReturns) {
  struct Case {
    TextStyle style;
    std::string text, want;
  };
  const TextStyle none = styleIn(ColorMode::Palette256);
  const Case cases[] = {
      {none, "a\r\nb", "a\r\nb"},
      {none, "a\tb", "a    b"},  // tab
      {none, "", ""},
      {none.SetPadding(), "a\r\nb", "a\r\nb"},
      {none.SetPadding(1, 2, 3, 4, 5), "a\r\nb", "a\r\nb"},
      {none.SetAlign(), "a\r\nb", "a\r\nb"},
      // Set, even to nothing: CR LF becomes LF.
      {none.SetForeground(""), "a\tb\r\nc", "a    b\nc     "},
      {none.SetBold(false), "a\r\nb", "a\nb"},
      {none.SetBold(true), "a\rb", "\x1b[1ma\rb\x1b[0m"},  // a lone CR stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.style.RenderText(c.text), c.want);
  }
}

TEST(TextStyle, TextsAreJoinedBySpaces) {
  for (const TextStyle& s : {styleIn(ColorMode::Palette256), styleIn(ColorMode::Palette256).SetBold(true)}) {
    EXPECT_EQ(s.RenderText("a", "b"), s.RenderText("a b"));
    EXPECT_EQ(s.RenderText("a", "", "b"), s.RenderText("a  b"));
  }
  EXPECT_EQ(styleIn(ColorMode::Palette256).RenderText(), "");
  EXPECT_EQ(styleIn(ColorMode::Palette256).SetBold(true).RenderText(), "\x1b[1m\x1b[0m");
  const std::string owned = "c";
  EXPECT_EQ(styleIn(ColorMode::Plain).RenderText(owned, std::string_view("d")), "c d");
}

TEST(TextStyle, EveryLineIsWrappedOnItsOwn) {
  const TextStyle bold = styleIn(ColorMode::Palette256).SetBold(true);
  // The empty middle line is wrapped too, then filled with a plain space.
  EXPECT_EQ(bold.RenderText("a\n\nb"), "\x1b[1ma\x1b[0m\n\x1b[1m\x1b[0m \n\x1b[1mb\x1b[0m");
  // A coloured label inside keeps its own reset; nothing reopens the outer run.
  EXPECT_EQ(bold.RenderText("\x1b[92mRunning\x1b[0m!"), "\x1b[1m\x1b[92mRunning\x1b[0m!\x1b[0m");
}

TEST(TextStyle, UnusableColoursAddNoParameter) {
  const TextStyle base = styleIn(ColorMode::Palette256).SetBold(true);
  for (const char* color : {"blue", "#ff0000", "256", "-1", "999999999999999999999", " 9"}) {
    SCOPED_TRACE(color);
    EXPECT_EQ(base.SetForeground(color).SetBackground(color).RenderText("x"), "\x1b[1mx\x1b[0m");
  }
  EXPECT_EQ(styleIn(ColorMode::Palette256).SetForeground("nope").RenderText("x"), "x");
}

TEST(TextStyle, HeightAndVerticalAlignment) {
  struct Case {
    int height;
    Alignment align;
    std::string want;
  };
  const Case cases[] = {
      {3, AlignTop, "x\n \n "},
      {3, AlignCenter, " \nx\n "},
      {4, AlignCenter, " \nx\n \n "},
      {3, AlignBottom, " \n \nx"},
      {3, 0.3, "x"},  // no named position: the block keeps its own height
      {3, std::numeric_limits<double>::quiet_NaN(), "x"},
      {1, AlignBottom, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.align));
    const TextStyle s = styleIn(ColorMode::Plain).SetHeight(c.height).SetAlign(AlignLeft, c.align);
    EXPECT_EQ(s.RenderText("x"), c.want);
  }
  // A text taller than the height is left whole.
  EXPECT_EQ(styleIn(ColorMode::Plain).SetHeight(2).RenderText("a\nb\nc"), "a\nb\nc");
}

TEST(TextStyle, WidthPaddingAndHorizontalAlignment) {
  const TextStyle plain = styleIn(ColorMode::Plain);
  const TextStyle grey = styleIn(ColorMode::Palette256).SetBackground("238");
  struct Case {
    TextStyle style;
    std::string text, want;
  };
  const Case cases[] = {
      // No width and one line: no filler.
      {grey, "ab", "\x1b[48;5;238mab\x1b[0m"},
      // Width counts the padding; without background the filler is plain.
      {plain.SetWidth(10).SetPadding(0, 2, 0, 0), "a", "a         "},
      {styleIn(ColorMode::Palette256).SetBold(true).SetWidth(10).SetPadding(0, 2, 0, 0), "a",
       "\x1b[1ma\x1b[0m         "},
      // Wrapped at the width less the side padding.
      {plain.SetWidth(6).SetPadding(0, 1), "aaa bbb", " aaa  \n bbb  "},
      {plain.SetWidth(5).SetAlign(AlignRight), "ab", "   ab"},
      {plain.SetWidth(5).SetAlign(AlignCenter), "ab", " ab  "},
      {plain.SetWidth(5).SetAlign(0.7), "ab", "ab   "},
      {plain.SetAlign(AlignRight), "a\nbcd", "  a\nbcd"},
      {grey.SetWidth(5).SetAlign(AlignCenter), "ab",
       "\x1b[48;5;238m \x1b[0m\x1b[48;5;238mab\x1b[0m\x1b[48;5;238m  \x1b[0m"},
      // One cell short under centring: the left run is empty but still written.
      {grey.SetWidth(3).SetAlign(AlignCenter), "ab",
       "\x1b[48;5;238m\x1b[0m\x1b[48;5;238mab\x1b[0m\x1b[48;5;238m \x1b[0m"},
      // Top and bottom padding lines are filled like any short line.
      {plain.SetPadding(1, 0), "ab", "  \nab\n  "},
      // A width narrower than the text neither cuts nor wraps below one cell.
      {plain.SetWidth(2).SetPadding(0, 1), "abc", " abc "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.style.RenderText(c.text), c.want);
  }
}

TEST(TextStyle, MaximaCutLast) {
  const TextStyle plain = styleIn(ColorMode::Plain);
  EXPECT_EQ(plain.SetMaxWidth(3).RenderText("abcdef\nxy"), "abc\nxy ");
  EXPECT_EQ(plain.SetMaxHeight(2).RenderText("a\nb\nc"), "a\nb");
  // The closing reset survives the cut.
  EXPECT_EQ(styleIn(ColorMode::Palette256).SetBold(true).SetMaxWidth(3).RenderText("abcdef"), "\x1b[1mabc\x1b[0m");
  // The table's cell: wrapped, padded, filled and cut to exactly w x h.
  const TextStyle cell = plain.SetPadding(0, 2, 0, 0).SetWidth(9).SetMaxWidth(9).SetHeight(3).SetMaxHeight(3);
  EXPECT_EQ(cell.RenderText("Velmora VM2"), "Velmora  \nVM2      \n         ");
}

// Hostile input: invalid UTF-8, stray and unterminated sequences, controls.
// Whatever the text, a style with width, height and their maxima gives a
// block of exactly that many lines, none wider than the width.
TEST(TextStyle, HostileTextKeepsTheBlockShape) {
  // clang-format off
  const std::string texts[] = {
      "\xff\xfe\xc0\x80 abc",          // invalid UTF-8 bytes
      "\x1b[",                         // unterminated CSI
      "\x1b]8;;http://x\x07link\x1b]8;;\x07 more words here",
      "\x1b[38;5;999;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;32;33mX",
      "\x9b" "31m\x90q\x9c",           // C1 introducers
      std::string("a\0b\0c", 5),       // NUL bytes
      "\r\r\n\t\t\x7f\x08",            // CRs, tabs, DEL, backspace
      "\xe7\x95\x8c\xe7\x95\x8c\xe7\x95\x8c",  // three CJK characters, two cells each
      "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd w",    // thumbs up with a skin tone
      std::string(300, '\x1b'),
  };
  // clang-format on
  const TextStyle shapes[] = {
      styleIn(ColorMode::Palette256).SetBold(true).SetBackground("21").SetPadding(0, 1),
      styleIn(ColorMode::Basic16).SetForeground("238").SetAlign(AlignCenter, AlignCenter),
      styleIn(ColorMode::Plain).SetPadding(1, 2, 1, 2),
  };
  for (const TextStyle& shape : shapes) {
    const TextStyle s = shape.SetWidth(5).SetMaxWidth(5).SetHeight(4).SetMaxHeight(4);
    for (const std::string& text : texts) {
      SCOPED_TRACE(testing::PrintToString(text));
      const std::vector<std::string> got = lines(s.RenderText(text));
      EXPECT_EQ(got.size(), 4u);
      for (const std::string& line : got) EXPECT_LE(TextWidth(line), 5);
    }
  }
}

TEST(TextStyle, HugePaddingDoesNotOverflow) {
  const TextStyle s = styleIn(ColorMode::Plain).SetPadding(0, INT_MAX, 0, INT_MAX).SetWidth(INT_MAX).SetMaxWidth(3);
  EXPECT_EQ(s.HorizontalPadding(), 2 * kMaxStyleSize);
  EXPECT_EQ(s.RenderText("abc"), "   ");
}

}  // namespace
}  // namespace orvo::style
