#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::libvirt {

// A storage pool as far as matching disks to it goes.
struct Pool {
  std::string name;
  std::string targetPath;  // may be empty
};

// Where the first disk of a domain lives, as its description gives it.
struct DiskSource {
  std::string path;  // file or block device
  std::string pool;  // a disk of type 'volume' names its pool
  std::string volume;
  friend bool operator==(const DiskSource&, const DiskSource&) = default;
};

// The pool whose target directory holds `path` (the deepest, when pools
// nest), or nothing.
std::optional<std::string> PoolByTargetPath(const std::vector<Pool>& pools, std::string_view path);

}  // namespace orvo::libvirt
