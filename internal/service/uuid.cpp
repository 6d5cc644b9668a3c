/*
 * Draws sixteen bytes from a random source, overwrites the version and variant bits, and prints
 * the result as dashed hex.
 */
#include "internal/service/uuid.h"

#include "internal/text/hex.h"

#include <unistd.h>
#if defined(__APPLE__)
#include <sys/random.h>
#endif

namespace orvo::service {

bool SystemRandom(void* buffer, std::size_t size) { return ::getentropy(buffer, size) == 0; }

std::string FormatUUID(const UUIDBytes& bytes) {
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text::AppendHex(text, bytes[i], 2);
  }
  return text;
}

std::string NewUUIDv4(RandomSource source) {
  UUIDBytes bytes{};
  if (source == nullptr || !source(bytes.data(), bytes.size())) {
    // A half-filled buffer must not leak out as if it were random.
    bytes.fill(0);
    return FormatUUID(bytes);
  }
  // The masks keep the random low bits: 0xAB in byte 6 becomes 0x4B and 0xFF in byte 8 becomes
  // 0xBF, which leaves 122 random bits.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return FormatUUID(bytes);
}

}  // namespace orvo::service
