/*
 * Keeps track of text styling so that a line break can interrupt it and resume it.
 * LineStyling::Read sorts each escape sequence: SGR parameters are split into numbers and folded
 * into the pen one code after another, and hyperlink data becomes a pair of views in the link.
 * Break and Finish work from the line copies, which TakeLine must have filled from the current pen
 * and link. AppendPen turns a pen back into codes that ReadSgr reads to the same pen, so the two
 * must change together.
 */
#include "internal/width/sgr_pen.h"

#include <array>

#include "internal/text/decimal.h"

namespace orvo::width {
namespace {

// String data beyond this is not kept; a hyperlink whose data is longer is
// therefore never read (its address would be cut short).
constexpr std::size_t kMaxStringData = 4u << 20;
// Parameters past this count are dropped, so the last one kept can be marked `sub` with nothing
// behind it. Readers therefore check the index before looking ahead.
constexpr int kMaxParams = 31;

struct Param {
  int value = 0;
  bool sub = false;  // a ":" sub-parameter follows
};

struct Params {
  std::array<Param, kMaxParams> items;
  int count = 0;
};

// An empty field counts as 0: "1;;4" gives 1, 0, 4, and "1;" gives 1, 0. Only empty input gives no
// parameters. Bytes other than the separators are taken for digits unchecked, so the caller must
// pass nothing else.
Params readParams(std::string_view bytes) {
  Params ps;
  if (bytes.empty()) return ps;
  Param cur;
  // Runs one step past the last byte, so that the final parameter is stored by the same branch as
  // those that end at a separator.
  for (std::size_t k = 0;; ++k) {
    if (k == bytes.size() || bytes[k] == ';' || bytes[k] == ':') {
      if (ps.count == kMaxParams) break;
      cur.sub = k < bytes.size() && bytes[k] == ':';
      ps.items[ps.count++] = cur;
      cur = Param{};
      if (k == bytes.size()) break;
    } else if (cur.value < 100000) {  // saturates; no code is this large
      cur.value = cur.value * 10 + (bytes[k] - '0');
    }
  }
  return ps;
}

bool isByte(int v) { return v >= 0 && v <= 255; }

// Reads an extended colour whose introducer (38, 48 or 58) is at `i`; returns
// the index of the last parameter it used.
int readExtendedColor(const Params& ps, int i, PenColor& color) {
  const int n = ps.count;
  if (ps.items[i].sub) {
    // Colon form: the rest of this parameter's sub-parameter group.
    int vals[8];
    int len = 0;
    int j = i + 1;
    for (; j < n; ++j) {
      // Values past the eighth are not stored, but the loop still walks to the end of the group so
      // that none of them is read as a code.
      if (len < 8) vals[len++] = ps.items[j].value;
      if (!ps.items[j].sub) break;
    }
    // `j` reaches `n` when the group is empty or was cut off at the parameter limit; the last
    // parameter then stands as its end.
    int last = j < n ? j : n - 1;
    if (len == 0) return last;
    if (len >= 2 && vals[0] == 5 && isByte(vals[1])) {
      color = {PenColor::Palette, static_cast<std::uint8_t>(vals[1])};
    } else if (vals[0] == 2 && (len == 4 || len >= 5)) {
      // 38:2:10:20:30 stores four values, with red at index 1. 38:2::10:20:30 stores five, the
      // empty id as 0, with red at index 2.
      const int* rgb = len >= 5 ? vals + 2 : vals + 1;  // after a colour-space id
      if (isByte(rgb[0]) && isByte(rgb[1]) && isByte(rgb[2])) {
        color = {PenColor::Rgb, static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                 static_cast<std::uint8_t>(rgb[2])};
      }
    }
    return last;
  }
  if (i + 1 >= n) return i;
  int type = ps.items[i + 1].value;
  auto at = [&](int k) { return ps.items[k].value; };
  if (type == 5) {
    // A component that is missing or above 255 leaves the colour as it was, yet the index still
    // moves past it: in 38;5;300;1 the 300 is skipped and 1 is read as bold.
    if (i + 2 < n && isByte(at(i + 2))) color = {PenColor::Palette, static_cast<std::uint8_t>(at(i + 2))};
    return i + 2 < n ? i + 2 : n - 1;
  }
  if (type == 2) {
    if (i + 4 < n && isByte(at(i + 2)) && isByte(at(i + 3)) && isByte(at(i + 4))) {
      color = {PenColor::Rgb, static_cast<std::uint8_t>(at(i + 2)), static_cast<std::uint8_t>(at(i + 3)),
               static_cast<std::uint8_t>(at(i + 4))};
    }
    return i + 4 < n ? i + 4 : n - 1;
  }
  // Other colour models (CMY, CMYK, transparent, implementation-defined) are
  // not kept; their components are skipped so they are not read as codes.
  int skip = type == 3 ? 3 : type == 4 ? 4 : 0;
  return i + 1 + skip < n ? i + 1 + skip : n - 1;
}

// `base` is 30 for the foreground, 40 for the background, 50 for the
// underline colour, which has no short codes.
void appendColor(std::string& out, const PenColor& c, int base, bool& first) {
  if (c.type == PenColor::None) return;
  if (!first) out += ';';
  first = false;
  if (c.type == PenColor::Basic && base != 50) {
    // Indexes 8 to 15 are the bright colours, 60 codes higher: foreground 9 gives 30 + 60 + 1 =
    // 91, the code that ReadSgr stored as 91 - 82 = 9.
    text::AppendDecimal(out, c.a < 8 ? base + c.a : base + 60 + c.a - 8);
  } else if (c.type == PenColor::Rgb) {
    text::AppendDecimal(out, base + 8);
    out += ";2;";
    text::AppendDecimal(out, c.a);
    out += ';';
    text::AppendDecimal(out, c.g);
    out += ';';
    text::AppendDecimal(out, c.b);
  } else {
    text::AppendDecimal(out, base + 8);
    out += ";5;";
    text::AppendDecimal(out, c.a);
  }
}

// Whether the data of an OSC sequence is a hyperlink: the number 8, then ";".
bool isHyperlinkData(std::string_view data) {
  // The data starts with the number 8: digits up to the first ";".
  std::size_t semi = data.find(';');
  if (semi == std::string_view::npos || semi == 0) return false;
  int value = 0;
  for (std::size_t k = 0; k < semi; ++k) {
    if (data[k] < '0' || data[k] > '9') return false;
    // Stops growing once above 8, so a long run of digits cannot overflow. Leading zeros are
    // accepted: "08" is still 8.
    value = value > 8 ? value : value * 10 + (data[k] - '0');
  }
  return value == 8;
}

// Reads hyperlink data ("8;" params ";" address) into the link.
void readLink(std::string_view data, Link& link) {
  // Cleared first, so each early return below leaves no link. Data "8;;" also ends up empty, which
  // is how a text closes its link.
  link = Link{};
  if (data.size() > kMaxStringData) return;
  std::size_t a = data.find(';');
  std::size_t b = data.find(';', a + 1);
  if (b == std::string_view::npos || data.find(';', b + 1) != std::string_view::npos) return;
  // Both views point into `data`, so the bytes behind it must outlive the link and its copies.
  link.params = data.substr(a + 1, b - a - 1);
  link.address = data.substr(b + 1);
}

}  // namespace

void ReadSgr(std::string_view parameters, Pen& pen) {
  Params ps = readParams(parameters);
  if (ps.count == 0) {
    pen = Pen{};
    return;
  }
  // Codes apply from left to right, so in 1;0;4 the 0 drops the bold and only the underline stays.
  for (int i = 0; i < ps.count; ++i) {
    const Param& p = ps.items[i];
    switch (p.value) {
      case 0: pen = Pen{}; break;
      case 1: pen.attrs |= Pen::Bold; break;
      case 2: pen.attrs |= Pen::Faint; break;
      case 3: pen.attrs |= Pen::Italic; break;
      case 4:
        if (p.sub && i + 1 < ps.count) {
          int style = ps.items[i + 1].value;
          if (style <= 5) {
            pen.underline = static_cast<std::uint8_t>(style);
            // Steps over the style, or 4:3 would set italic as well as a curly underline.
            ++i;
          }
        } else {
          pen.underline = 1;
        }
        break;
      case 5: pen.attrs |= Pen::SlowBlink; break;
      case 6: pen.attrs |= Pen::RapidBlink; break;
      case 7: pen.attrs |= Pen::Reverse; break;
      case 8: pen.attrs |= Pen::Conceal; break;
      case 9: pen.attrs |= Pen::Strike; break;
      // Bold and faint share this one code for off, as the two blinks share 25.
      case 22: pen.attrs &= ~(Pen::Bold | Pen::Faint); break;
      case 23: pen.attrs &= ~Pen::Italic; break;
      case 24: pen.underline = 0; break;
      case 25: pen.attrs &= ~(Pen::SlowBlink | Pen::RapidBlink); break;
      case 27: pen.attrs &= ~Pen::Reverse; break;
      case 28: pen.attrs &= ~Pen::Conceal; break;
      case 29: pen.attrs &= ~Pen::Strike; break;
      case 38: i = readExtendedColor(ps, i, pen.fg); break;
      case 48: i = readExtendedColor(ps, i, pen.bg); break;
      case 58: i = readExtendedColor(ps, i, pen.ul); break;
      case 39: pen.fg = {}; break;
      case 49: pen.bg = {}; break;
      case 59: pen.ul = {}; break;
      default:
        if (p.value >= 30 && p.value <= 37) pen.fg = {PenColor::Basic, static_cast<std::uint8_t>(p.value - 30)};
        if (p.value >= 90 && p.value <= 97) pen.fg = {PenColor::Basic, static_cast<std::uint8_t>(p.value - 82)};
        if (p.value >= 40 && p.value <= 47) pen.bg = {PenColor::Basic, static_cast<std::uint8_t>(p.value - 40)};
        if (p.value >= 100 && p.value <= 107) pen.bg = {PenColor::Basic, static_cast<std::uint8_t>(p.value - 92)};
        break;
    }
  }
}

void AppendPen(std::string& out, const Pen& pen) {
  out += "\x1B[";
  bool first = true;
  static constexpr struct {
    std::uint8_t bit;
    char code;
  } kAttrs[] = {{Pen::Bold, '1'},       {Pen::Faint, '2'},   {Pen::Italic, '3'},  {Pen::SlowBlink, '5'},
                {Pen::RapidBlink, '6'}, {Pen::Reverse, '7'}, {Pen::Conceal, '8'}, {Pen::Strike, '9'}};
  for (const auto& a : kAttrs) {
    if (pen.attrs & a.bit) {
      if (!first) out += ';';
      first = false;
      out += a.code;
    }
  }
  if (pen.underline != 0) {
    if (!first) out += ';';
    first = false;
    out += '4';
    // Only the colon form can carry a style. A single underline stays a plain 4.
    if (pen.underline > 1) {
      out += ':';
      out += static_cast<char>('0' + pen.underline);
    }
  }
  appendColor(out, pen.fg, 30, first);
  appendColor(out, pen.bg, 40, first);
  appendColor(out, pen.ul, 50, first);
  out += 'm';
}

void LineStyling::Read(const text::EscapeSequence& sequence) {
  if (sequence.IsSgr()) {
    ReadSgr(sequence.parameters, pen);
  } else if (sequence.form == text::SequenceForm::Osc && !sequence.intermediate && isHyperlinkData(sequence.data)) {
    readLink(sequence.data, link);
  }
}

void LineStyling::Break(std::string& out) const {
  // Works from the copies, not from `pen` and `link`, which may already hold styling read after
  // the last word. An empty copy writes nothing, so unstyled text gets a bare LF.
  if (!linePen.Empty()) out += "\x1B[m";
  if (!lineLink.Empty()) out += "\x1B]8;;\a";
  out += '\n';
  if (!lineLink.Empty()) {
    out += "\x1B]8;";
    out += lineLink.params;
    out += ';';
    out += lineLink.address;
    out += '\a';
  }
  if (!linePen.Empty()) AppendPen(out, linePen);
}

void LineStyling::Finish(std::string& out) const {
  if (!lineLink.Empty()) out += "\x1B]8;;\a";
  if (!linePen.Empty()) out += "\x1B[m";
}

}  // namespace orvo::width
