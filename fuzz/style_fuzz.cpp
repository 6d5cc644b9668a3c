// Rendering styled blocks and setting them side by side: random styles in
// every colour mode over text of known content, checked for what the table and
// the summary bar rely on (sizes, kept content, aligned lines).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "internal/style/color_mode_override.h"
#include "internal/style/join.h"
#include "internal/style/style.h"
#include "internal/width/text_width.h"

namespace {

using namespace orvo::fuzz;
using orvo::style::ColorMode;
using orvo::style::TextStyle;
using orvo::width::TextWidth;

const char* const kColors[] = {"", "21", "238", "15", "9", "10", "11", "0", "255", "x", "-1", "256"};
const double kAlignments[] = {0.0, 0.5, 1.0, 0.25, -3.0, 7.0};
const ColorMode kModes[] = {ColorMode::TrueColor, ColorMode::Palette256, ColorMode::Basic16, ColorMode::Plain};

struct Made {
  TextStyle style;
  bool anySet = false;
  int width = 0, height = 0, maxWidth = 0, maxHeight = 0;
  double vertical = 0;
};

Made RandomStyle(Input& in, ColorMode mode) {
  Made m{orvo::style::NewTextStyle(orvo::style::NewStyleRendererWithMode(mode))};
  int settings = in.Range(0, 6);
  for (int i = 0; i < settings; ++i) {
    // Every setter marks its property, except padding given zero or more
    // than four values, which changes nothing.
    bool marks = true;
    switch (in.Range(0, 10)) {
      case 0: m.style = m.style.SetBold(in.Bit()); break;
      case 1: m.style = m.style.SetItalic(in.Bit()); break;
      case 2: m.style = m.style.SetForeground(kColors[in.Byte() % std::size(kColors)]); break;
      case 3: m.style = m.style.SetBackground(kColors[in.Byte() % std::size(kColors)]); break;
      case 4:
        m.width = std::max(0, in.Range(-1, 30));
        m.style = m.style.SetWidth(m.width);
        break;
      case 5:
        m.height = std::max(0, in.Range(-1, 6));
        m.style = m.style.SetHeight(m.height);
        break;
      case 6:
        m.maxWidth = std::max(0, in.Range(-1, 30));
        m.style = m.style.SetMaxWidth(m.maxWidth);
        break;
      case 7:
        m.maxHeight = std::max(0, in.Range(-1, 6));
        m.style = m.style.SetMaxHeight(m.maxHeight);
        break;
      case 8: {
        std::vector<int> values(in.Range(0, 5));
        for (int& v : values) v = in.Range(-1, 3);
        m.style = m.style.SetPaddingList(values);
        marks = !values.empty() && values.size() <= 4;
        break;
      }
      case 9: {
        double h = kAlignments[in.Byte() % std::size(kAlignments)];
        m.vertical = kAlignments[in.Byte() % std::size(kAlignments)];
        m.style = m.style.SetAlign(h, m.vertical);
        break;
      }
      default: m.style = m.style.SetAlign(kAlignments[in.Byte() % std::size(kAlignments)]); break;
    }
    m.anySet = m.anySet || marks;
  }
  return m;
}

void CheckRender(Input& in) {
  ColorMode mode = kModes[in.Byte() % std::size(kModes)];
  Made m = RandomStyle(in, mode);
  TokenTextResult made = TokenText(in, 60);
  const std::string& text = made.text;

  TextStyle before = m.style;
  std::string out = m.style.RenderText(text);
  // A setter returns a changed copy; the style it was called on renders as before.
  (void)m.style.SetBold(true).SetWidth(3).SetPadding(2);
  ORVO_FUZZ_CHECK(before.RenderText(text) == out, text);

  std::vector<std::string_view> lines = Lines(out);
  if (m.maxWidth > 0)
    for (std::string_view line : lines) ORVO_FUZZ_CHECK(TextWidth(line) <= m.maxWidth, out);
  if (m.maxHeight > 0) ORVO_FUZZ_CHECK(lines.size() <= static_cast<size_t>(m.maxHeight), out);
  bool vertical = m.vertical == 0.0 || m.vertical == 0.5 || m.vertical == 1.0;
  if (m.height > 0 && m.maxHeight == 0 && vertical) ORVO_FUZZ_CHECK(lines.size() >= static_cast<size_t>(m.height), out);
  // Filler makes every line of a block as wide as its widest, or as the width.
  if (m.anySet && m.maxWidth == 0 && (lines.size() > 1 || m.width > 0)) {
    int first = TextWidth(lines[0]);
    ORVO_FUZZ_CHECK(first >= m.width, out);
    for (std::string_view line : lines) ORVO_FUZZ_CHECK(TextWidth(line) == first, out);
  }

  Parts in_parts = Split(text), out_parts = Split(out);
  if (m.maxWidth == 0 && m.maxHeight == 0) {
    const std::initializer_list<std::string_view> spaces = {" ", "\t", "\n", "\r", "\xe3\x80\x80"};
    ORVO_FUZZ_CHECK(Without(out_parts.content, spaces) == Without(in_parts.content, spaces), out);
  }
  // No escape sequence of its own under Plain: the text's own pass through,
  // unless a maximum height drops the lines that hold them.
  if (mode == ColorMode::Plain && m.maxHeight == 0 && (m.width == 0 || in_parts.escapes.empty()))
    ORVO_FUZZ_CHECK(out_parts.escapes == in_parts.escapes, out);
  if (!m.anySet) {
    std::string expanded;
    for (char c : text) expanded += c == '\t' ? std::string(4, ' ') : std::string(1, c);
    ORVO_FUZZ_CHECK(out == expanded, out);
  }

  // The texts are joined by single spaces before rendering.
  size_t cut = text.empty() ? 0 : in.Byte() % (text.size() + 1);
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  std::string_view a(text.data(), cut), b(text.data() + cut, text.size() - cut);
  ORVO_FUZZ_CHECK(m.style.RenderText(a, b) == m.style.RenderText(std::string(a) + " " + std::string(b)), text);
}

void CheckJoin(Input& in) {
  double alignment = kAlignments[in.Byte() % std::size(kAlignments)];
  std::vector<std::string> blocks(in.Range(0, 5));
  for (std::string& block : blocks) {
    if (in.Bit()) {
      Made m = RandomStyle(in, kModes[in.Byte() % std::size(kModes)]);
      block = m.style.RenderText(TokenText(in, 20).text);
    } else {
      block = Without(TokenText(in, 20).text, {"\r"});
    }
  }
  std::string joined = orvo::style::JoinBlocks(alignment, blocks);
  if (blocks.empty()) {
    ORVO_FUZZ_CHECK(joined.empty(), joined);
    return;
  }
  if (blocks.size() == 1) {
    ORVO_FUZZ_CHECK(joined == blocks[0], joined);
    return;
  }
  int width = 0, height = 0;
  for (const std::string& block : blocks) {
    width += orvo::width::BlockWidth(block);
    height = std::max(height, orvo::width::BlockHeight(block));
  }
  std::vector<std::string_view> lines = Lines(joined);
  ORVO_FUZZ_CHECK(lines.size() == static_cast<size_t>(height), joined);
  for (std::string_view line : lines) ORVO_FUZZ_CHECK(TextWidth(line) == width, joined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  if (in.Bit()) {
    CheckRender(in);
  } else {
    CheckJoin(in);
  }
  return 0;
}
