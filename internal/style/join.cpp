#include "internal/style/join.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "internal/text/lines.h"
#include "internal/width/text_width.h"

namespace orvo::style {

using text::SplitLines;
using width::TextWidth;
namespace {

struct Block {
  std::vector<std::string_view> lines;
  std::vector<int> widths;
  int width = 0;
  size_t above = 0;  // empty lines placed over the block's own
};

// How many of `missing` empty lines go above a block.
size_t linesAbove(size_t missing, Alignment alignment) {
  if (alignment == AlignTop) return 0;
  if (alignment == AlignBottom) return missing;
  // NaN would survive clamping and make the rounding undefined; it reads as top.
  const double a = std::isnan(alignment) ? 0.0 : std::clamp(alignment, 0.0, 1.0);
  const double above = std::round(static_cast<double>(missing) * a);
  return std::min(missing, static_cast<size_t>(above));
}

}  // namespace

std::string JoinBlocks(Alignment alignment, std::span<const std::string_view> texts) {
  if (texts.empty()) return {};
  if (texts.size() == 1) return std::string(texts[0]);
  // Blocks of one line each stand side by side as they are: every block is
  // exactly as wide as its only line. The summary bar is such a join.
  if (std::none_of(texts.begin(), texts.end(),
                   [](std::string_view t) { return t.find('\n') != std::string_view::npos; })) {
    size_t bytes = 0;
    for (std::string_view text : texts) bytes += text.size();
    std::string out;
    out.reserve(bytes);
    for (std::string_view text : texts) out.append(text);
    return out;
  }

  std::vector<Block> blocks(texts.size());
  size_t height = 0;
  for (size_t b = 0; b < texts.size(); ++b) {
    Block& block = blocks[b];
    block.lines = SplitLines(texts[b]);
    for (std::string_view line : block.lines) {
      block.widths.push_back(TextWidth(line));
      block.width = std::max(block.width, block.widths.back());
    }
    height = std::max(height, block.lines.size());
  }

  size_t total = 0;
  for (Block& block : blocks) {
    block.above = linesAbove(height - block.lines.size(), alignment);
    size_t bytes = 0;
    for (std::string_view line : block.lines) bytes += line.size();
    total += bytes + static_cast<size_t>(block.width) * height;
  }

  std::string out;
  out.reserve(total + height);
  for (size_t row = 0; row < height; ++row) {
    if (row > 0) out.push_back('\n');
    for (const Block& block : blocks) {
      int written = 0;
      if (row >= block.above && row - block.above < block.lines.size()) {
        const size_t i = row - block.above;
        out.append(block.lines[i]);
        written = block.widths[i];
      }
      out.append(static_cast<size_t>(block.width - written), ' ');
    }
  }
  return out;
}

std::string JoinBlocks(Alignment alignment, std::span<const std::string> blocks) {
  std::vector<std::string_view> views(blocks.begin(), blocks.end());
  return JoinBlocks(alignment, std::span<const std::string_view>(views));
}

}  // namespace orvo::style
