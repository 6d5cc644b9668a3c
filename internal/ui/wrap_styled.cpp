#include <array>
#include <cstdint>
#include <string>

#include "internal/ui/grapheme.h"
#include "internal/ui/wrap.h"

namespace orvo::ui {
namespace {


// String data beyond this is not kept; a hyperlink whose data is longer is
// therefore never read (its address would be cut short).
constexpr std::size_t kMaxStringData = 4u << 20;
constexpr int kMaxParams = 31;

enum class Kind : std::uint8_t { kText, kSequence, kByte };

struct Token {
  std::size_t end = 0;
  int width = 0;
  Kind kind = Kind::kByte;
  bool sgr = false;
  bool hyperlink = false;
  std::size_t paramBegin = 0, paramEnd = 0;  // SGR parameter bytes
  std::size_t dataBegin = 0, dataEnd = 0;    // hyperlink data
};

bool InRange(unsigned char b, int lo, int hi) { return b >= lo && b <= hi; }

// Reads a string sequence body from `i`; returns where the token ends and the
// end of its data.
std::size_t ScanString(std::string_view t, std::size_t i, bool osc, std::size_t& dataEnd) {
  const std::size_t n = t.size();
  for (; i < n; ++i) {
    auto c = static_cast<unsigned char>(t[i]);
    if (c == 0x9C || (osc && c == 0x07)) {
      dataEnd = i;
      return i + 1;
    }
    if (c == 0x1B) {
      dataEnd = i;
      return (i + 1 < n && t[i + 1] == '\\') ? i + 2 : i;
    }
    if (c == 0x18 || c == 0x1A) {
      dataEnd = i;
      return i;
    }
  }
  dataEnd = n;
  return n;
}

bool IsHyperlinkData(std::string_view data) {
  // The data starts with the number 8: digits up to the first ";".
  std::size_t semi = data.find(';');
  if (semi == std::string_view::npos || semi == 0) return false;
  int value = 0;
  for (std::size_t k = 0; k < semi; ++k) {
    if (data[k] < '0' || data[k] > '9') return false;
    value = value > 8 ? value : value * 10 + (data[k] - '0');
  }
  return value == 8;
}

// Kept out of line so that NextToken, inlined into the wrap loop, stays small.
[[gnu::noinline]] Token ScanSequence(std::string_view t, std::size_t pos) {
  const std::size_t n = t.size();
  Token tok;
  tok.kind = Kind::kSequence;
  std::size_t i = pos;
  auto lead = static_cast<unsigned char>(t[i++]);
  bool intermediate = false;
  enum { kCsi, kDcs, kOsc, kOtherString, kNone } form = kNone;
  if (lead == 0x1B) {
    while (i < n && InRange(static_cast<unsigned char>(t[i]), 0x20, 0x2F)) {
      ++i;
      intermediate = true;
    }
    if (i == n) {
      tok.end = n;
      return tok;
    }
    char c = t[i];
    if (c == '[') form = kCsi;
    else if (c == 'P') form = kDcs;
    else if (c == ']') form = kOsc;
    else if (c == 'X' || c == '^' || c == '_') form = kOtherString;
    if (form == kNone) {
      tok.end = InRange(static_cast<unsigned char>(c), 0x30, 0x7E) ? i + 1 : i;
      return tok;
    }
    ++i;
  } else if (lead == 0x9B) {
    form = kCsi;
  } else if (lead == 0x90) {
    form = kDcs;
  } else if (lead == 0x9D) {
    form = kOsc;
  } else {
    form = kOtherString;
  }

  if (form == kCsi || form == kDcs) {
    bool marker = false;
    while (i < n && InRange(static_cast<unsigned char>(t[i]), 0x3C, 0x3F)) {
      ++i;
      marker = true;
    }
    tok.paramBegin = i;
    while (i < n && ((t[i] >= '0' && t[i] <= '9') || t[i] == ';' || t[i] == ':')) ++i;
    tok.paramEnd = i;
    while (i < n && InRange(static_cast<unsigned char>(t[i]), 0x20, 0x2F)) {
      ++i;
      intermediate = true;
    }
    if (i == n || !InRange(static_cast<unsigned char>(t[i]), 0x40, 0x7E)) {
      tok.end = i;
      return tok;
    }
    char final = t[i++];
    if (form == kCsi) {
      tok.sgr = final == 'm' && !marker && !intermediate;
      tok.end = i;
      return tok;
    }
  }
  std::size_t dataBegin = i, dataEnd = i;
  tok.end = ScanString(t, i, form == kOsc, dataEnd);
  if (form == kOsc && !intermediate && IsHyperlinkData(t.substr(dataBegin, dataEnd - dataBegin))) {
    tok.hyperlink = true;
    tok.dataBegin = dataBegin;
    tok.dataEnd = dataEnd;
  }
  return tok;
}

// Inlined: returned through memory for every byte, the token cost more
// than reading it.
[[gnu::always_inline]] inline Token NextToken(std::string_view t, std::size_t pos) {
  auto b = static_cast<unsigned char>(t[pos]);
  Token tok;
  if (b >= 0x20 && b <= 0x7E) {  // first: most bytes, and no introducer among them
    tok.kind = Kind::kText;
    tok.end = pos + 1;
    tok.width = 1;
    return tok;
  }
  if (b == 0x1B || b == 0x9B || b == 0x90 || b == 0x98 || b == 0x9D || b == 0x9E || b == 0x9F) {
    return ScanSequence(t, pos);
  }
  if (b >= 0xC0) {
    Cluster c = NextCluster(t, pos);
    tok.kind = Kind::kText;
    tok.end = c.end;
    tok.width = c.width;
  } else {
    tok.end = pos + 1;
  }
  return tok;
}

// ---- SGR state ----

struct Param {
  int value = 0;
  bool sub = false;  // a ":" sub-parameter follows
};

struct Params {
  std::array<Param, kMaxParams> items;
  int count = 0;
};

Params ReadParams(std::string_view bytes) {
  Params ps;
  if (bytes.empty()) return ps;
  Param cur;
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

struct Color {
  enum Type : std::uint8_t { kNone, kBasic, kPalette, kRgb } type = kNone;
  std::uint8_t a = 0, g = 0, b = 0;  // the index in `a`, or red in `a`
  bool operator==(const Color&) const = default;
};

enum Attr : std::uint8_t {
  kBold = 1, kFaint = 2, kItalic = 4, kSlowBlink = 8, kRapidBlink = 16, kReverse = 32,
  kConceal = 64, kStrike = 128,
};

struct Pen {
  std::uint8_t attrs = 0;
  std::uint8_t underline = 0;  // 0 none, 1 single, 2 double, 3 curly, 4 dotted, 5 dashed
  Color fg, bg, ul;
  bool Empty() const { return attrs == 0 && underline == 0 && fg.type == Color::kNone &&
                              bg.type == Color::kNone && ul.type == Color::kNone; }
};

bool Byte(int v) { return v >= 0 && v <= 255; }

// Reads an extended colour whose introducer (38, 48 or 58) is at `i`; returns
// the index of the last parameter it used.
int ReadExtendedColor(const Params& ps, int i, Color& color) {
  const int n = ps.count;
  if (ps.items[i].sub) {
    // Colon form: the rest of this parameter's sub-parameter group.
    int vals[8];
    int len = 0;
    int j = i + 1;
    for (; j < n; ++j) {
      if (len < 8) vals[len++] = ps.items[j].value;
      if (!ps.items[j].sub) break;
    }
    int last = j < n ? j : n - 1;
    if (len == 0) return last;
    if (len >= 2 && vals[0] == 5 && Byte(vals[1])) {
      color = {Color::kPalette, static_cast<std::uint8_t>(vals[1])};
    } else if (vals[0] == 2 && (len == 4 || len >= 5)) {
      const int* rgb = len >= 5 ? vals + 2 : vals + 1;  // after a colour-space id
      if (Byte(rgb[0]) && Byte(rgb[1]) && Byte(rgb[2])) {
        color = {Color::kRgb, static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                 static_cast<std::uint8_t>(rgb[2])};
      }
    }
    return last;
  }
  if (i + 1 >= n) return i;
  int type = ps.items[i + 1].value;
  auto at = [&](int k) { return ps.items[k].value; };
  if (type == 5) {
    if (i + 2 < n && Byte(at(i + 2))) color = {Color::kPalette, static_cast<std::uint8_t>(at(i + 2))};
    return i + 2 < n ? i + 2 : n - 1;
  }
  if (type == 2) {
    if (i + 4 < n && Byte(at(i + 2)) && Byte(at(i + 3)) && Byte(at(i + 4))) {
      color = {Color::kRgb, static_cast<std::uint8_t>(at(i + 2)), static_cast<std::uint8_t>(at(i + 3)),
               static_cast<std::uint8_t>(at(i + 4))};
    }
    return i + 4 < n ? i + 4 : n - 1;
  }
  // Other colour models (CMY, CMYK, transparent, implementation-defined) are
  // not kept; their components are skipped so they are not read as codes.
  int skip = type == 3 ? 3 : type == 4 ? 4 : 0;
  return i + 1 + skip < n ? i + 1 + skip : n - 1;
}

void ReadSgr(std::string_view paramBytes, Pen& pen) {
  Params ps = ReadParams(paramBytes);
  if (ps.count == 0) {
    pen = Pen{};
    return;
  }
  for (int i = 0; i < ps.count; ++i) {
    const Param& p = ps.items[i];
    switch (p.value) {
      case 0: pen = Pen{}; break;
      case 1: pen.attrs |= kBold; break;
      case 2: pen.attrs |= kFaint; break;
      case 3: pen.attrs |= kItalic; break;
      case 4:
        if (p.sub && i + 1 < ps.count) {
          int style = ps.items[i + 1].value;
          if (style <= 5) {
            pen.underline = static_cast<std::uint8_t>(style);
            ++i;
          }
        } else {
          pen.underline = 1;
        }
        break;
      case 5: pen.attrs |= kSlowBlink; break;
      case 6: pen.attrs |= kRapidBlink; break;
      case 7: pen.attrs |= kReverse; break;
      case 8: pen.attrs |= kConceal; break;
      case 9: pen.attrs |= kStrike; break;
      case 22: pen.attrs &= ~(kBold | kFaint); break;
      case 23: pen.attrs &= ~kItalic; break;
      case 24: pen.underline = 0; break;
      case 25: pen.attrs &= ~(kSlowBlink | kRapidBlink); break;
      case 27: pen.attrs &= ~kReverse; break;
      case 28: pen.attrs &= ~kConceal; break;
      case 29: pen.attrs &= ~kStrike; break;
      case 38: i = ReadExtendedColor(ps, i, pen.fg); break;
      case 48: i = ReadExtendedColor(ps, i, pen.bg); break;
      case 58: i = ReadExtendedColor(ps, i, pen.ul); break;
      case 39: pen.fg = {}; break;
      case 49: pen.bg = {}; break;
      case 59: pen.ul = {}; break;
      default:
        if (p.value >= 30 && p.value <= 37) pen.fg = {Color::kBasic, static_cast<std::uint8_t>(p.value - 30)};
        if (p.value >= 90 && p.value <= 97) pen.fg = {Color::kBasic, static_cast<std::uint8_t>(p.value - 82)};
        if (p.value >= 40 && p.value <= 47) pen.bg = {Color::kBasic, static_cast<std::uint8_t>(p.value - 40)};
        if (p.value >= 100 && p.value <= 107) pen.bg = {Color::kBasic, static_cast<std::uint8_t>(p.value - 92)};
        break;
    }
  }
}

void AppendNumber(std::string& out, int v) {
  char buf[4];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (len > 0) out += buf[--len];
}

// `base` is 30 for the foreground, 40 for the background, 50 for the
// underline colour, which has no short codes.
void AppendColor(std::string& out, const Color& c, int base, bool& first) {
  if (c.type == Color::kNone) return;
  if (!first) out += ';';
  first = false;
  if (c.type == Color::kBasic && base != 50) {
    AppendNumber(out, c.a < 8 ? base + c.a : base + 60 + c.a - 8);
  } else if (c.type == Color::kRgb) {
    AppendNumber(out, base + 8);
    out += ";2;";
    AppendNumber(out, c.a);
    out += ';';
    AppendNumber(out, c.g);
    out += ';';
    AppendNumber(out, c.b);
  } else {
    AppendNumber(out, base + 8);
    out += ";5;";
    AppendNumber(out, c.a);
  }
}

void AppendPen(std::string& out, const Pen& pen) {
  out += "\x1B[";
  bool first = true;
  static constexpr struct {
    std::uint8_t bit;
    char code;
  } kAttrs[] = {{kBold, '1'}, {kFaint, '2'}, {kItalic, '3'}, {kSlowBlink, '5'},
                {kRapidBlink, '6'}, {kReverse, '7'}, {kConceal, '8'}, {kStrike, '9'}};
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
    if (pen.underline > 1) {
      out += ':';
      out += static_cast<char>('0' + pen.underline);
    }
  }
  AppendColor(out, pen.fg, 30, first);
  AppendColor(out, pen.bg, 40, first);
  AppendColor(out, pen.ul, 50, first);
  out += 'm';
}

// Views into the text being wrapped, so that taking a copy at every word
// costs nothing however long the address.
struct Link {
  std::string_view params, address;
  bool Empty() const { return params.empty() && address.empty(); }
};

// A hyperlink that cannot be read is forgotten rather than kept: the link
// is then neither closed nor opened again at a break, and the terminal goes
// on with whatever it made of the sequence.
void ReadLink(std::string_view data, Link& link) {
  link = Link{};
  if (data.size() > kMaxStringData) return;
  std::size_t a = data.find(';');
  std::size_t b = data.find(';', a + 1);
  if (b == std::string_view::npos || data.find(';', b + 1) != std::string_view::npos) return;
  link.params = data.substr(a + 1, b - a - 1);
  link.address = data.substr(b + 1);
}

}  // namespace

std::string WrapStyled(std::string_view text, int limit) {
  if (text.empty() || limit < 1) return std::string(text);

  // The pending word and the pending spaces are each one unbroken stretch of
  // the text: whatever goes elsewhere flushes the word first. So they are
  // kept as offsets, [wordBegin, wordEnd) and [spaceBegin, spaceEnd).
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t wordBegin = 0, wordEnd = 0, spaceBegin = 0, spaceEnd = 0;
  long long wordWidth = 0, lineWidth = 0;  // wide enough that no text can overflow them
  Pen pen, linePen;
  Link link, lineLink;

  auto pendingSpaces = [&] { return static_cast<long long>(spaceEnd - spaceBegin); };
  auto clearSpaces = [&] { spaceBegin = spaceEnd; };
  auto appendSpaces = [&] { out.append(text.data() + spaceBegin, spaceEnd - spaceBegin); };
  auto flushSpaces = [&] {
    appendSpaces();
    lineWidth += pendingSpaces();
    clearSpaces();
  };
  auto addSpace = [&](std::size_t at) {
    if (spaceBegin == spaceEnd) spaceBegin = at;
    spaceEnd = at + 1;
  };
  auto addToWord = [&](std::size_t begin, std::size_t end) {
    if (wordBegin == wordEnd) wordBegin = begin;
    wordEnd = end;
  };
  auto flushWord = [&] {
    if (wordBegin == wordEnd) return;
    // Spaces that no longer fit can only end this line: anything visible
    // after them breaks it. Dropped here, they do not overhang the line
    // when the word is only a sequence of no width.
    if (lineWidth + pendingSpaces() > limit) clearSpaces();
    linePen = pen;
    lineLink = link;
    flushSpaces();
    out.append(text.data() + wordBegin, wordEnd - wordBegin);
    lineWidth += wordWidth;
    wordBegin = wordEnd;
    wordWidth = 0;
  };
  auto lineBreak = [&] {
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
    lineWidth = 0;
    clearSpaces();
  };
  auto addWide = [&](std::size_t begin, std::size_t end, int k) {
    if (wordWidth + k > limit) flushWord();
    addToWord(begin, end);
    wordWidth += k;
    if (lineWidth + wordWidth + pendingSpaces() > limit) lineBreak();
  };

  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char first = text[at];
    Token tok = NextToken(text, at);
    pos = tok.end;
    if (tok.width == 1 && first == ' ' && !(pen.attrs & kReverse) && pen.bg.type == Color::kNone &&
        pen.underline == 0) {
      flushWord();
      addSpace(at);
    } else if (tok.width == 1 && first == '-') {
      // The spaces before a hyphen count towards the line only when the
      // hyphen stays on it; otherwise they are dropped at the break like any
      // other spaces instead of overhanging the line.
      if (lineWidth + pendingSpaces() + wordWidth + 1 <= limit) {
        flushSpaces();
        flushWord();
        out += '-';
        lineWidth += 1;
      } else {
        addWide(at, pos, 1);
      }
    } else if (tok.width == 0) {
      if (tok.kind == Kind::kByte && first == '\t') {
        flushWord();
        addSpace(at);
      } else if (tok.kind == Kind::kByte && first == '\n') {
        if (wordWidth == 0) {
          if (lineWidth + pendingSpaces() > limit) lineWidth = 0; else appendSpaces();
          clearSpaces();
        }
        flushWord();
        lineBreak();
      } else {
        if (tok.sgr) ReadSgr(text.substr(tok.paramBegin, tok.paramEnd - tok.paramBegin), pen);
        if (tok.hyperlink) ReadLink(text.substr(tok.dataBegin, tok.dataEnd - tok.dataBegin), link);
        addToWord(at, pos);
      }
    } else {
      addWide(at, pos, tok.width);
    }
  }

  if (wordWidth == 0) {
    if (lineWidth + pendingSpaces() <= limit) appendSpaces();
    clearSpaces();
  }
  flushWord();
  if (!lineLink.Empty()) out += "\x1B]8;;\a";
  if (!linePen.Empty()) out += "\x1B[m";
  return out;
}

}  // namespace orvo::ui
