/*
 * Supplies the program's shared text styles and small helpers that render a string with one of
 * them or set blocks side by side. The style accessors all read one lazily built set, which Header
 * and Info use in turn.
 */
#include "internal/ui/render.h"

namespace orvo::ui {
namespace {

struct ProgramStyles {
  TextStyle header;
  TextStyle info;
  TextStyle subHeader;
  TextStyle error;
};

const ProgramStyles& programStyles() {
  // A function-local static is initialised once even when threads race to the first call, and the
  // references handed out by the accessors stay valid until static destruction.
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
  return NewTextStyle().SetForeground(color).RenderText(str);
}

std::string Header(std::string_view s) { return headerStyle().RenderText(s); }

std::string Info(std::string_view s) { return infoStyle().RenderText(s); }

std::string StringBar(std::span<const std::string> strs) { return JoinBlocks(AlignTop, strs); }

}  // namespace orvo::ui
