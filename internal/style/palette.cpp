/*
 * Builds the program's fixed styles once and renders text with them. SetColor goes its own way for
 * text without tabs or line breaks, writing the escape sequence directly, and uses a full
 * TextStyle for the rest.
 */
#include "internal/style/palette.h"

#include "internal/style/color.h"
#include "internal/style/style_renderer.h"

namespace orvo::style {
namespace {

struct ProgramStyles {
  TextStyle header;
  TextStyle info;
  TextStyle subHeader;
  TextStyle error;
};

const ProgramStyles& programStyles() {
  // Built on the first call rather than at program start, so it does not depend on the order in
  // which other files' statics are set up. The accessors below return references into it.
  static const ProgramStyles styles = [] {
    ProgramStyles s;
    s.header = NewTextStyle().SetBackground(Blue).SetForeground(White).SetPadding(0, 1).SetItalic(true);
    s.info = s.header.SetForeground(White).SetBackground(Gray);
    s.subHeader = s.header.SetBackground("");
    s.error = NewTextStyle().SetForeground(Red);
    return s;
  }();
  return styles;
}

}  // namespace

const TextStyle& headerStyle() { return programStyles().header; }
const TextStyle& infoStyle() { return programStyles().info; }
const TextStyle& subHeaderStyle() { return programStyles().subHeader; }
const TextStyle& errorStyle() { return programStyles().error; }

std::string SetColor(std::string_view color, std::string_view str) {
  // A label is one line: the run of its colour, and nothing a block would
  // add, without building the style that says so.
  if (str.find_first_of("\t\r\n") == std::string_view::npos) {
    // Asked on each call, so an override set between two calls takes effect.
    const ColorMode mode = DefaultStyleRenderer()->CurrentMode();
    const std::string fg = ColorParameter(ResolveColor(color, mode), false);
    // A colour that resolves to nothing leaves the text bare, without even a reset.
    if (mode == ColorMode::Plain || fg.empty()) return std::string(str);
    std::string out;
    // The 7 covers the escape bytes: 2 before the parameter, 1 for "m", 4 for the reset. Colour
    // "12" gives parameter "94".
    out.reserve(str.size() + fg.size() + 7);
    out.append("\x1b[").append(fg).append("m").append(str).append("\x1b[0m");
    return out;
  }
  return NewTextStyle().SetForeground(color).RenderText(str);
}

std::string Header(std::string_view s) { return headerStyle().RenderText(s); }

std::string Info(std::string_view s) { return infoStyle().RenderText(s); }

std::string StringBar(std::span<const std::string> strs) { return JoinBlocks(AlignTop, strs); }

}  // namespace orvo::style
