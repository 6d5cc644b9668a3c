#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvo::service {

using UUIDBytes = std::array<std::uint8_t, 16>;

// Fills `buffer` with `size` random bytes; false when the source failed.
using RandomSource = bool (*)(void* buffer, std::size_t size);

// The system's cryptographic random source (getentropy on macOS and Linux).
bool SystemRandom(void* buffer, std::size_t size);

// The canonical text form: 32 lowercase hex digits grouped 8-4-4-4-12.
std::string FormatUUID(const UUIDBytes& bytes);

// A fresh random (version 4, RFC 4122 variant) UUID in text form. When the
// source fails the nil UUID is returned: callers get an identifier of the
// right shape either way, and a nil one is recognisable as "none".
std::string NewUUIDv4(RandomSource source = SystemRandom);

}  // namespace orvo::service
