#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/text/escape_sequence.h"

namespace orvo::width {

// The styling that the styled word wrap reads from a text and carries across
// the line breaks it inserts: the SGR attributes and colours (the pen) and
// the open hyperlink.

struct PenColor {
  enum Type : std::uint8_t { None, Basic, Palette, Rgb } type = None;
  std::uint8_t a = 0, g = 0, b = 0;  // the index in `a`, or red in `a`
  bool operator==(const PenColor&) const = default;
};

struct Pen {
  enum Attr : std::uint8_t {
    Bold = 1,
    Faint = 2,
    Italic = 4,
    SlowBlink = 8,
    RapidBlink = 16,
    Reverse = 32,
    Conceal = 64,
    Strike = 128,
  };
  std::uint8_t attrs = 0;
  std::uint8_t underline = 0;  // 0 none, 1 single, 2 double, 3 curly, 4 dotted, 5 dashed
  PenColor fg, bg, ul;

  bool Empty() const {
    return attrs == 0 && underline == 0 && fg.type == PenColor::None && bg.type == PenColor::None &&
           ul.type == PenColor::None;
  }
  // Whether a space drawn with this pen shows (reverse video, a background,
  // an underline): such a space is part of the text, not a place to break.
  bool MarksSpaces() const { return (attrs & Reverse) || bg.type != PenColor::None || underline != 0; }
};

// Reads the parameter bytes of an SGR sequence (digits, ";" and ":") into
// the pen. No parameters, and the parameter 0, clear it.
void ReadSgr(std::string_view parameters, Pen& pen);

// The one SGR sequence that sets the pen from nothing: ESC "[" codes "m".
void AppendPen(std::string& out, const Pen& pen);

// An open hyperlink: views into the text being wrapped, so that taking a
// copy at every word costs nothing however long the address.
struct Link {
  std::string_view params, address;
  bool Empty() const { return params.empty() && address.empty(); }
};

// The pen and link as the text sets them, and as they stood at the last word
// put on the current line: a break closes and reopens the latter.
struct LineStyling {
  Pen pen, linePen;
  Link link, lineLink;

  // Reads a sequence of the text: an SGR sequence into the pen, a hyperlink
  // (OSC 8 ; params ; address) into the link. A link that cannot be read is
  // forgotten rather than kept: it is then neither closed nor opened again at
  // a break, and the terminal goes on with whatever it made of the sequence.
  void Read(const text::EscapeSequence& sequence);
  // A word goes onto the line with the styling read so far.
  void TakeLine() {
    linePen = pen;
    lineLink = link;
  }
  // A line break that leaves both lines standing on their own: the pen and
  // link are closed before the LF and opened again after it.
  void Break(std::string& out) const;
  // The end of the text: whatever is still open is closed.
  void Finish(std::string& out) const;
};

}  // namespace orvo::width
