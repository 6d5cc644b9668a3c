#include "internal/text/ascii.h"

#include <gtest/gtest.h>

#include <cstring>

#include "internal/text/escape_recogniser.h"

namespace orvo::text {
namespace {

TEST(AsciiTest, PrintableAscii) {
  EXPECT_TRUE(IsPrintableAscii(""));
  EXPECT_TRUE(IsPrintableAscii(" ~Velmora VM2"));
  EXPECT_FALSE(IsPrintableAscii("a\tb"));      // tab
  EXPECT_FALSE(IsPrintableAscii("a\x7f"));     // DEL
  EXPECT_FALSE(IsPrintableAscii("\x1b[92m"));  // ESC
  EXPECT_FALSE(IsPrintableAscii("д"));         // Cyrillic, two bytes from 0xD0
}

// The eight-byte check judges every byte apart from its neighbours, so every
// byte value in every position, next to printable and to unprintable
// neighbours, covers all its inputs.
TEST(AsciiTest, EightByteCheckAgreesWithTheRecogniser) {
  for (unsigned char filler :
       {static_cast<unsigned char>('a'), static_cast<unsigned char>(0x7E), static_cast<unsigned char>(0x20)}) {
    for (int lane = 0; lane < 8; ++lane) {
      for (int b = 0; b < 256; ++b) {
        unsigned char bytes[8];
        std::memset(bytes, filler, 8);
        bytes[lane] = static_cast<unsigned char>(b);
        unsigned long long word;
        std::memcpy(&word, bytes, 8);
        EscStep step = StepEscape(EscState::Ground, static_cast<unsigned char>(b));
        bool printed = step.cls == ByteClass::Printed && step.next == EscState::Ground;
        EXPECT_EQ(AllPrintable8(word), printed) << "lane " << lane << " byte " << b;
      }
    }
  }
}

}  // namespace
}  // namespace orvo::text
