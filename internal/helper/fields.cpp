#include "internal/helper/fields.h"

namespace orvo::helper {

std::int64_t GiBFromKiB(std::uint64_t kib) {
  constexpr std::uint64_t kKiBPerGiB = 1024 * 1024;
  return static_cast<std::int64_t>(kib / kKiBPerGiB + (kib % kKiBPerGiB != 0));
}

std::int64_t GiBFromMiB(std::uint64_t mib) { return static_cast<std::int64_t>(mib / 1024 + (mib % 1024 != 0)); }

std::optional<std::string> DatastoreFromBracketForm(std::string_view path) {
  if (path.size() < 2 || path[0] != '[') return std::nullopt;
  const size_t close = path.find(']');
  if (close == std::string_view::npos || close == 1) return std::nullopt;
  return std::string(path.substr(1, close - 1));
}

}  // namespace orvo::helper
