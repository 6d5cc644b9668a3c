#pragma once

#include <array>
#include <cstdint>

namespace orvo::text {

// States of the reader that steps over ECMA-48 sequences while text is
// measured, cut and wrapped. `Utf8` is never a resting state: it tells the
// caller that a character starts at this byte, and the caller reads the whole
// grapheme cluster and resumes in `Ground`.
enum class EscState : std::uint8_t {
  Ground,
  Escape,
  EscapeIntermediate,
  CsiEntry,
  CsiParam,
  CsiIntermediate,
  DcsEntry,
  DcsParam,
  DcsIntermediate,
  DcsString,
  OscString,
  SosString,
  PmString,
  ApcString,
  Utf8,
};

inline constexpr int kEscStateCount = 15;

// What a byte that does not start a character is, for the plain word wrap:
// text that takes a cell, a control, or part of a sequence.
enum class ByteClass : std::uint8_t { Neither, Printed, Control };

struct EscStep {
  EscState next;
  ByteClass cls;
};

namespace detail {
// Packed as next state in the low four bits and the class above them, so one
// step is a single load from a 3.8 KB table.
using EscTable = std::array<std::array<std::uint8_t, 256>, kEscStateCount>;
extern const EscTable kEscTable;
}  // namespace detail

inline EscStep StepEscape(EscState state, unsigned char byte) {
  std::uint8_t packed = detail::kEscTable[static_cast<int>(state)][byte];
  return {static_cast<EscState>(packed & 0x0F), static_cast<ByteClass>(packed >> 4)};
}

}  // namespace orvo::text
