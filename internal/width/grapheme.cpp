#include "internal/width/grapheme.h"

#include <array>
#include <climits>

#include "internal/text/unicode_tables.h"

namespace orvo::width {

using text::BreakOf;
using text::CodePointProperties;
using text::GraphemeBreak;
using text::kEastAsianWide;
using text::kEmojiPresentation;
using text::kExtendedPictographic;
using text::kWhiteSpace;
namespace {

using GB = GraphemeBreak;
using text::CodePoint;

constexpr std::uint8_t gcb(GB gb) { return static_cast<std::uint8_t>(gb); }

constexpr std::array<std::uint8_t, 128> buildAscii() {
  std::array<std::uint8_t, 128> t{};
  for (int c = 0; c < 128; ++c) {
    std::uint8_t p = (c < 0x20 || c == 0x7F) ? gcb(GB::Control) : gcb(GB::Other);
    if (c == '\n') p = gcb(GB::LF);
    if (c == '\r') p = gcb(GB::CR);
    if ((c >= 0x09 && c <= 0x0D) || c == ' ') p |= kWhiteSpace;
    t[c] = p;
  }
  return t;
}

constexpr std::array<std::uint8_t, 128> kAscii = buildAscii();

// Cells of a code point by its property byte alone; U+2E3A and U+2E3B, the
// two- and three-em dashes, are the only code points that need more.
constexpr int widthOfProps(std::uint8_t props) {
  switch (BreakOf(props)) {
    case GB::CR:
    case GB::LF:
    case GB::Control:
    case GB::Extend:
    case GB::ZWJ: return 0;
    case GB::RegionalIndicator: return 2;
    default: break;
  }
  if (props & kExtendedPictographic) return (props & kEmojiPresentation) ? 2 : 1;
  return (props & kEastAsianWide) ? 2 : 1;
}

constexpr std::array<std::uint8_t, 256> buildWidths() {
  std::array<std::uint8_t, 256> t{};
  for (int p = 0; p < 256; ++p) t[p] = static_cast<std::uint8_t>(widthOfProps(static_cast<std::uint8_t>(p)));
  return t;
}

constexpr std::array<std::uint8_t, 256> kWidthOfProps = buildWidths();

inline int widthOf(char32_t cp, std::uint8_t props) {
  if (cp - 0x2E3A < 2) [[unlikely]]
    return cp == 0x2E3A ? 3 : 4;
  return kWidthOfProps[props];
}

inline std::uint8_t propsOf(char32_t cp) { return cp < 0x80 ? kAscii[cp] : CodePointProperties(cp); }

}  // namespace

std::uint8_t PropertiesOf(char32_t cp) { return propsOf(cp); }

int CodePointWidth(char32_t cp) { return widthOf(cp, propsOf(cp)); }

namespace {

// The code point that ended a cluster, when it had to be read.
struct After {
  CodePoint cp;
  std::uint8_t props = 0;
};

// The cluster whose first code point, already read, starts at `pos`. Forced
// inline and written field by field into `out`: a returned struct was copied
// through the stack and stalled on the reload.
[[gnu::always_inline]] inline void scanCluster(const unsigned char* data, std::size_t size, std::size_t pos,
                                               CodePoint first, std::uint8_t firstProps, Cluster& out, After& after) {
  long long width = widthOf(first.value, firstProps);  // a cluster of joiners can be any length
  std::size_t i = pos + first.length;

  GB prev = BreakOf(firstProps);
  const bool firstPict = firstProps & kExtendedPictographic;
  // The rest of a flag or a Hangul syllable block adds no cells; an emoji's
  // width is only changed by a presentation selector.
  const bool restSilent = prev == GB::RegionalIndicator || prev == GB::L;
  // GB11 state: the cluster so far ends in Extended_Pictographic Extend*, and
  // whether the previous code point is a ZWJ right after such a run.
  bool pictRun = firstPict;
  bool zwjAfterPict = false;
  int regionalRun = prev == GB::RegionalIndicator ? 1 : 0;

  while (i < size) {
    CodePoint cp = text::DecodeUtf8(data + i, size - i);
    std::uint8_t props = propsOf(cp.value);
    GB next = BreakOf(props);
    bool join;
    if (prev == GB::CR) {
      join = next == GB::LF;
    } else if (prev == GB::LF || prev == GB::Control || next == GB::CR || next == GB::LF || next == GB::Control) {
      join = false;
    } else if (prev == GB::L) {
      join = next == GB::L || next == GB::V || next == GB::LV || next == GB::LVT || next == GB::Extend ||
             next == GB::ZWJ || next == GB::SpacingMark;
    } else if ((prev == GB::LV || prev == GB::V) && (next == GB::V || next == GB::T)) {
      join = true;
    } else if ((prev == GB::LVT || prev == GB::T) && next == GB::T) {
      join = true;
    } else if (next == GB::Extend || next == GB::ZWJ || next == GB::SpacingMark || prev == GB::Prepend) {
      join = true;
    } else if (prev == GB::ZWJ && zwjAfterPict && (props & kExtendedPictographic)) {
      join = true;
    } else if (prev == GB::RegionalIndicator && next == GB::RegionalIndicator) {
      join = (regionalRun & 1) != 0;
    } else {
      join = false;
    }
    if (!join) {
      after.cp = cp;
      after.props = props;
      break;
    }

    zwjAfterPict = next == GB::ZWJ && pictRun;
    if (props & kExtendedPictographic) {
      pictRun = true;
    } else if (next != GB::Extend) {
      pictRun = false;
    }
    regionalRun = next == GB::RegionalIndicator ? regionalRun + 1 : 0;

    if (firstPict) {
      if (cp.value == 0xFE0E) width = 1;
      if (cp.value == 0xFE0F) width = 2;
    } else if (!restSilent) {
      width += widthOf(cp.value, props);
    }
    prev = next;
    i += cp.length;
  }
  out.end = i;
  out.width = width > INT_MAX ? INT_MAX : static_cast<int>(width);
  out.first = first;
  out.firstProps = firstProps;
}

}  // namespace

Cluster NextCluster(std::string_view text, std::size_t pos) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  CodePoint first = text::DecodeUtf8(data + pos, text.size() - pos);
  Cluster c;
  After after;
  scanCluster(data, text.size(), pos, first, propsOf(first.value), c, after);
  return c;
}

