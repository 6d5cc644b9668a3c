#pragma once

#include <libvirt/libvirt.h>

#include <map>
#include <string>
#include <vector>

#include "orvo-libvirt/mapping.h"

namespace orvo::libvirt {

// Names disks after the storage pools that hold them. The pools are listed
// once, the first time a disk path needs them; a path no pool directory holds
// is looked up as a volume, once per path.
class PoolMap {
 public:
  explicit PoolMap(virConnectPtr conn) : conn_(conn) {}

  // The datastore of a disk; "" when no pool holds it.
  std::string PoolOf(const DiskSource& disk);

  // The reason the pools could not be listed, or "".
  const std::string& Failure() const { return failure_; }

 private:
  void load();
  std::string lookUpVolume(const std::string& path);

  virConnectPtr conn_;
  bool loaded_ = false;
  std::string failure_;
  std::vector<Pool> pools_;
  std::map<std::string, std::string> byVolume_;
};

}  // namespace orvo::libvirt
