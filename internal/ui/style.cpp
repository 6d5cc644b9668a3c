/*
 * Turns text and a set of attributes into a block of terminal lines. Each setter changes a copy
 * and records a bit in set_, so a style can be shared and setters chained. Rendering runs in a
 * fixed order: join, normalise, wrap, pad and colour each line, fill to the height, fill to the
 * width, then cut to the maxima. The cuts come last, so they override sizes, padding and
 * alignment.
 */
#include "internal/ui/style.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "internal/text/lines.h"
#include "internal/ui/color.h"
#include "internal/ui/text_width.h"
#include "internal/ui/wrap_run.h"
#include "internal/ui/wrap_styled.h"

namespace orvo::ui {

using text::SplitLines;
namespace {

// Negative sizes become 0, which rendering reads as "not limited" for width, height and both
// maxima.
int clampSize(int n) { return std::clamp(n, 0, kMaxStyleSize); }

// Serves the style with nothing set. Unlike normalise, it keeps the CR of a CR LF pair.
void appendExpandingTabs(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\t') {
      out.append("    ");
    } else {
      out.push_back(c);
    }
  }
}

// An empty text still gets its separator, so "a", "" and "b" join with two spaces between the
// letters.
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
  // A null renderer is replaced here by the default one.
  style.renderer_ = renderer ? std::move(renderer) : DefaultStyleRenderer();
  return style;
}

TextStyle TextStyle::SetBold(bool on) const {
  TextStyle s = *this;
  s.bold_ = on;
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
  // The order is top, right, bottom, left, and missing sides copy their opposite: {1, 2} gives 1
  // above and below and 2 at each side, {1, 2, 3} gives 1 above, 2 at each side and 3 below.
  switch (v.size()) {
    case 1: p = {v[0], v[0], v[0], v[0]}; break;
    case 2: p = {v[0], v[1], v[0], v[1]}; break;
    case 3: p = {v[0], v[1], v[2], v[1]}; break;
    case 4: p = {v[0], v[1], v[2], v[3]}; break;
    // No values, or more than four, leave the style as it was, without marking the padding as set.
    default: return *this;
  }
  TextStyle s = *this;
  s.padding_ = {clampSize(p.top), clampSize(p.right), clampSize(p.bottom), clampSize(p.left)};
  s.set_ |= kPadding;
  return s;
}

// The first value is horizontal, the second vertical, and further ones are ignored. An axis
// without a value keeps its setting and its bit.
TextStyle TextStyle::SetAlignList(std::span<const Alignment> values) const {
  TextStyle s = *this;
  if (!values.empty()) {
    s.horizontal_ = values[0];
    s.set_ |= kHorizontalAlign;
  }
  if (values.size() > 1) {
    s.vertical_ = values[1];
    s.set_ |= kVerticalAlign;
  }
  return s;
}

std::string TextStyle::RenderTexts(std::span<const std::string_view> texts) const {
  const std::string joined = joinWithSpaces(texts);
  // This tests what was set, not what is on: SetBold(false) also sets a bit, and such a style
  // takes the full path below, with CR LF turned into LF and short lines filled.
  if (set_ == 0) {
    std::string out;
    out.reserve(joined.size());
    appendExpandingTabs(out, joined);
    return out;
  }

  const std::shared_ptr<StyleRenderer>& renderer = renderer_ ? renderer_ : DefaultStyleRenderer();
  const ColorMode mode = renderer->CurrentMode();

  // Text runs carry every attribute; padding and filler only the background,
  // so that a coloured foreground never shows on blank cells.
  std::vector<std::string> textParams;
  std::vector<std::string> spaceParams;
  if (bold_) textParams.emplace_back("1");
  if (italic_) textParams.emplace_back("3");
  // A colour that yields no parameter adds nothing, so an unset colour needs no test of its own.
  if (std::string fg = ColorParameter(ResolveColor(foreground_, mode), false); !fg.empty())
    textParams.push_back(std::move(fg));
  if (std::string bg = ColorParameter(ResolveColor(background_, mode), true); !bg.empty()) {
    // Copied here and moved on the next line; the other way round, the text would get an emptied
    // string.
    textParams.push_back(bg);
    spaceParams.push_back(std::move(bg));
  }

  std::string text = normalise(joined);
  // The width includes the side padding: width 20 with 2 cells on each side wraps at 16. When
  // padding takes the whole width, the text is not wrapped and its lines may end up wider than
  // width_.
  const int wrapLimit = width_ - padding_.left - padding_.right;
  if (width_ > 0 && wrapLimit >= 1) text = WrapStyled(text, wrapLimit);

  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(text)) {
    std::string out;
    // Padding is a run of its own, so that it carries the background without the text's other
    // attributes.
    if (padding_.left > 0) AppendRun(out, mode, spaceParams, std::string(padding_.left, ' '));
    AppendRun(out, mode, textParams, line);
    if (padding_.right > 0) AppendRun(out, mode, spaceParams, std::string(padding_.right, ' '));
    lines.push_back(std::move(out));
  }
  // These lines are empty for now; the horizontal fill below widens them with spaces in the
  // background colour. They are added before the height check, so vertical padding counts towards
  // height_.
  lines.insert(lines.begin(), padding_.top, std::string());
  lines.insert(lines.end(), padding_.bottom, std::string());

  if (height_ > 0 && static_cast<size_t>(height_) > lines.size()) {
    const size_t missing = static_cast<size_t>(height_) - lines.size();
    if (vertical_ == AlignTop) {
      lines.insert(lines.end(), missing, std::string());
    } else if (vertical_ == AlignBottom) {
      lines.insert(lines.begin(), missing, std::string());
    } else if (vertical_ == AlignCenter) {
      lines.insert(lines.begin(), missing / 2, std::string());
      // The odd line goes below: with 3 missing, 1 is put above and 2 below.
      lines.insert(lines.end(), missing - missing / 2, std::string());
    }
    // Any other vertical alignment leaves the block at its own height.
  }

  // A single line without a set width is already its own block, so there is nothing to fill.
  if (lines.size() > 1 || width_ > 0) {
    std::vector<int> widths;
    widths.reserve(lines.size());
    // The target starts at the set width and grows to the widest line. With no width and lines of
    // 3 and 5 cells, the first gets 2 cells of fill; a line over the set width widens the whole
    // block instead of being cut.
    int target = width_;
    for (const std::string& line : lines) {
      // Measured after styling, which works because escape sequences take no cells.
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
        AppendRun(out, mode, spaceParams, std::string(fill / 2, ' '));
        out.append(lines[i]);
        // The odd cell goes to the right: a fill of 5 becomes 2 before the line and 3 after it.
        AppendRun(out, mode, spaceParams, std::string(fill - fill / 2, ' '));
      } else {
        // Any alignment other than right or centre puts the fill after the line.
        out = std::move(lines[i]);
        AppendRun(out, mode, spaceParams, std::string(fill, ' '));
      }
      lines[i] = std::move(out);
    }
  }

  if (maxWidth_ > 0) {
    // Truncation keeps the escape sequences after the cut, so a reset at the end of a line is not
    // lost.
    for (std::string& line : lines) line = TruncateToWidth(line, maxWidth_, "");
  }
  // Lines are dropped from the bottom, whatever the vertical alignment.
  if (maxHeight_ > 0 && lines.size() > static_cast<size_t>(maxHeight_)) lines.resize(maxHeight_);

  std::string out;
  size_t total = lines.size();
  for (const std::string& line : lines) total += line.size();
  out.reserve(total);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(lines[i]);
  }
  return out;
}

}  // namespace orvo::ui
