#include "internal/ui/grapheme.h"

#include <array>
#include <climits>

#include "internal/ui/unicode_tables.h"

namespace orvo::ui {
namespace {

using GB = GraphemeBreak;
using text::CodePoint;

constexpr std::uint8_t Gcb(GB gb) { return static_cast<std::uint8_t>(gb); }

constexpr std::array<std::uint8_t, 128> BuildAscii() {
  std::array<std::uint8_t, 128> t{};
  for (int c = 0; c < 128; ++c) {
    std::uint8_t p = (c < 0x20 || c == 0x7F) ? Gcb(GB::kControl) : Gcb(GB::kOther);
    if (c == '\n') p = Gcb(GB::kLF);
    if (c == '\r') p = Gcb(GB::kCR);
    if ((c >= 0x09 && c <= 0x0D) || c == ' ') p |= kWhiteSpace;
    t[c] = p;
  }
  return t;
}

constexpr std::array<std::uint8_t, 128> kAscii = BuildAscii();

// Cells of a code point by its property byte alone; U+2E3A and U+2E3B, the
// two- and three-em dashes, are the only code points that need more.
constexpr int WidthOfProps(std::uint8_t props) {
  switch (BreakOf(props)) {
    case GB::kCR:
    case GB::kLF:
    case GB::kControl:
    case GB::kExtend:
    case GB::kZWJ:
      return 0;
    case GB::kRegionalIndicator:
      return 2;
    default:
      break;
  }
  if (props & kExtendedPictographic) return (props & kEmojiPresentation) ? 2 : 1;
  return (props & kEastAsianWide) ? 2 : 1;
}

constexpr std::array<std::uint8_t, 256> BuildWidths() {
  std::array<std::uint8_t, 256> t{};
  for (int p = 0; p < 256; ++p) t[p] = static_cast<std::uint8_t>(WidthOfProps(static_cast<std::uint8_t>(p)));
  return t;
}

constexpr std::array<std::uint8_t, 256> kWidthOfProps = BuildWidths();

inline int WidthOf(char32_t cp, std::uint8_t props) {
  if (cp - 0x2E3A < 2) [[unlikely]] return cp == 0x2E3A ? 3 : 4;
  return kWidthOfProps[props];
}

inline std::uint8_t Props(char32_t cp) {
  return cp < 0x80 ? kAscii[cp] : CodePointProperties(cp);
}

}  // namespace

std::uint8_t PropertiesOf(char32_t cp) { return Props(cp); }

int CodePointWidth(char32_t cp) { return WidthOf(cp, Props(cp)); }

namespace {

// The code point that ended a cluster, when it had to be read.
struct After {
  CodePoint cp;
  std::uint8_t props = 0;
};

// The cluster whose first code point, already read, starts at `pos`. Forced
// inline and written field by field into `out`: a returned struct was copied
// through the stack and stalled on the reload.
[[gnu::always_inline]] inline void ScanCluster(const unsigned char* data, std::size_t size, std::size_t pos,
                                               CodePoint first, std::uint8_t firstProps, Cluster& out,
                                               After& after) {
  long long width = WidthOf(first.value, firstProps);  // a cluster of joiners can be any length
  std::size_t i = pos + first.length;

  GB prev = BreakOf(firstProps);
  const bool firstPict = firstProps & kExtendedPictographic;
  // The rest of a flag or a Hangul syllable block adds no cells; an emoji's
  // width is only changed by a presentation selector.
  const bool restSilent = prev == GB::kRegionalIndicator || prev == GB::kL;
  // GB11 state: the cluster so far ends in Extended_Pictographic Extend*, and
  // whether the previous code point is a ZWJ right after such a run.
  bool pictRun = firstPict;
  bool zwjAfterPict = false;
  int regionalRun = prev == GB::kRegionalIndicator ? 1 : 0;

  while (i < size) {
    CodePoint cp = text::DecodeUtf8(data + i, size - i);
    std::uint8_t props = Props(cp.value);
    GB next = BreakOf(props);
    bool join;
    if (prev == GB::kCR) {
      join = next == GB::kLF;
    } else if (prev == GB::kLF || prev == GB::kControl || next == GB::kCR || next == GB::kLF ||
               next == GB::kControl) {
      join = false;
    } else if (prev == GB::kL) {
      join = next == GB::kL || next == GB::kV || next == GB::kLV || next == GB::kLVT ||
             next == GB::kExtend || next == GB::kZWJ || next == GB::kSpacingMark;
    } else if ((prev == GB::kLV || prev == GB::kV) && (next == GB::kV || next == GB::kT)) {
      join = true;
    } else if ((prev == GB::kLVT || prev == GB::kT) && next == GB::kT) {
      join = true;
    } else if (next == GB::kExtend || next == GB::kZWJ || next == GB::kSpacingMark ||
               prev == GB::kPrepend) {
      join = true;
    } else if (prev == GB::kZWJ && zwjAfterPict && (props & kExtendedPictographic)) {
      join = true;
    } else if (prev == GB::kRegionalIndicator && next == GB::kRegionalIndicator) {
      join = (regionalRun & 1) != 0;
    } else {
      join = false;
    }
    if (!join) {
      after.cp = cp;
      after.props = props;
      break;
    }

    zwjAfterPict = next == GB::kZWJ && pictRun;
    if (props & kExtendedPictographic) {
      pictRun = true;
    } else if (next != GB::kExtend) {
      pictRun = false;
    }
    regionalRun = next == GB::kRegionalIndicator ? regionalRun + 1 : 0;

    if (firstPict) {
      if (cp.value == 0xFE0E) width = 1;
      if (cp.value == 0xFE0F) width = 2;
    } else if (!restSilent) {
      width += WidthOf(cp.value, props);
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
  ScanCluster(data, text.size(), pos, first, Props(first.value), c, after);
  return c;
}

namespace {
inline bool StartsCharacter(unsigned char b) { return b >= 0xC2 && b <= 0xF4; }
}  // namespace

ClusterRun MeasureClusters(std::string_view text, std::size_t pos) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  ClusterRun run;
  CodePoint cp = text::DecodeUtf8(data + pos, size - pos);
  std::uint8_t props = Props(cp.value);
  while (true) {
    const std::size_t next = pos + cp.length;
    const GB gb = BreakOf(props);
    if (next == size) {
      run.width += WidthOf(cp.value, props);
      run.end = next;
      return run;
    }
    if (data[next] < 0x80) {
      // Only a prepended mark can join an ASCII character to its cluster.
      if (gb != GB::kPrepend) {
        run.width += WidthOf(cp.value, props);
        run.end = next;
        return run;
      }
    } else {
      CodePoint after = text::DecodeUtf8(data + next, size - next);
      std::uint8_t afterProps = Props(after.value);
      GB afterGb = BreakOf(afterProps);
      // Breaks that no rule can undo: before a control, or before a plain
      // character when this one neither prepends nor joins with ZWJ.
      bool ends = afterGb == GB::kControl ||
                  (afterGb == GB::kOther && gb != GB::kPrepend && gb != GB::kZWJ);
      if (ends) {
        run.width += WidthOf(cp.value, props);
        if (!StartsCharacter(data[next])) {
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
    ScanCluster(data, size, pos, cp, props, c, after);
    run.width += c.width;
    pos = c.end;
    if (pos == size || !StartsCharacter(data[pos])) {
      run.end = pos;
      return run;
    }
    cp = after.cp;
    props = after.props;
  }
}

}  // namespace orvo::ui
