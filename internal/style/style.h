#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "internal/style/style_renderer.h"

namespace orvo::style {

// A colour given as text: a decimal palette index such as "21". The empty
// text means no colour.
using TermColor = std::string;

// Where content sits in the space it is given: 0 left or top, 0.5 centre,
// 1 right or bottom.
using Alignment = double;
inline constexpr Alignment AlignLeft = 0.0;
inline constexpr Alignment AlignTop = 0.0;
inline constexpr Alignment AlignCenter = 0.5;
inline constexpr Alignment AlignRight = 1.0;
inline constexpr Alignment AlignBottom = 1.0;

// Sizes and padding above this are stored as this. No terminal comes near it
// (the window size is a 16-bit count), and it keeps every sum of sizes far
// from integer overflow and every filler run within a megabyte.
inline constexpr int kMaxStyleSize = 1 << 20;

// What RenderText puts around a single line of text that it neither wraps nor
// cuts, in a block `width` cells wide: `leftPadding` spaces, `open`, the
// text, `close`, and plain spaces up to the width. A style can say so in
// advance only when its blank cells carry no escape sequence and its text
// stays on the block's first line (see TextStyle::OneLineRuns).
struct LineRuns {
  std::string open;   // the text run's opening sequence; empty when it has none
  std::string close;  // the reset after the text run; empty when `open` is
  int leftPadding = 0;
  int rightPadding = 0;
};

struct PaddingValues {
  int top = 0, right = 0, bottom = 0, left = 0;
  friend bool operator==(const PaddingValues&, const PaddingValues&) = default;
};

// The attributes, colours, padding, alignment and size settings of a block,
// bound to a renderer whose colour mode applies when the style renders.
// A value: copies are independent, and every setter returns a changed copy,
// leaving the style it was called on as it was.
class TextStyle {
 public:
  TextStyle SetBold(bool on) const;
  TextStyle SetItalic(bool on) const;
  TextStyle SetForeground(std::string_view color) const;
  TextStyle SetBackground(std::string_view color) const;

  // Negative values are stored as 0, values above kMaxStyleSize as that.
  TextStyle SetWidth(int cells) const;
  TextStyle SetHeight(int lines) const;
  TextStyle SetMaxWidth(int cells) const;
  TextStyle SetMaxHeight(int lines) const;

  // One to four values, as in the CSS shorthand: (all), (top and bottom, left
  // and right), (top, left and right, bottom), (top, right, bottom, left).
  // With no value or more than four, the style comes back unchanged.
  TextStyle SetPaddingList(std::span<const int> values) const;
  template <std::convertible_to<int>... Values>
  TextStyle SetPadding(Values... values) const {
    const std::array<int, sizeof...(Values)> list{static_cast<int>(values)...};
    return SetPaddingList(list);
  }

  // The first value is the horizontal alignment, the second the vertical one;
  // more are ignored, none changes nothing.
  TextStyle SetAlignList(std::span<const Alignment> values) const;
  template <std::convertible_to<Alignment>... Values>
  TextStyle SetAlign(Values... values) const {
    const std::array<Alignment, sizeof...(Values)> list{static_cast<Alignment>(values)...};
    return SetAlignList(list);
  }

  PaddingValues PaddingSides() const { return padding_; }
  int HorizontalPadding() const { return padding_.left + padding_.right; }
  int WidthSetting() const { return width_; }
  int HeightSetting() const { return height_; }
  const std::shared_ptr<StyleRenderer>& Renderer() const { return renderer_; }

  // The runs of a one-line block in this style, in the colour mode of its
  // renderer (which decides it now, if it has not yet): nothing when padding
  // or filler would carry a background, when there is top or bottom padding,
  // when the text would not sit at the top left, or when nothing is set.
  // Width, height and their maxima play no part: a caller sets those itself.
  std::optional<LineRuns> OneLineRuns() const;

  // Renders the texts, joined by single spaces, as one block: lines separated
  // by LF, no LF at the end.
  std::string RenderTexts(std::span<const std::string_view> texts) const;
  template <std::convertible_to<std::string_view>... Texts>
  std::string RenderText(const Texts&... texts) const {
    const std::array<std::string_view, sizeof...(Texts)> list{std::string_view(texts)...};
    return RenderTexts(list);
  }

 private:
  friend TextStyle NewTextStyle(std::shared_ptr<StyleRenderer> renderer);

  std::string renderOneLine(std::string_view line, ColorMode mode) const;

  // Which properties have been given a value; a style with none renders its
  // text as it is, tabs aside.
  enum Property : std::uint16_t {
    kBold = 1 << 0,
    kItalic = 1 << 1,
    kForeground = 1 << 2,
    kBackground = 1 << 3,
    kPadding = 1 << 4,
    kHorizontalAlign = 1 << 5,
    kVerticalAlign = 1 << 6,
    kWidth = 1 << 7,
    kHeight = 1 << 8,
    kMaxWidth = 1 << 9,
    kMaxHeight = 1 << 10,
  };

  std::shared_ptr<StyleRenderer> renderer_;
  std::uint16_t set_ = 0;
  bool bold_ = false;
  bool italic_ = false;
  TermColor foreground_;
  TermColor background_;
  PaddingValues padding_;
  Alignment horizontal_ = AlignLeft;
  Alignment vertical_ = AlignTop;
  int width_ = 0;
  int height_ = 0;
  int maxWidth_ = 0;
  int maxHeight_ = 0;
};

// A style with nothing set, bound to the default renderer.
TextStyle NewTextStyle();
// The same, bound to `renderer` (the default renderer when it is null).
TextStyle NewTextStyle(std::shared_ptr<StyleRenderer> renderer);

}  // namespace orvo::style
