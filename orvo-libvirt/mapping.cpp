/*
 * Translates libvirt's terms into the listing's: a domain state into a status, KiB into GiB, and a
 * disk path into the name of the datastore that holds it. It keeps no state and asks no daemon.
 * PoolMap::Known tries the two path functions in turn, the bracket form first and the pool
 * directories after it.
 */
#include "orvo-libvirt/mapping.h"

#include <libvirt/libvirt.h>

namespace orvo::libvirt {

entity::VMStatus StatusFromState(int state) {
  switch (state) {
    case VIR_DOMAIN_RUNNING:
    case VIR_DOMAIN_BLOCKED:
    case VIR_DOMAIN_SHUTDOWN: return entity::VMStatus::Running;
    case VIR_DOMAIN_PAUSED:
    case VIR_DOMAIN_PMSUSPENDED: return entity::VMStatus::Paused;
    case VIR_DOMAIN_SHUTOFF: return entity::VMStatus::Stopped;
    case VIR_DOMAIN_CRASHED: return entity::VMStatus::Failed;
    // VIR_DOMAIN_NOSTATE and unlisted states get the zero status, a key the help text says is left
    // out.
    default: return entity::VMStatus{0};
  }
}

std::int64_t GiBFromKiB(std::uint64_t kib) {
  constexpr std::uint64_t kKiBPerGiB = 1024 * 1024;
  return static_cast<std::int64_t>(kib / kKiBPerGiB + (kib % kKiBPerGiB != 0));
}

std::optional<std::string> DatastoreFromBracketForm(std::string_view path) {
  if (path.size() < 2 || path[0] != '[') return std::nullopt;
  const size_t close = path.find(']');
  // "[ds1] vm/a.vmdk" has close == 4 and gives "ds1"; "[]" names nothing.
  if (close == std::string_view::npos || close == 1) return std::nullopt;
  return std::string(path.substr(1, close - 1));
}

std::optional<std::string> PoolByTargetPath(const std::vector<Pool>& pools, std::string_view path) {
  const Pool* best = nullptr;
  size_t bestLength = 0;
  for (const Pool& pool : pools) {
    std::string_view dir = pool.targetPath;
    while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
    if (dir.empty()) continue;
    // "/" holds everything; otherwise the path must continue with a slash,
    // so that /srv/vm does not claim /srv/vm2/disk.
    const bool holds =
        dir == "/" ? path.size() > 1 && path[0] == '/'
                   : path.size() > dir.size() + 1 && path.substr(0, dir.size()) == dir && path[dir.size()] == '/';
    // The deepest directory wins, so /srv/vm beats /srv; on equal lengths the first pool stays.
    if (holds && (best == nullptr || dir.size() > bestLength)) {
      best = &pool;
      bestLength = dir.size();
    }
  }
  if (best == nullptr) return std::nullopt;
  return best->name;
}

}  // namespace orvo::libvirt
