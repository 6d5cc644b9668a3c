#include "internal/style/palette.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/style/color_mode_override.h"
#include "internal/width/text_width.h"

namespace orvo::style {

using width::TextWidth;
namespace {

// The program's screens under each colour mode. TrueColor writes the same
// bytes as Palette256, since every colour of the palette is an index.
struct Expected {
  std::string header, total, run, bar, running, creating, stopped, twoLines, emptyHeader, emptyLabel;
};

const Expected kPalette{
    "\x1b[48;5;21m \x1b[0m\x1b[3;97;48;5;21mVirtual machines\x1b[0m\x1b[48;5;21m \x1b[0m",
    "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mTotal: 2\x1b[0m\x1b[48;5;238m \x1b[0m",
    "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mRun: 1\x1b[0m\x1b[48;5;238m \x1b[0m",
    "\x1b[48;5;21m \x1b[0m\x1b[3;97;48;5;21mVirtual machines\x1b[0m\x1b[48;5;21m \x1b[0m"
    "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mTotal: 2\x1b[0m\x1b[48;5;238m \x1b[0m"
    "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mRun: 1\x1b[0m\x1b[48;5;238m \x1b[0m",
    "\x1b[92mRunning\x1b[0m",
    "\x1b[93mCreating\x1b[0m",
    "\x1b[91mStopped\x1b[0m",
    // The short first line gets two cells of filler that carry only the background.
    "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mab\x1b[0m\x1b[48;5;238m \x1b[0m\x1b[48;5;238m  \x1b[0m\n"
    "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mcdef\x1b[0m\x1b[48;5;238m \x1b[0m",
    "\x1b[48;5;21m \x1b[0m\x1b[3;97;48;5;21m\x1b[0m\x1b[48;5;21m \x1b[0m",
    "\x1b[92m\x1b[0m",
};

const Expected kBasic{
    "\x1b[104m \x1b[0m\x1b[3;97;104mVirtual machines\x1b[0m\x1b[104m \x1b[0m",
    "\x1b[100m \x1b[0m\x1b[3;97;100mTotal: 2\x1b[0m\x1b[100m \x1b[0m",
    "\x1b[100m \x1b[0m\x1b[3;97;100mRun: 1\x1b[0m\x1b[100m \x1b[0m",
    "\x1b[104m \x1b[0m\x1b[3;97;104mVirtual machines\x1b[0m\x1b[104m \x1b[0m"
    "\x1b[100m \x1b[0m\x1b[3;97;100mTotal: 2\x1b[0m\x1b[100m \x1b[0m"
    "\x1b[100m \x1b[0m\x1b[3;97;100mRun: 1\x1b[0m\x1b[100m \x1b[0m",
    "\x1b[92mRunning\x1b[0m",
    "\x1b[93mCreating\x1b[0m",
    "\x1b[91mStopped\x1b[0m",
    "\x1b[100m \x1b[0m\x1b[3;97;100mab\x1b[0m\x1b[100m \x1b[0m\x1b[100m  \x1b[0m\n"
    "\x1b[100m \x1b[0m\x1b[3;97;100mcdef\x1b[0m\x1b[100m \x1b[0m",
    "\x1b[104m \x1b[0m\x1b[3;97;104m\x1b[0m\x1b[104m \x1b[0m",
    "\x1b[92m\x1b[0m",
};

const Expected kPlain{
    " Virtual machines ",
    " Total: 2 ",
    " Run: 1 ",
    " Virtual machines  Total: 2  Run: 1 ",
    "Running",
    "Creating",
    "Stopped",
    " ab   \n cdef ",
    "  ",  // the empty header is still two cells of padding
    "",
};

void checkScreens(ColorMode mode, const Expected& want) {
  ScopedColorMode scoped(mode);
  const std::string header = Header("Virtual machines");
  const std::string total = Info("Total: 2");
  const std::string run = Info("Run: 1");
  EXPECT_EQ(header, want.header);
  EXPECT_EQ(total, want.total);
  EXPECT_EQ(run, want.run);
  EXPECT_EQ(StringBar(header, total, run), want.bar);
  EXPECT_EQ(TextWidth(StringBar(header, total, run)), 36);  // 18 + 10 + 8
  EXPECT_EQ(SetColor(Green, "Running"), want.running);
  EXPECT_EQ(SetColor(Yellow, "Creating"), want.creating);
  EXPECT_EQ(SetColor(Red, "Stopped"), want.stopped);
  EXPECT_EQ(infoStyle().RenderText("ab\ncdef"), want.twoLines);
  EXPECT_EQ(Header(""), want.emptyHeader);
  EXPECT_EQ(SetColor(Green, ""), want.emptyLabel);
}

TEST(Render, ScreensUnderTrueColor) { checkScreens(ColorMode::TrueColor, kPalette); }
TEST(Render, ScreensUnderPalette256) { checkScreens(ColorMode::Palette256, kPalette); }
TEST(Render, ScreensUnderBasic16) { checkScreens(ColorMode::Basic16, kBasic); }
TEST(Render, ScreensUnderPlain) { checkScreens(ColorMode::Plain, kPlain); }

TEST(Render, StylesNoCommandUsesYet) {
  ScopedColorMode scoped(ColorMode::Palette256);
  EXPECT_EQ(subHeaderStyle().RenderText("x"), " \x1b[3;97mx\x1b[0m ");  // no background
  EXPECT_EQ(errorStyle().RenderText("x"), "\x1b[91mx\x1b[0m");
}

TEST(Render, ProgramStylesAreBoundToTheDefaultRenderer) {
  for (const TextStyle* s : {&headerStyle(), &infoStyle(), &subHeaderStyle(), &errorStyle()})
    EXPECT_EQ(s->Renderer(), DefaultStyleRenderer());
  EXPECT_EQ(headerStyle().PaddingSides(), (PaddingValues{0, 1, 0, 1}));
  EXPECT_EQ(errorStyle().PaddingSides(), (PaddingValues{0, 0, 0, 0}));
}

// A multi-line header keeps its sequences per line; short lines get filler
// with the background alone, and a status label inside keeps its own reset.
TEST(Render, MultiLineHeaderWithLabel) {
  ScopedColorMode scoped(ColorMode::Basic16);
  EXPECT_EQ(Header("a\n" + SetColor(Green, "ok")),
            "\x1b[104m \x1b[0m\x1b[3;97;104ma\x1b[0m\x1b[104m \x1b[0m\x1b[104m \x1b[0m\n"
            "\x1b[104m \x1b[0m\x1b[3;97;104m\x1b[92mok\x1b[0m\x1b[0m\x1b[104m \x1b[0m");
}

TEST(Render, StringBarOfVectorMatchesVariadic) {
  ScopedColorMode scoped(ColorMode::Plain);
  const std::vector<std::string> blocks{"a\nbb", "c"};
  EXPECT_EQ(StringBar(blocks), "a c\nbb ");
  EXPECT_EQ(StringBar(blocks), StringBar("a\nbb", "c"));
  EXPECT_EQ(StringBar(), "");
}

}  // namespace
}  // namespace orvo::style
