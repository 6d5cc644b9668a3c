/*
 * Feeds single bytes to StepEscape from chosen states and checks both halves of its answer: the
 * next state and the class of the byte. The state is an argument, so each row stands alone and
 * none depends on the one before it.
 */
#include "internal/text/escape_recogniser.h"

#include <gtest/gtest.h>

namespace orvo::text {
namespace {

// Selected cells of the recogniser's table, written out independently of it.
TEST(EscapeRecogniserTest, TransitionsAndClasses) {
  using S = EscState;
  using C = ByteClass;
  // Read a row as: in state from, byte leads to state to and counts as cls. 0x07 shows why the
  // state matters: in Escape it is a Control that changes nothing, in OscString it ends the string
  // and returns to Ground, and in ApcString it is swallowed and the string goes on.
  struct Case {
    S from;
    int byte;
    S to;
    C cls;
  } cases[] = {
      {S::Ground, 'a', S::Ground, C::Printed},
      {S::Ground, '\n', S::Ground, C::Control},
      {S::Ground, 0x7F, S::Ground, C::Control},
      {S::Ground, 0x18, S::Ground, C::Control},  // CAN
      {S::Ground, 0x85, S::Ground, C::Control},  // NEL
      {S::Ground, 0x9C, S::Ground, C::Control},  // ST
      {S::Ground, 0x1B, S::Escape, C::Neither},
      {S::Ground, 0x9B, S::CsiEntry, C::Neither},
      {S::Ground, 0xC0, S::Ground, C::Neither},
      {S::Ground, 0xC2, S::Utf8, C::Neither},
      {S::Ground, 0xF4, S::Utf8, C::Neither},
      {S::Ground, 0xF5, S::Ground, C::Neither},
      {S::Escape, 0x07, S::Escape, C::Control},
      {S::Escape, 0x7F, S::Escape, C::Neither},
      {S::Escape, ' ', S::EscapeIntermediate, C::Neither},
      {S::Escape, 'P', S::DcsEntry, C::Neither},
      {S::Escape, 'X', S::SosString, C::Neither},
      {S::Escape, 'c', S::Ground, C::Neither},
      {S::CsiEntry, '?', S::CsiParam, C::Neither},
      {S::CsiParam, '!', S::CsiIntermediate, C::Neither},
      {S::CsiIntermediate, '1', S::Ground, C::Neither},
      {S::CsiParam, 0x0A, S::CsiParam, C::Control},
      {S::DcsEntry, 0x08, S::DcsString, C::Neither},
      {S::DcsEntry, 0x1B, S::DcsString, C::Neither},
      {S::DcsEntry, 0x05, S::DcsEntry, C::Neither},
      {S::DcsParam, 'q', S::DcsString, C::Neither},
      {S::DcsString, 0x07, S::DcsString, C::Neither},
      {S::DcsString, 0x85, S::DcsString, C::Neither},
      {S::DcsString, 0xC3, S::DcsString, C::Neither},
      {S::DcsString, 0x9C, S::Ground, C::Neither},
      {S::DcsString, 0x18, S::Ground, C::Neither},
      {S::OscString, 0x07, S::Ground, C::Neither},
      {S::OscString, 0x7F, S::OscString, C::Neither},
      {S::OscString, 0xC3, S::OscString, C::Neither},
      {S::OscString, 0x9B, S::OscString, C::Neither},
      {S::ApcString, 0x07, S::ApcString, C::Neither},
      {S::ApcString, 0x9C, S::Ground, C::Neither},
      {S::ApcString, 0x18, S::Ground, C::Neither},
      {S::ApcString, 0x85, S::Ground, C::Control},
      {S::PmString, 0xC3, S::Utf8, C::Neither},
      {S::SosString, 0x9D, S::OscString, C::Neither},
      {S::CsiEntry, 0x90, S::DcsEntry, C::Neither},
  };
  for (const Case& c : cases) {
    // The table holds bytes as int so that a failure prints a number, not a raw character; the
    // cast gives StepEscape the unsigned byte it takes.
    EscStep step = StepEscape(c.from, static_cast<unsigned char>(c.byte));
    // std::hex comes after the state, so the state prints in decimal and the byte in hexadecimal.
    EXPECT_EQ(step.next, c.to) << "state " << int(c.from) << " byte " << std::hex << c.byte;
    EXPECT_EQ(step.cls, c.cls) << "state " << int(c.from) << " byte " << std::hex << c.byte;
  }
}

}  // namespace
}  // namespace orvo::text
