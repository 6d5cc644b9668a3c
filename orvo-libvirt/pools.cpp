/*
 * Works out which storage pool holds a disk. List takes the handles and sizes the result vectors
 * to match, Describe fills one slot of them per pool, and PoolMap's constructor flattens the slots
 * into the named pools and a single failure reason. Known answers from that data alone, leaving
 * LookUpVolume to ask libvirt about paths it could not place.
 */
#include "orvo-libvirt/pools.h"

#include <libvirt/virterror.h>

#include <cstdlib>
#include <utility>

#include "internal/helper/fields.h"
#include "orvo-libvirt/failure.h"
#include "orvo-libvirt/xml.h"

namespace orvo::libvirt {

PoolListing PoolListing::List(virConnectPtr conn) {
  PoolListing listing;
  virStoragePoolPtr* pools = nullptr;
  const int n = virConnectListAllStoragePools(conn, &pools, 0);
  if (n < 0) {
    // A driver without storage has no pools; that is an answer, not a failure.
    if (!NotSupported(LastCode())) listing.listFailure_ = LastReason();
    return listing;
  }
  listing.handles_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) listing.handles_.emplace_back(pools[i]);
  std::free(pools);
  // Sized before any Describe runs: each call then writes only its own elements, and no vector is
  // resized under another.
  listing.described_.resize(listing.handles_.size());
  listing.failures_.resize(listing.handles_.size());
  return listing;
}

void PoolListing::Describe(size_t i) {
  virStoragePoolPtr handle = handles_[i].get();
  Pool pool;
  if (const char* name = virStoragePoolGetName(handle)) pool.name = name;
  if (char* xml = virStoragePoolGetXMLDesc(handle, 0)) {
    pool.targetPath = PoolTargetPath(xml);
    std::free(xml);
  } else if (LastCode() != VIR_ERR_NO_STORAGE_POOL) {  // not merely removed since the listing
    failures_[i] = LastReason();
  }
  // A pool whose description failed is still kept, with its name and an empty targetPath.
  if (!pool.name.empty()) described_[i] = std::move(pool);
}

PoolMap::PoolMap(virConnectPtr conn, PoolListing described) : conn_(conn), failure_(described.listFailure_) {
  for (std::optional<Pool>& pool : described.described_) {
    if (pool) pools_.push_back(std::move(*pool));
  }
  // With several failed descriptions, the last reason is the one kept.
  for (const std::string& reason : described.failures_) {
    if (!reason.empty()) failure_ = reason;
  }
}

KnownDatastore PoolMap::Known(const DiskSource& disk) const {
  if (!disk.pool.empty()) return {disk.pool};
  if (disk.path.empty()) return {""};
  if (auto datastore = helper::DatastoreFromBracketForm(disk.path)) return {*datastore};
  // Having no pools may itself come from a failed listing, so this answer counts as resting on
  // them.
  if (pools_.empty()) return {"", true};
  if (auto pool = PoolByTargetPath(pools_, disk.path)) return {*pool, true};
  // Pools whose volumes are not files under a directory (logical volumes,
  // iSCSI LUNs) are found by asking for the volume.
  return {std::nullopt, true};
}

std::string PoolMap::LookUpVolume(const std::string& path) const {
  virStorageVolPtr volume = virStorageVolLookupByPath(conn_, path.c_str());
  if (volume == nullptr) return "";
  std::string name;
  if (virStoragePoolPtr pool = virStoragePoolLookupByVolume(volume)) {
    // Copied before the pool is freed, as the name belongs to it.
    if (const char* poolName = virStoragePoolGetName(pool)) name = poolName;
    virStoragePoolFree(pool);
  }
  virStorageVolFree(volume);
  return name;
}

}  // namespace orvo::libvirt
