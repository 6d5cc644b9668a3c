#pragma once

#include <cstddef>
#include <string_view>

#include "internal/text/escape_recogniser.h"

namespace orvo::text {

// The kinds of sequence that ReadSequence tells apart.
enum class SequenceForm : unsigned char {
  Other,   // ESC, its intermediates and one final byte
  Csi,     // control sequence: ESC "[" or 0x9B
  Dcs,     // device control string: ESC "P" or 0x90
  Osc,     // operating system command: ESC "]" or 0x9D
  String,  // SOS, PM or APC: ESC "X", "^", "_" or 0x98, 0x9E, 0x9F
};

// One escape sequence read whole, as a token of the styled word wrap.
struct EscapeSequence {
  std::size_t end = 0;  // offset just past the sequence
  SequenceForm form = SequenceForm::Other;
  bool privateMarker = false;   // 0x3C-0x3F straight after a CSI or DCS introducer
  bool intermediate = false;    // 0x20-0x2F after ESC or after the parameters
  char final = 0;               // the final byte of a CSI or DCS sequence; 0 when it has none
  std::string_view parameters;  // CSI and DCS: the digits, ";" and ":" after the marker
  std::string_view data;        // DCS, OSC, SOS, PM, APC: the string up to its terminator

  // Select Graphic Rendition: a complete CSI "m" without marker or
  // intermediate.
  bool IsSgr() const { return form == SequenceForm::Csi && final == 'm' && !privateMarker && !intermediate; }
};

// Whether a byte starts an escape sequence: ESC or one of the C1
// introducers of CSI, DCS, OSC, SOS, PM and APC. The same bytes that move the
// recogniser out of its ground state into a sequence. Inline: the styled wrap
// asks it of every byte outside printable ASCII.
inline bool StartsSequence(unsigned char byte) {
  const EscState next = StepEscape(EscState::Ground, byte).next;
  return next != EscState::Ground && next != EscState::Utf8;
}

// Reads the sequence that starts at `pos` (where StartsSequence holds). The
// sequence ends where its grammar ends, and before the first byte that does
// not belong to it; that byte is left for the caller to read next. A
// sequence still open at the end of the text takes the rest of it.
//
// The grammar is narrower than the recogniser's on malformed input, on
// purpose: the recogniser steps over a sequence byte by byte and lets C0
// controls, C1 bytes and UTF-8 act inside it as a terminal would, while this
// reader cuts a token that must end at the first byte outside its classes, so
// that a line break can be placed after it.
EscapeSequence ReadSequence(std::string_view text, std::size_t pos);

}  // namespace orvo::text