namespace {
inline bool startsCharacter(unsigned char b) { return b >= 0xC2 && b <= 0xF4; }
}  // namespace

ClusterRun MeasureClusters(std::string_view text, std::size_t pos) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  ClusterRun run;
  CodePoint cp = text::DecodeUtf8(data + pos, size - pos);
  std::uint8_t props = propsOf(cp.value);
  while (true) {
    const std::size_t next = pos + cp.length;
    const GB gb = BreakOf(props);
    if (next == size) {
      run.width += widthOf(cp.value, props);
      run.end = next;
      return run;
    }
    if (data[next] < 0x80) {
      // Only a prepended mark can join an ASCII character to its cluster.
      if (gb != GB::Prepend) {
        run.width += widthOf(cp.value, props);
        run.end = next;
        return run;
      }
    } else {
      CodePoint after = text::DecodeUtf8(data + next, size - next);
      std::uint8_t afterProps = propsOf(after.value);
      GB afterGb = BreakOf(afterProps);
      // Breaks that no rule can undo: before a control, or before a plain
      // character when this one neither prepends nor joins with ZWJ.
      bool ends = afterGb == GB::Control || (afterGb == GB::Other && gb != GB::Prepend && gb != GB::ZWJ);
      if (ends) {
        run.width += widthOf(cp.value, props);
        if (!startsCharacter(data[next])) {
          run.end = next;
          return run;
        }
        pos = next;
        cp = after;
        props = afterProps;
        continue;
      }
    }
    Cluster c;
    After after;
    scanCluster(data, size, pos, cp, props, c, after);
    run.width += c.width;
    pos = c.end;
    if (pos == size || !startsCharacter(data[pos])) {
      run.end = pos;
      return run;
    }
    cp = after.cp;
    props = after.props;
  }
}

}  // namespace orvo::width
