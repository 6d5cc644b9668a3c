/*
 * Checks how ReadSequence divides one escape sequence into its form, parameters and data, and
 * where it says the sequence ends. One test compares StartsSequence with a list of introducer
 * bytes, the second tries the byte values that can follow ESC and its intermediates, and the third
 * reads whole sequences, including ones cut short by a control or by the end of the text.
 */
#include "internal/text/escape_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::text {
namespace {

// The introducers, written out apart from the recogniser whose states
// StartsSequence reads.
TEST(EscapeSequenceTest, StartsAtEscAndTheC1Introducers) {
  for (int b = 0; b < 256; ++b) {
    const bool introducer = b == 0x1B || b == 0x9B || b == 0x90 || b == 0x98 || b == 0x9D || b == 0x9E || b == 0x9F;
    EXPECT_EQ(StartsSequence(static_cast<unsigned char>(b)), introducer) << std::hex << b;
  }
}

// After ESC and any intermediates, exactly "[", "P", "]", "X", "^" and "_"
// open a longer sequence; every other byte either ends the sequence with it
// (0x30-0x7E) or is left out of it.
TEST(EscapeSequenceTest, FormAfterEsc) {
  // No intermediate, one, and two, so that a run of them is covered as well as a single one.
  for (const std::string prefix : {"\x1b", "\x1b ", "\x1b!#"}) {
    for (int b = 0; b < 256; ++b) {
      if (b >= 0x20 && b <= 0x2F) continue;  // another intermediate
      const std::string text = prefix + static_cast<char>(b);
      // The added 0x9C is a string terminator: it closes a string that b opens, and after a byte
      // that opens none it must stay outside the sequence.
      const EscapeSequence seq = ReadSequence(text + "\x9c", 0);
      SequenceForm form = SequenceForm::Other;
      if (b == '[') form = SequenceForm::Csi;
      if (b == 'P') form = SequenceForm::Dcs;
      if (b == ']') form = SequenceForm::Osc;
      if (b == 'X' || b == '^' || b == '_') form = SequenceForm::String;
      EXPECT_EQ(seq.form, form) << std::hex << b;
      EXPECT_EQ(seq.intermediate, prefix.size() > 1) << std::hex << b;
      if (form == SequenceForm::Other) {
        // end is the offset just past the sequence. ESC c has size 2 and ends at 2, since c is its
        // final byte; ESC 0x07 also has size 2 but ends at 1, before the byte.
        EXPECT_EQ(seq.end, text.size() - ((b >= 0x30 && b <= 0x7E) ? 0 : 1)) << std::hex << b;
      }
    }
  }
}

TEST(EscapeSequenceTest, ReadsPartsAndEnds) {
  struct Case {
    std::string text;
    std::size_t end;
    SequenceForm form;
    bool sgr;
    std::string parameters, data;
    const char* note;
    // clang-format off
  } cases[] = {
      {"\x1b[1;38;5;200mx", 13, SequenceForm::Csi, true, "1;38;5;200", "", "SGR"},
      {"\x9b" "4:3mx", 5, SequenceForm::Csi, true, "4:3", "", "8-bit CSI with a sub-parameter"},
      {"\x1b[mx", 3, SequenceForm::Csi, true, "", "", "SGR without parameters"},
      {"\x1b[?25hx", 6, SequenceForm::Csi, false, "25", "", "private marker"},
      {"\x1b[1 qx", 5, SequenceForm::Csi, false, "1", "", "intermediate"},
      {"\x1b[1<x", 3, SequenceForm::Csi, false, "1", "", "ends before a marker byte after parameters"},
      {"\x1b[1\n", 3, SequenceForm::Csi, false, "1", "", "ends before a control"},
      {"\x1b[12", 4, SequenceForm::Csi, false, "12", "", "open at the end: takes the rest"},
      {"\x1b]8;;http://e.x\x07y", 16, SequenceForm::Osc, false, "", "8;;http://e.x", "OSC ended by BEL"},
      {"\x1b]0;t\x1b\\y", 7, SequenceForm::Osc, false, "", "0;t", "OSC ended by ESC \\"},
      {"\x1b]0;t\x1b[m", 5, SequenceForm::Osc, false, "", "0;t", "ends before an ESC that opens more"},
      {"\x1b]0;t\x18y", 5, SequenceForm::Osc, false, "", "0;t", "ends before CAN"},
      {"\x9d" "0;t", 4, SequenceForm::Osc, false, "", "0;t", "8-bit OSC open at the end"},
      {"\x1b_a\x07" "b\x9cy", 6, SequenceForm::String, false, "", "a\x07" "b", "BEL does not end APC"},
      {"\x1bPq#1\x1b\\y", 7, SequenceForm::Dcs, false, "", "#1", "DCS: final byte, then a string"},
      {"\x1b(Bx", 3, SequenceForm::Other, false, "", "", "ESC, intermediate, final"},
      {"\x1b\x80", 1, SequenceForm::Other, false, "", "", "a C1 byte after ESC is left out"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const EscapeSequence seq = ReadSequence(c.text, 0);
    EXPECT_EQ(seq.end, c.end) << c.note;
    EXPECT_EQ(seq.form, c.form) << c.note;
    EXPECT_EQ(seq.IsSgr(), c.sgr) << c.note;
    EXPECT_EQ(seq.parameters, c.parameters) << c.note;
    EXPECT_EQ(seq.data, c.data) << c.note;
  }
}

}  // namespace
}  // namespace orvo::text
