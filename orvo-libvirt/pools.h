#pragma once

#include <libvirt/libvirt.h>

#include <optional>
#include <string>
#include <vector>

#include "orvo-libvirt/datastore.h"

namespace orvo::libvirt {

// Names disks after the storage pools that hold them. The pools are listed in
// one request and then described, each description a request of its own
// that may be in flight with the others; a path no pool directory holds is
// looked up as a volume.
class PoolMap {
 public:
  explicit PoolMap(virConnectPtr conn) : conn_(conn) {}
  ~PoolMap();
  PoolMap(const PoolMap&) = delete;
  PoolMap& operator=(const PoolMap&) = delete;

  // Lists the pools (one request).
  void List();

  // The pools listed, and the description of the i-th: calls for different
  // pools may run at once.
  size_t Count() const { return handles_.size(); }
  void Describe(size_t i);

  // The datastore of a disk as far as it is known without a request ("" when
  // no pool holds it); nothing when its path must be looked up as a volume.
  std::optional<std::string> Known(const DiskSource& disk);

  // The pool that holds the volume at `path`, or "": calls for different paths
  // may run at once.
  std::string LookUpVolume(const std::string& path) const;

  // The reason the pools could not be listed or described, once a disk
  // needed them; else "".
  std::string Failure() const;

 private:
  virConnectPtr conn_;
  std::vector<virStoragePoolPtr> handles_;
  std::vector<std::optional<Pool>> described_;  // by handle; empty: no name
  std::vector<std::string> failures_;           // by handle
  std::string listFailure_;
  std::vector<Pool> pools_;
  bool gathered_ = false;
  bool needed_ = false;
};

}  // namespace orvo::libvirt
