#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvo::helper {

// Memory in KiB as whole GiB, rounded up so that a small machine never shows 0.
std::int64_t GiBFromKiB(std::uint64_t kib);

// Memory in MiB as whole GiB, rounded up as GiBFromKiB rounds.
std::int64_t GiBFromMiB(std::uint64_t mib);

// The datastore named by the "[datastore1] dir/disk.vmdk" form, or nothing.
std::optional<std::string> DatastoreFromBracketForm(std::string_view path);

}  // namespace orvo::helper
