#include "orvo-libvirt/pools.h"

#include <libvirt/virterror.h>

#include <cstdlib>

#include "orvo-libvirt/failure.h"
#include "orvo-libvirt/xml.h"

namespace orvo::libvirt {

std::string PoolMap::PoolOf(const DiskSource& disk) {
  if (!disk.pool.empty()) return disk.pool;
  if (disk.path.empty()) return "";
  if (auto datastore = DatastoreFromBracketForm(disk.path)) return *datastore;
  load();
  if (pools_.empty()) return "";
  if (auto pool = PoolByTargetPath(pools_, disk.path)) return *pool;
  // Pools whose volumes are not files under a directory (logical volumes,
  // iSCSI LUNs) are found by asking for the volume.
  auto cached = byVolume_.find(disk.path);
  if (cached != byVolume_.end()) return cached->second;
  return byVolume_[disk.path] = lookUpVolume(disk.path);
}

void PoolMap::load() {
  if (loaded_) return;
  loaded_ = true;
  virStoragePoolPtr* pools = nullptr;
  const int n = virConnectListAllStoragePools(conn_, &pools, 0);
  if (n < 0) {
    // A driver without storage has no pools; that is an answer, not a failure.
    if (!NotSupported(LastCode())) failure_ = LastReason();
    return;
  }
  for (int i = 0; i < n; ++i) {
    Pool pool;
    if (const char* name = virStoragePoolGetName(pools[i])) pool.name = name;
    if (char* xml = virStoragePoolGetXMLDesc(pools[i], 0)) {
      pool.targetPath = PoolTargetPath(xml);
      std::free(xml);
    } else if (LastCode() != VIR_ERR_NO_STORAGE_POOL) {  // not merely removed since the listing
      failure_ = LastReason();
    }
    if (!pool.name.empty()) pools_.push_back(std::move(pool));
    virStoragePoolFree(pools[i]);
  }
  std::free(pools);
}

std::string PoolMap::lookUpVolume(const std::string& path) {
  virStorageVolPtr volume = virStorageVolLookupByPath(conn_, path.c_str());
  if (volume == nullptr) return "";
  std::string name;
  if (virStoragePoolPtr pool = virStoragePoolLookupByVolume(volume)) {
    if (const char* poolName = virStoragePoolGetName(pool)) name = poolName;
    virStoragePoolFree(pool);
  }
  virStorageVolFree(volume);
  return name;
}

}  // namespace orvo::libvirt
