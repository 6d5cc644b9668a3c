/*
 * Computes at compile time the transition table of a byte-driven recogniser for terminal escape
 * sequences. For a state and an input byte, Next gives the following state and Class tells whether
 * the byte counts as printed, control or neither. Next tries the state's own rules first and falls
 * back to AnyState. Build runs both over every pair and packs the two answers into one table byte.
 */
#include "internal/ui/escape_recogniser.h"

namespace orvo::ui {
namespace {

using S = EscState;
using C = ByteClass;

// CAN (0x18), SUB (0x1A) and ESC (0x1B) are left out on purpose: they cancel or start a sequence,
// so a state must not swallow them as ordinary controls.
constexpr bool IsC0(int b) { return (b <= 0x17) || b == 0x19 || (b >= 0x1C && b <= 0x1F); }
constexpr bool In(int b, int lo, int hi) { return b >= lo && b <= hi; }

// The transitions shared by every state, used for any byte that a state does
// not name itself.
constexpr S AnyState(int b) {
  if (b == 0x1B) return S::kEscape;
  if (b == 0x90) return S::kDcsEntry;
  if (b == 0x9B) return S::kCsiEntry;
  if (b == 0x9D) return S::kOscString;
  if (b == 0x98) return S::kSosString;
  if (b == 0x9E) return S::kPmString;
  if (b == 0x9F) return S::kApcString;
  // Only these bytes can lead a multi-byte UTF-8 character; 0xC0, 0xC1 and 0xF5 upwards never
  // occur in valid text and fall through to kGround.
  if (In(b, 0xC2, 0xF4)) return S::kUtf8;
  return S::kGround;  // CAN, SUB, the other C1 bytes and everything unnamed
}

constexpr S Next(S s, int b) {
  switch (s) {
    case S::kGround:
      if (IsC0(b) || b == 0x7F || In(b, 0x20, 0x7E)) return s;
      break;
    case S::kEscape:
      if (IsC0(b) || b == 0x7F) return s;
      if (In(b, 0x20, 0x2F)) return S::kEscapeIntermediate;
      if (b == '[') return S::kCsiEntry;
      if (b == 'P') return S::kDcsEntry;
      if (b == ']') return S::kOscString;
      if (b == 'X') return S::kSosString;
      if (b == '^') return S::kPmString;
      if (b == '_') return S::kApcString;
      if (In(b, 0x30, 0x7E)) return S::kGround;
      break;
    case S::kEscapeIntermediate:
      if (IsC0(b) || In(b, 0x20, 0x2F) || b == 0x7F) return s;
      if (In(b, 0x30, 0x7E)) return S::kGround;
      break;
    case S::kCsiEntry:
      if (IsC0(b) || b == 0x7F) return s;
      if (In(b, 0x20, 0x2F)) return S::kCsiIntermediate;
      if (In(b, 0x30, 0x3F)) return S::kCsiParam;
      if (In(b, 0x40, 0x7E)) return S::kGround;
      break;
    case S::kCsiParam:
      if (IsC0(b) || In(b, 0x30, 0x3F) || b == 0x7F) return s;
      if (In(b, 0x20, 0x2F)) return S::kCsiIntermediate;
      if (In(b, 0x40, 0x7E)) return S::kGround;
      break;
    case S::kCsiIntermediate:
      if (IsC0(b) || In(b, 0x20, 0x2F) || b == 0x7F) return s;
      if (In(b, 0x30, 0x7E)) return S::kGround;
      break;
    case S::kDcsEntry:
      // Has to come before the IsC0 test, which also matches 0x08 to 0x0D and would keep the state
      // at kDcsEntry.
      if (In(b, 0x08, 0x0D) || b == 0x1B) return S::kDcsString;
      if (IsC0(b) || b == 0x7F) return s;
      if (In(b, 0x20, 0x2F)) return S::kDcsIntermediate;
      if (In(b, 0x30, 0x3F)) return S::kDcsParam;
      if (In(b, 0x40, 0x7E)) return S::kDcsString;
      break;
    case S::kDcsParam:
      if (IsC0(b) || In(b, 0x30, 0x3F) || b == 0x7F) return s;
      if (In(b, 0x20, 0x2F)) return S::kDcsIntermediate;
      if (In(b, 0x40, 0x7E)) return S::kDcsString;
      break;
    case S::kDcsIntermediate:
      if (IsC0(b) || In(b, 0x20, 0x2F) || b == 0x7F) return s;
      if (In(b, 0x30, 0x7E)) return S::kDcsString;
      break;
    case S::kDcsString:
      if (b == 0x1B) return S::kEscape;
      if (b == 0x9C || b == 0x18 || b == 0x1A) return S::kGround;
      // The string keeps all remaining bytes, so AnyState is not reached and a UTF-8 lead byte in
      // the payload does not switch to kUtf8.
      return s;
    case S::kOscString:
      // BEL ends this string as well as ST does; in kDcsString the same byte is just payload.
      if (b == 0x07 || b == 0x9C || b == 0x18 || b == 0x1A) return S::kGround;
      if (b == 0x1B) return S::kEscape;
      return s;
    case S::kSosString:
    case S::kPmString:
    case S::kApcString:
      if (b == 0x1B) return S::kEscape;
      if (b == 0x9C || b == 0x18 || b == 0x1A) return S::kGround;
      // Unlike the DCS and OSC strings, bytes from 0x80 up go on to AnyState, so a UTF-8 lead byte
      // leaves the string for kUtf8.
      if (IsC0(b) || In(b, 0x20, 0x7F)) return s;
      break;
    case S::kUtf8:
      break;
  }
  return AnyState(b);
}

// The C1 bytes missing here (0x90, 0x98, 0x9B and 0x9D to 0x9F) are the ones AnyState treats as
// the start of a sequence.
constexpr bool IsCancelOrC1(int b) {
  return b == 0x18 || b == 0x1A || In(b, 0x80, 0x8F) || In(b, 0x91, 0x97) || b == 0x99 ||
         b == 0x9A || b == 0x9C;
}

constexpr C Class(S s, int b) {
  if (s == S::kGround && In(b, 0x20, 0x7E)) return C::kPrinted;
  if (s == S::kGround && (IsC0(b) || b == 0x7F)) return C::kControl;
  if (IsC0(b) && (s == S::kEscape || s == S::kEscapeIntermediate || s == S::kCsiEntry ||
                  s == S::kCsiParam || s == S::kCsiIntermediate)) {
    return C::kControl;
  }
  if (IsCancelOrC1(b) && s != S::kDcsString && s != S::kOscString) {
    // CAN, SUB and ST count as the end of an SOS, PM or APC string, hence kNeither; in kCsiParam,
    // for instance, the same bytes are kControl.
    bool cutsString = b == 0x18 || b == 0x1A || b == 0x9C;
    bool inString = s == S::kSosString || s == S::kPmString || s == S::kApcString;
    if (!(cutsString && inString)) return C::kControl;
  }
  return C::kNeither;
}

constexpr detail::EscTable Build() {
  detail::EscTable table{};
  for (int s = 0; s < kEscStateCount; ++s) {
    for (int b = 0; b < 256; ++b) {
      S next = Next(static_cast<S>(s), b);
      C cls = next == S::kUtf8 ? C::kNeither : Class(static_cast<S>(s), b);
      // The next state takes the low four bits and the class the bits above, so state numbers must
      // stay below 16 or they would spill into the class.
      table[s][b] = static_cast<std::uint8_t>(static_cast<int>(next) | static_cast<int>(cls) << 4);
    }
  }
  return table;
}

}  // namespace

namespace detail {
constinit const EscTable kEscTable = Build();
}  // namespace detail

}  // namespace orvo::ui
