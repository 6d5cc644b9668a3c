#include "internal/text/escape_sequence.h"

namespace orvo::text {
namespace {

bool inRange(unsigned char b, int lo, int hi) { return b >= lo && b <= hi; }

// The form a recogniser state stands for: the recogniser knows which
// introducer opens which kind of sequence.
SequenceForm formOf(EscState state) {
  switch (state) {
    case EscState::CsiEntry: return SequenceForm::Csi;
    case EscState::DcsEntry: return SequenceForm::Dcs;
    case EscState::OscString: return SequenceForm::Osc;
    case EscState::SosString:
    case EscState::PmString:
    case EscState::ApcString: return SequenceForm::String;
    default: return SequenceForm::Other;
  }
}

// The body of a string sequence from `i`: it ends after ST (0x9C or ESC "\")
// or, for OSC, BEL, and before CAN, SUB or an ESC that starts anything else.
std::size_t readString(std::string_view t, std::size_t i, bool osc, EscapeSequence& seq) {
  const std::size_t n = t.size();
  const std::size_t begin = i;
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c == 0x9C || (osc && c == 0x07)) {
      seq.data = t.substr(begin, i - begin);
      return i + 1;
    }
    if (c == 0x1B) {
      seq.data = t.substr(begin, i - begin);
      return (i + 1 < n && t[i + 1] == '\\') ? i + 2 : i;
    }
    if (c == 0x18 || c == 0x1A) {
      seq.data = t.substr(begin, i - begin);
      return i;
    }
  }
  seq.data = t.substr(begin);
  return n;
}

}  // namespace

EscapeSequence ReadSequence(std::string_view t, std::size_t pos) {
  const std::size_t n = t.size();
  EscapeSequence seq;
  std::size_t i = pos;
  const auto lead = static_cast<unsigned char>(t[i++]);
  if (lead == 0x1B) {
    while (i < n && inRange(static_cast<unsigned char>(t[i]), 0x20, 0x2F)) {
      ++i;
      seq.intermediate = true;
    }
    if (i == n) {
      seq.end = n;
      return seq;
    }
    // The 7-bit openers of CSI, DCS and the strings ("[", "P", "]", "X",
    // "^", "_") open one after intermediates too; a C1 byte after ESC is a
    // sequence of its own.
    const auto c = static_cast<unsigned char>(t[i]);
    seq.form = c < 0x80 ? formOf(StepEscape(EscState::Escape, c).next) : SequenceForm::Other;
    if (seq.form == SequenceForm::Other) {
      seq.end = inRange(c, 0x30, 0x7E) ? i + 1 : i;
      return seq;
    }
    ++i;
  } else {
    seq.form = formOf(StepEscape(EscState::Ground, lead).next);
  }

  if (seq.form == SequenceForm::Csi || seq.form == SequenceForm::Dcs) {
    while (i < n && inRange(static_cast<unsigned char>(t[i]), 0x3C, 0x3F)) {
      ++i;
      seq.privateMarker = true;
    }
    const std::size_t paramBegin = i;
    while (i < n && ((t[i] >= '0' && t[i] <= '9') || t[i] == ';' || t[i] == ':')) ++i;
    seq.parameters = t.substr(paramBegin, i - paramBegin);
    while (i < n && inRange(static_cast<unsigned char>(t[i]), 0x20, 0x2F)) {
      ++i;
      seq.intermediate = true;
    }
    if (i == n || !inRange(static_cast<unsigned char>(t[i]), 0x40, 0x7E)) {
      seq.end = i;
      return seq;
    }
    seq.final = t[i++];
    if (seq.form == SequenceForm::Csi) {
      seq.end = i;
      return seq;
    }
  }
  seq.end = readString(t, i, seq.form == SequenceForm::Osc, seq);
  return seq;
}

}  // namespace orvo::text
