/*
 * Turns text and a set of properties into a block of terminal lines. Each setter works on a copy
 * and records its property in set_, and RenderTexts picks one of three paths from the result: tab
 * expansion alone when nothing is set, renderOneLine for a single line without size settings or
 * vertical padding, and otherwise the full sequence of wrapping, padding, growing to the height,
 * filling to the width and cutting to the maxima. OneLineRuns describes a one-line block in
 * advance, so its sequences must be kept in step with those the render paths write.
 */
#include "internal/style/style.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "internal/style/color.h"
#include "internal/style/wrap_run.h"
#include "internal/text/lines.h"
#include "internal/width/text_width.h"
#include "internal/width/truncate.h"
#include "internal/width/wrap_styled.h"

namespace orvo::style {

using text::SplitLines;
using width::TextWidth;
using width::TruncateToWidth;
using width::WrapStyled;
namespace {

// Negative input becomes 0, which rendering reads as no size at all, so a width of -5 acts like a
// width of 0.
int clampSize(int n) { return std::clamp(n, 0, kMaxStyleSize); }

// Serves styles with nothing set. Unlike normalise it keeps CR LF pairs, and a tab is four spaces
// whatever column it starts in.
void appendExpandingTabs(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\t') {
      out.append("    ");
    } else {
      out.push_back(c);
    }
  }
}

// Empty texts keep their separators: "a", "" and "b" come out with two spaces between a and b. No
// texts give an empty string.
std::string joinWithSpaces(std::span<const std::string_view> texts) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.push_back(' ');
    out.append(texts[i]);
  }
  return out;
}

