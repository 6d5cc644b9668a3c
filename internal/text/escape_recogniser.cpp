/*
 * Computes at compile time the table that StepEscape reads. For each pair of state and byte,
 * nextState picks the state that follows, falling back on anyState, while classOf judges the byte
 * by the state it arrives in. Within a state the first matching test wins, so the order of the
 * tests matters.
 */
#include "internal/text/escape_recogniser.h"

namespace orvo::text {
namespace {

using S = EscState;
using C = ByteClass;

// Leaves out 0x18, 0x1A and 0x1B: they cancel or restart a sequence, so a state that keeps its C0
// bytes must still let these three through to anyState.
constexpr bool isC0(int b) { return (b <= 0x17) || b == 0x19 || (b >= 0x1C && b <= 0x1F); }
constexpr bool in(int b, int lo, int hi) { return b >= lo && b <= hi; }

// The transitions shared by every state, used for any byte that a state does
// not name itself.
constexpr S anyState(int b) {
  if (b == 0x1B) return S::Escape;
  if (b == 0x90) return S::DcsEntry;
  if (b == 0x9B) return S::CsiEntry;
  if (b == 0x9D) return S::OscString;
  if (b == 0x98) return S::SosString;
  if (b == 0x9E) return S::PmString;
  if (b == 0x9F) return S::ApcString;
  if (in(b, 0xC2, 0xF4)) return S::Utf8;
  return S::Ground;  // CAN, SUB, the other C1 bytes and everything unnamed
}

constexpr S nextState(S s, int b) {
  switch (s) {
    case S::Ground:
      if (isC0(b) || b == 0x7F || in(b, 0x20, 0x7E)) return s;
      break;
    case S::Escape:
      if (isC0(b) || b == 0x7F) return s;
      if (in(b, 0x20, 0x2F)) return S::EscapeIntermediate;
      if (b == '[') return S::CsiEntry;
      if (b == 'P') return S::DcsEntry;
      if (b == ']') return S::OscString;
      if (b == 'X') return S::SosString;
      if (b == '^') return S::PmString;
      if (b == '_') return S::ApcString;
      if (in(b, 0x30, 0x7E)) return S::Ground;
      break;
    case S::EscapeIntermediate:
      if (isC0(b) || in(b, 0x20, 0x2F) || b == 0x7F) return s;
      if (in(b, 0x30, 0x7E)) return S::Ground;
      break;
    case S::CsiEntry:
      if (isC0(b) || b == 0x7F) return s;
      if (in(b, 0x20, 0x2F)) return S::CsiIntermediate;
      if (in(b, 0x30, 0x3F)) return S::CsiParam;
      if (in(b, 0x40, 0x7E)) return S::Ground;
      break;
    case S::CsiParam:
      if (isC0(b) || in(b, 0x30, 0x3F) || b == 0x7F) return s;
      if (in(b, 0x20, 0x2F)) return S::CsiIntermediate;
      if (in(b, 0x40, 0x7E)) return S::Ground;
      break;
    case S::CsiIntermediate:
      if (isC0(b) || in(b, 0x20, 0x2F) || b == 0x7F) return s;
      if (in(b, 0x30, 0x7E)) return S::Ground;
      break;
    case S::DcsEntry:
      // Must precede the isC0 test, which also matches 0x08 to 0x0D and would hold the reader in
      // DcsEntry.
      if (in(b, 0x08, 0x0D) || b == 0x1B) return S::DcsString;
      if (isC0(b) || b == 0x7F) return s;
      if (in(b, 0x20, 0x2F)) return S::DcsIntermediate;
      if (in(b, 0x30, 0x3F)) return S::DcsParam;
      if (in(b, 0x40, 0x7E)) return S::DcsString;
      break;
    case S::DcsParam:
      if (isC0(b) || in(b, 0x30, 0x3F) || b == 0x7F) return s;
      if (in(b, 0x20, 0x2F)) return S::DcsIntermediate;
      if (in(b, 0x40, 0x7E)) return S::DcsString;
      break;
    case S::DcsIntermediate:
      if (isC0(b) || in(b, 0x20, 0x2F) || b == 0x7F) return s;
      if (in(b, 0x30, 0x7E)) return S::DcsString;
      break;
    case S::DcsString:
      if (b == 0x1B) return S::Escape;
      if (b == 0x9C || b == 0x18 || b == 0x1A) return S::Ground;
      return s;
    case S::OscString:
      if (b == 0x07 || b == 0x9C || b == 0x18 || b == 0x1A) return S::Ground;
      // The two-byte terminator needs no state of its own: ESC leads to Escape, where the
      // backslash (0x5C) is a final byte and returns to Ground.
      if (b == 0x1B) return S::Escape;
      return s;
    case S::SosString:
    case S::PmString:
    case S::ApcString:
      if (b == 0x1B) return S::Escape;
      if (b == 0x9C || b == 0x18 || b == 0x1A) return S::Ground;
      // Unlike the DCS and OSC strings, these do not keep bytes from 0x80 up. A 0xC3 stays inside
      // OscString, but here it falls through to anyState and starts a character.
      if (isC0(b) || in(b, 0x20, 0x7F)) return s;
      break;
    case S::Utf8: break;
  }
  return anyState(b);
}

// The gaps at 0x90, 0x98, 0x9B and 0x9D to 0x9F are the bytes that anyState takes as introducers;
// they belong to a sequence and are not controls.
constexpr bool isCancelOrC1(int b) {
  return b == 0x18 || b == 0x1A || in(b, 0x80, 0x8F) || in(b, 0x91, 0x97) || b == 0x99 || b == 0x9A || b == 0x9C;
}

constexpr C classOf(S s, int b) {
  if (s == S::Ground && in(b, 0x20, 0x7E)) return C::Printed;
  if (s == S::Ground && (isC0(b) || b == 0x7F)) return C::Control;
  if (isC0(b) && (s == S::Escape || s == S::EscapeIntermediate || s == S::CsiEntry || s == S::CsiParam ||
                  s == S::CsiIntermediate)) {
    return C::Control;
  }
  if (isCancelOrC1(b) && s != S::DcsString && s != S::OscString) {
    // CAN, SUB and 0x9C end a SOS, PM or APC string, so there they count as part of it; in Ground
    // or inside a CSI sequence the same bytes are controls.
    bool cutsString = b == 0x18 || b == 0x1A || b == 0x9C;
    bool inString = s == S::SosString || s == S::PmString || s == S::ApcString;
    if (!(cutsString && inString)) return C::Control;
  }
  return C::Neither;
}

constexpr detail::EscTable build() {
  detail::EscTable table{};
  for (int s = 0; s < kEscStateCount; ++s) {
    for (int b = 0; b < 256; ++b) {
      S next = nextState(static_cast<S>(s), b);
      C cls = next == S::Utf8 ? C::Neither : classOf(static_cast<S>(s), b);
      // A line feed inside CsiParam keeps state 4 and has class Control (2), so it packs to 0x24.
      // The state has only four bits, so the enum cannot grow past sixteen values.
      table[s][b] = static_cast<std::uint8_t>(static_cast<int>(next) | static_cast<int>(cls) << 4);
    }
  }
  return table;
}

}  // namespace

namespace detail {
// Constant initialisation makes the table ready before any dynamic initialiser runs, so static
// constructors elsewhere can already call StepEscape.
constinit const EscTable kEscTable = build();
}  // namespace detail

}  // namespace orvo::text
