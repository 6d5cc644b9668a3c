#pragma once

#include <libvirt/libvirt.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "orvo-libvirt/datastore.h"

namespace orvo::libvirt {

struct PoolFree {
  void operator()(virStoragePoolPtr pool) const { virStoragePoolFree(pool); }
};
using PoolHandle = std::unique_ptr<std::remove_pointer_t<virStoragePoolPtr>, PoolFree>;

// The storage pools of a connection, listed in one request and then
// described, each description a request of its own that may be in flight
// with the others. A PoolMap is made of it once every description is done.
class PoolListing {
 public:
  // No pools: what a job fills in with List.
  PoolListing() = default;
  // Lists the pools of `conn` (one request).
  static PoolListing List(virConnectPtr conn);

  size_t Count() const { return handles_.size(); }
  // Describes the i-th pool: calls for different pools may run at once.
  void Describe(size_t i);

 private:
  friend class PoolMap;
  std::vector<PoolHandle> handles_;
  std::vector<std::optional<Pool>> described_;  // by handle; empty: no name
  std::vector<std::string> failures_;           // by handle
  std::string listFailure_;
};

// What the pools say of one disk without a request of its own.
struct KnownDatastore {
  // Its datastore ("" when no pool holds it); nothing when its path must be
  // looked up as a volume (PoolMap::LookUpVolume).
  std::optional<std::string> name;
  // Whether the answer rested on the pools' descriptions: only then can
  // their failure have cost the disk its datastore.
  bool usedPools = false;
};

// Names disks after the pools that hold them; a path no pool directory holds
// is looked up as a volume.
class PoolMap {
 public:
  PoolMap(virConnectPtr conn, PoolListing described);

  KnownDatastore Known(const DiskSource& disk) const;

  // The pool that holds the volume at `path`, or "": calls for different paths
  // may run at once.
  std::string LookUpVolume(const std::string& path) const;

  // The reason the pools could not be listed or described, or "": a failure
  // of the listing only where some disk's answer used the pools.
  const std::string& Failure() const { return failure_; }

 private:
  virConnectPtr conn_;
  std::vector<Pool> pools_;
  std::string failure_;
};

}  // namespace orvo::libvirt