// Tabs become four spaces and CR LF becomes LF; a lone CR is left alone.
std::string normalise(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\t') {
      out.append("    ");
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // the LF that follows is written on the next turn
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

TextStyle NewTextStyle() { return NewTextStyle(DefaultStyleRenderer()); }

TextStyle NewTextStyle(std::shared_ptr<StyleRenderer> renderer) {
  TextStyle style;
  // A null renderer is replaced here, but a default-constructed TextStyle still holds none, which
  // is why the render paths test renderer_ again.
  style.renderer_ = renderer ? std::move(renderer) : DefaultStyleRenderer();
  return style;
}

TextStyle TextStyle::SetBold(bool on) const {
  TextStyle s = *this;
  s.bold_ = on;
  // The bit is set for SetBold(false) too. The style then no longer counts as empty, so its text
  // is rendered with CR LF turned into LF.
  s.set_ |= kBold;
  return s;
}

TextStyle TextStyle::SetItalic(bool on) const {
  TextStyle s = *this;
  s.italic_ = on;
  s.set_ |= kItalic;
  return s;
}

TextStyle TextStyle::SetForeground(std::string_view color) const {
  TextStyle s = *this;
  s.foreground_ = color;
  s.set_ |= kForeground;
  return s;
}

TextStyle TextStyle::SetBackground(std::string_view color) const {
  TextStyle s = *this;
  s.background_ = color;
  s.set_ |= kBackground;
  return s;
}

TextStyle TextStyle::SetWidth(int cells) const {
  TextStyle s = *this;
  s.width_ = clampSize(cells);
  s.set_ |= kWidth;
  return s;
}

TextStyle TextStyle::SetHeight(int lines) const {
  TextStyle s = *this;
  s.height_ = clampSize(lines);
  s.set_ |= kHeight;
  return s;
}

TextStyle TextStyle::SetMaxWidth(int cells) const {
  TextStyle s = *this;
  // 0 lifts the limit when rendering.
  s.maxWidth_ = clampSize(cells);
  s.set_ |= kMaxWidth;
  return s;
}

TextStyle TextStyle::SetMaxHeight(int lines) const {
  TextStyle s = *this;
  s.maxHeight_ = clampSize(lines);
  s.set_ |= kMaxHeight;
  return s;
}

TextStyle TextStyle::SetPaddingList(std::span<const int> v) const {
  PaddingValues p;
  // The fields run top, right, bottom, left, so {1, 2, 3} becomes top 1, right 2, bottom 3, left
  // 2.
  switch (v.size()) {
    case 1: p = {v[0], v[0], v[0], v[0]}; break;
    case 2: p = {v[0], v[1], v[0], v[1]}; break;
    case 3: p = {v[0], v[1], v[2], v[1]}; break;
    case 4: p = {v[0], v[1], v[2], v[3]}; break;
    // Returns before kPadding is recorded, so a style with nothing set stays that way.
    default: return *this;
  }
  TextStyle s = *this;
  s.padding_ = {clampSize(p.top), clampSize(p.right), clampSize(p.bottom), clampSize(p.left)};
  s.set_ |= kPadding;
  return s;
}

TextStyle TextStyle::SetAlignList(std::span<const Alignment> values) const {
  TextStyle s = *this;
  if (!values.empty()) {
    s.horizontal_ = values[0];
    s.set_ |= kHorizontalAlign;
  }
  // With a single value the vertical alignment keeps its earlier setting.
  if (values.size() > 1) {
    s.vertical_ = values[1];
    s.set_ |= kVerticalAlign;
  }
  return s;
}

std::optional<LineRuns> TextStyle::OneLineRuns() const {
  if (set_ == 0) return std::nullopt;
  if (padding_.top != 0 || padding_.bottom != 0) return std::nullopt;
  // Filler goes after the line unless the alignment is right or centre; the
  // text stays on the first line only when it is aligned to the top.
  if (horizontal_ == AlignRight || horizontal_ == AlignCenter) return std::nullopt;
  if (vertical_ != AlignTop) return std::nullopt;

  const std::shared_ptr<StyleRenderer>& renderer = renderer_ ? renderer_ : DefaultStyleRenderer();
  const ColorMode mode = renderer->CurrentMode();
  const std::string bg = ColorParameter(ResolveColor(background_, mode), true);
  // Under Plain a background writes no sequence, so padding and filler are bare spaces and the
  // runs can still be given.
  if (!bg.empty() && mode != ColorMode::Plain) return std::nullopt;

  const std::string fg = ColorParameter(ResolveColor(foreground_, mode), false);
  LineRuns runs;
  runs.leftPadding = padding_.left;
  runs.rightPadding = padding_.right;
  if (mode != ColorMode::Plain && (bold_ || italic_ || !fg.empty())) {
    // The text run as WrapRun opens and closes it.
    runs.open = "\x1b[";
    if (bold_) runs.open.append("1;");
    if (italic_) runs.open.append("3;");
    if (!fg.empty()) runs.open.append(fg).push_back(';');
    // Each parameter brought its own ';', and the last one is overwritten here: "\x1b[1;3;"
    // becomes "\x1b[1;3m". The condition above guarantees at least one parameter.
    runs.open.back() = 'm';
    runs.close = "\x1b[0m";
  }
  return runs;
}

// A line with nothing to wrap, fill, cut or split, in a block with no size
// setting: its padding runs and its text run, and nothing else.
std::string TextStyle::renderOneLine(std::string_view line, ColorMode mode) const {
  // The runs as WrapRun writes them, built in place: this is the path of
  // every label and summary block, and a short line is cheaper than its
  // parameter lists.
  const std::string fg = ColorParameter(ResolveColor(foreground_, mode), false);
  const std::string bg = ColorParameter(ResolveColor(background_, mode), true);
  const bool styled = mode != ColorMode::Plain;
  std::string out;
  out.reserve(line.size() + static_cast<size_t>(padding_.left + padding_.right) + 48);
  // Each side of padding is opened and reset as a run of its own, because the reset after the text
  // would otherwise end the background before the right padding.
  auto spaces = [&](int n) {
    if (n <= 0) return;
    const bool run = styled && !bg.empty();
    if (run) out.append("\x1b[").append(bg).push_back('m');
    out.append(static_cast<size_t>(n), ' ');
    if (run) out.append("\x1b[0m");
  };
  spaces(padding_.left);
  const bool textRun = styled && (bold_ || italic_ || !fg.empty() || !bg.empty());
  if (textRun) {
    out.append("\x1b[");
    bool first = true;
    // Skips empty parameters together with their separator, so italic alone gives "3" and not
    // ";3".
    auto param = [&](std::string_view p) {
      if (p.empty()) return;
      if (!first) out.push_back(';');
      out.append(p);
      first = false;
    };
    param(bold_ ? "1" : "");
    param(italic_ ? "3" : "");
    param(fg);
    param(bg);
    out.push_back('m');
  }
  out.append(line);
  if (textRun) out.append("\x1b[0m");
  spaces(padding_.right);
  return out;
}

std::string TextStyle::RenderTexts(std::span<const std::string_view> texts) const {
  // One text needs no joining; it is only read until the block is built.
  std::string joinedTexts;
  if (texts.size() != 1) joinedTexts = joinWithSpaces(texts);
  // The view points at the caller's text or at joinedTexts, which is declared outside the branch
  // so that it outlives the view.
  const std::string_view joined = texts.size() == 1 ? texts[0] : std::string_view(joinedTexts);
  if (set_ == 0) {
    std::string out;
    out.reserve(joined.size());
    appendExpandingTabs(out, joined);
    return out;
  }

  const std::shared_ptr<StyleRenderer>& renderer = renderer_ ? renderer_ : DefaultStyleRenderer();
  const ColorMode mode = renderer->CurrentMode();
  // Tabs and carriage returns need normalise, and a line feed needs the line-by-line path.
  // Alignment is not tested, since a single line without a width or height has no filler to place.
  if (width_ == 0 && height_ == 0 && maxWidth_ == 0 && maxHeight_ == 0 && padding_.top == 0 && padding_.bottom == 0 &&
      joined.find_first_of("\t\r\n") == std::string::npos) {
    return renderOneLine(joined, mode);
  }

  // Text runs carry every attribute; padding and filler only the background,
  // so that a coloured foreground never shows on blank cells.
  std::vector<std::string> textParams;
  std::vector<std::string> spaceParams;
  if (bold_) textParams.emplace_back("1");
  if (italic_) textParams.emplace_back("3");
  if (std::string fg = ColorParameter(ResolveColor(foreground_, mode), false); !fg.empty())
    textParams.push_back(std::move(fg));
  if (std::string bg = ColorParameter(ResolveColor(background_, mode), true); !bg.empty()) {
    // The copy has to come before the move, which may leave bg empty.
    textParams.push_back(bg);
    spaceParams.push_back(std::move(bg));
  }

  // Done before wrapping, so that widths are measured on the characters that are really written.
  std::string text = normalise(joined);
  // The width includes the side padding: width 20 with 2 on each side wraps at 16. When padding
  // uses up the whole width the text is not wrapped, and the block may grow wider than width_.
  const int wrapLimit = width_ - padding_.left - padding_.right;
  if (width_ > 0 && wrapLimit >= 1) text = WrapStyled(text, wrapLimit);

  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(text)) {
    std::string out;
    if (padding_.left > 0) AppendRun(out, mode, spaceParams, std::string(padding_.left, ' '));
    // Runs are closed on each line, so no attribute added here carries over a line break into the
    // next line or a block beside it.
    AppendRun(out, mode, textParams, line);
    if (padding_.right > 0) AppendRun(out, mode, spaceParams, std::string(padding_.right, ' '));
    lines.push_back(std::move(out));
  }
  // Vertical padding goes in as empty lines; the width step below fills them with background
  // cells.
  lines.insert(lines.begin(), padding_.top, std::string());
  lines.insert(lines.end(), padding_.bottom, std::string());

  // The height is a minimum: a block that is already taller keeps its lines, and only maxHeight_
  // removes any.
  if (height_ > 0 && static_cast<size_t>(height_) > lines.size()) {
    const size_t missing = static_cast<size_t>(height_) - lines.size();
    if (vertical_ == AlignTop) {
      lines.insert(lines.end(), missing, std::string());
    } else if (vertical_ == AlignBottom) {
      lines.insert(lines.begin(), missing, std::string());
    } else if (vertical_ == AlignCenter) {
      // An odd line goes below: 3 missing lines give 1 above and 2 below.
      lines.insert(lines.begin(), missing / 2, std::string());
      lines.insert(lines.end(), missing - missing / 2, std::string());
    }
    // Any other vertical alignment leaves the block at its own height.
  }

  if (lines.size() > 1 || width_ > 0) {
    std::vector<int> widths;
    widths.reserve(lines.size());
    // The target grows to the widest line: width 10 with lines of 4 and 12 cells gives 12, so the
    // first gets 8 cells of filler and the second none.
    int target = width_;
    for (const std::string& line : lines) {
      widths.push_back(TextWidth(line));
      target = std::max(target, widths.back());
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const int fill = target - widths[i];
      if (fill <= 0) continue;
      std::string out;
      if (horizontal_ == AlignRight) {
        AppendRun(out, mode, spaceParams, std::string(fill, ' '));
        out.append(lines[i]);
      } else if (horizontal_ == AlignCenter) {
        // An odd cell goes to the right: a fill of 5 gives 2 before and 3 after.
        AppendRun(out, mode, spaceParams, std::string(fill / 2, ' '));
        out.append(lines[i]);
        AppendRun(out, mode, spaceParams, std::string(fill - fill / 2, ' '));
      } else {
        // Takes every alignment other than exactly 0.5 or 1, so 0.3 is laid out like left.
        out = std::move(lines[i]);
        AppendRun(out, mode, spaceParams, std::string(fill, ' '));
      }
      lines[i] = std::move(out);
    }
  }

  if (maxWidth_ > 0) {
    // Cutting follows filling, so the maximum wins over the width: width 20 with maximum 10 ends
    // at 10 cells. The empty last argument means no ellipsis marks the cut.
    for (std::string& line : lines) line = TruncateToWidth(line, maxWidth_, "");
  }
  // Lines go from the bottom, so bottom padding and filler are lost before text.
  if (maxHeight_ > 0 && lines.size() > static_cast<size_t>(maxHeight_)) lines.resize(maxHeight_);

  std::string out;
  // Starting from the line count leaves room for the line breaks.
  size_t total = lines.size();
  for (const std::string& line : lines) total += line.size();
  out.reserve(total);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(lines[i]);
  }
  return out;
}

}  // namespace orvo::style
