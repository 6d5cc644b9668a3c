#include "orvo-libvirt/pools.h"

#include <libvirt/virterror.h>

#include <cstdlib>

#include "internal/helper/fields.h"
#include "orvo-libvirt/failure.h"
#include "orvo-libvirt/xml.h"

namespace orvo::libvirt {

PoolMap::~PoolMap() {
  for (virStoragePoolPtr pool : handles_) virStoragePoolFree(pool);
}

void PoolMap::List() {
  virStoragePoolPtr* pools = nullptr;
  const int n = virConnectListAllStoragePools(conn_, &pools, 0);
  if (n < 0) {
    // A driver without storage has no pools; that is an answer, not a failure.
    if (!NotSupported(LastCode())) listFailure_ = LastReason();
    return;
  }
  handles_.assign(pools, pools + n);
  std::free(pools);
  described_.resize(handles_.size());
  failures_.resize(handles_.size());
}

void PoolMap::Describe(size_t i) {
  Pool pool;
  if (const char* name = virStoragePoolGetName(handles_[i])) pool.name = name;
  if (char* xml = virStoragePoolGetXMLDesc(handles_[i], 0)) {
    pool.targetPath = PoolTargetPath(xml);
    std::free(xml);
  } else if (LastCode() != VIR_ERR_NO_STORAGE_POOL) {  // not merely removed since the listing
    failures_[i] = LastReason();
  }
  if (!pool.name.empty()) described_[i] = std::move(pool);
}

std::optional<std::string> PoolMap::Known(const DiskSource& disk) {
  if (!disk.pool.empty()) return disk.pool;
  if (disk.path.empty()) return "";
  if (auto datastore = helper::DatastoreFromBracketForm(disk.path)) return *datastore;
  needed_ = true;
  if (!gathered_) {
    gathered_ = true;
    for (auto& pool : described_) {
      if (pool) pools_.push_back(std::move(*pool));
    }
  }
  if (pools_.empty()) return "";
  if (auto pool = PoolByTargetPath(pools_, disk.path)) return *pool;
  // Pools whose volumes are not files under a directory (logical volumes,
  // iSCSI LUNs) are found by asking for the volume.
  return std::nullopt;
}

std::string PoolMap::LookUpVolume(const std::string& path) const {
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

std::string PoolMap::Failure() const {
  if (!needed_) return "";
  std::string failure = listFailure_;
  for (const std::string& reason : failures_) {
    if (!reason.empty()) failure = reason;
  }
  return failure;
}

}  // namespace orvo::libvirt
