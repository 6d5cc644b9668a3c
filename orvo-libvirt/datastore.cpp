/*
 * Finds the datastore of a disk from its path alone, by a bracketed name at the front or by the
 * pool directory that contains it.
 */
#include "orvo-libvirt/datastore.h"

namespace orvo::libvirt {

std::optional<std::string> DatastoreFromBracketForm(std::string_view path) {
  if (path.size() < 2 || path[0] != '[') return std::nullopt;
  const size_t close = path.find(']');
  // An empty name counts as none: in "[] a.vmdk" the closing bracket is at 1.
  if (close == std::string_view::npos || close == 1) return std::nullopt;
  return std::string(path.substr(1, close - 1));
}

std::optional<std::string> PoolByTargetPath(const std::vector<Pool>& pools, std::string_view path) {
  const Pool* best = nullptr;
  size_t bestLength = 0;
  for (const Pool& pool : pools) {
    std::string_view dir = pool.targetPath;
    while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
    // Without this skip an empty directory would pass the test below for any absolute path longer
    // than "/".
    if (dir.empty()) continue;
    // "/" holds everything; otherwise the path must continue with a slash,
    // so that /srv/vm does not claim /srv/vm2/disk.
    const bool holds =
        dir == "/" ? path.size() > 1 && path[0] == '/'
                   : path.size() > dir.size() + 1 && path.substr(0, dir.size()) == dir && path[dir.size()] == '/';
    // Strictly longer, so of pools with the same directory the first in the list wins.
    if (holds && (best == nullptr || dir.size() > bestLength)) {
      best = &pool;
      bestLength = dir.size();
    }
  }
  if (best == nullptr) return std::nullopt;
  return best->name;
}

}  // namespace orvo::libvirt
