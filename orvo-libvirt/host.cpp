#include "orvo-libvirt/host.h"

#include <libvirt/libvirt.h>
#include <libvirt/virterror.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

#include "orvo-libvirt/mapping.h"
#include "orvo-libvirt/xml.h"

namespace orvo::libvirt {
namespace {

using RawUUID = std::array<unsigned char, VIR_UUID_BUFLEN>;

std::string lastReason() {
  const virError* error = virGetLastError();
  if (error == nullptr || error->message == nullptr) return "unknown libvirt error";
  return error->message;
}

int lastCode() {
  const virError* error = virGetLastError();
  return error == nullptr ? VIR_ERR_OK : error->code;
}

// A driver without a call, or without a flag of it, answers with one of these;
// anything else is a real failure.
bool notSupported(int code) { return code == VIR_ERR_NO_SUPPORT || code == VIR_ERR_INVALID_ARG; }

void addError(Listing& listing, std::string reason) {
  if (std::find(listing.errors.begin(), listing.errors.end(), reason) == listing.errors.end()) {
    listing.errors.push_back(std::move(reason));
  }
}

std::optional<RawUUID> uuidOf(virDomainPtr domain) {
  RawUUID uuid{};
  if (virDomainGetUUID(domain, uuid.data()) != 0) return std::nullopt;
  return uuid;
}

// The domain list libvirt allocated, freed with every domain in it.
struct DomainList {
  virDomainPtr* items = nullptr;
  int count = 0;
  ~DomainList() {
    for (int i = 0; i < count; ++i) virDomainFree(items[i]);
    free(items);
  }
};

struct StatsList {
  virDomainStatsRecordPtr* records = nullptr;
  ~StatsList() {
    if (records != nullptr) virDomainStatsRecordListFree(records);
  }
};

struct Connection {
  virConnectPtr conn = nullptr;
  ~Connection() {
    if (conn != nullptr) virConnectClose(conn);
  }
};

// What the bulk statistics said about one domain; a missing field stays empty.
struct Stats {
  std::optional<int> state;
  std::optional<unsigned> vcpus;
  std::optional<unsigned long long> maxMemoryKiB;
  std::optional<unsigned> blockCount;
  std::string firstPath;  // of the first disk that has one
};

Stats readStats(const virDomainStatsRecord& record) {
  Stats stats;
  int state = 0;
  unsigned u = 0;
  unsigned long long ull = 0;
  if (virTypedParamsGetInt(record.params, record.nparams, "state.state", &state) == 1) stats.state = state;
  if (virTypedParamsGetUInt(record.params, record.nparams, "vcpu.current", &u) == 1) stats.vcpus = u;
  if (virTypedParamsGetULLong(record.params, record.nparams, "balloon.maximum", &ull) == 1) {
    stats.maxMemoryKiB = ull;
  }
  if (virTypedParamsGetUInt(record.params, record.nparams, "block.count", &u) == 1) {
    stats.blockCount = u;
    for (unsigned i = 0; i < u && stats.firstPath.empty(); ++i) {
      const std::string key = "block." + std::to_string(i) + ".path";
      const char* path = nullptr;
      if (virTypedParamsGetString(record.params, record.nparams, key.c_str(), &path) == 1 && path != nullptr) {
        stats.firstPath = path;
      }
    }
  }
  return stats;
}

// Bulk statistics of every domain, by UUID. NOWAIT keeps a domain that is
// busy with a long job (a migration, a snapshot) from holding up the whole
// listing; what it cannot report then is asked for per domain.
std::map<RawUUID, Stats> bulkStats(virConnectPtr conn, Listing& listing) {
  const unsigned groups = VIR_DOMAIN_STATS_STATE | VIR_DOMAIN_STATS_VCPU | VIR_DOMAIN_STATS_BALLOON |
                          VIR_DOMAIN_STATS_BLOCK;
  StatsList list;
  int n = virConnectGetAllDomainStats(conn, groups, &list.records, VIR_CONNECT_GET_ALL_DOMAINS_STATS_NOWAIT);
  if (n < 0 && lastCode() == VIR_ERR_INVALID_ARG) {
    n = virConnectGetAllDomainStats(conn, groups, &list.records, 0);
  }
  std::map<RawUUID, Stats> byUUID;
  if (n < 0) {
    if (!notSupported(lastCode())) addError(listing, lastReason());
    return byUUID;
  }
  for (int i = 0; i < n; ++i) {
    if (auto uuid = uuidOf(list.records[i]->dom)) byUUID.emplace(*uuid, readStats(*list.records[i]));
  }
  return byUUID;
}

// UUIDs of the domains that start with the host. One listing with the
// autostart filter; a driver without that filter is asked per domain.
std::set<RawUUID> autostarted(virConnectPtr conn, const DomainList& all, Listing& listing) {
  std::set<RawUUID> result;
  DomainList list;
  list.count = virConnectListAllDomains(conn, &list.items, VIR_CONNECT_LIST_DOMAINS_AUTOSTART);
  if (list.count >= 0) {
    for (int i = 0; i < list.count; ++i) {
      if (auto uuid = uuidOf(list.items[i])) result.insert(*uuid);
    }
    return result;
  }
  list.count = 0;
  if (!notSupported(lastCode())) {
    addError(listing, lastReason());
    return result;
  }
  for (int i = 0; i < all.count; ++i) {
    int flag = 0;
    if (virDomainGetAutostart(all.items[i], &flag) == 0 && flag != 0) {
      if (auto uuid = uuidOf(all.items[i])) result.insert(*uuid);
    }
  }
  return result;
}

// Names disks after the storage pools that hold them. The pools are listed
// once, the first time a disk path needs them.
class PoolMap {
 public:
  PoolMap(virConnectPtr conn, Listing& listing) : conn_(conn), listing_(listing) {}

  std::string PoolOf(const DiskSource& disk) {
    if (!disk.pool.empty()) return disk.pool;
    if (disk.path.empty()) return "";
    if (auto datastore = DatastoreFromBracketForm(disk.path)) return *datastore;
    load();
    if (pools_.empty()) return "";
    if (auto pool = PoolByTargetPath(pools_, disk.path)) return *pool;
    // Pools whose volumes are not files under a directory (logical volumes,
    // iSCSI LUNs) are found by asking for the volume, once per path.
    auto cached = byVolume_.find(disk.path);
    if (cached != byVolume_.end()) return cached->second;
    return byVolume_[disk.path] = lookUpVolume(disk.path);
  }

 private:
  void load() {
    if (loaded_) return;
    loaded_ = true;
    virStoragePoolPtr* pools = nullptr;
    const int n = virConnectListAllStoragePools(conn_, &pools, 0);
    if (n < 0) {
      // A driver without storage has no pools; that is an answer, not a failure.
      if (!notSupported(lastCode())) addError(listing_, lastReason());
      return;
    }
    for (int i = 0; i < n; ++i) {
      Pool pool;
      if (const char* name = virStoragePoolGetName(pools[i])) pool.name = name;
      if (char* xml = virStoragePoolGetXMLDesc(pools[i], 0)) {
        pool.targetPath = PoolTargetPath(xml);
        free(xml);
      }
      if (!pool.name.empty()) pools_.push_back(std::move(pool));
      virStoragePoolFree(pools[i]);
    }
    free(pools);
  }

  std::string lookUpVolume(const std::string& path) {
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

  virConnectPtr conn_;
  Listing& listing_;
  bool loaded_ = false;
  std::vector<Pool> pools_;
  std::map<std::string, std::string> byVolume_;
};

}  // namespace

Listing ListHost(const std::string& uri) {
  Listing listing;
  Connection connection;
  // Read-only: listing needs nothing more, and the read-only socket of a
  // system daemon is open to users who may not manage its machines.
  connection.conn = virConnectOpenReadOnly(uri.c_str());
  if (connection.conn == nullptr) {
    addError(listing, lastReason());
    return listing;
  }
  virConnectPtr conn = connection.conn;

  DomainList all;
  all.count = virConnectListAllDomains(conn, &all.items, 0);
  if (all.count < 0) {
    all.count = 0;
    addError(listing, lastReason());
    return listing;
  }
  if (all.count == 0) return listing;

  const std::set<RawUUID> autostart = autostarted(conn, all, listing);
  const std::map<RawUUID, Stats> stats = bulkStats(conn, listing);
  PoolMap pools(conn, listing);

  listing.machines.reserve(static_cast<size_t>(all.count));
  for (int i = 0; i < all.count; ++i) {
    virDomainPtr domain = all.items[i];
    entity::VirtualMachineOutput vm;
    if (const char* name = virDomainGetName(domain)) vm.Name = name;
    char uuidText[VIR_UUID_STRING_BUFLEN] = {};
    if (virDomainGetUUIDString(domain, uuidText) == 0) vm.UUID = uuidText;
    const std::optional<RawUUID> uuid = uuidOf(domain);

    Stats found;
    if (uuid) {
      auto it = stats.find(*uuid);
      if (it != stats.end()) found = it->second;
      vm.Autostart = autostart.count(*uuid) != 0;
    }

    if (!found.state || !found.vcpus || !found.maxMemoryKiB) {
      virDomainInfo info{};
      if (virDomainGetInfo(domain, &info) == 0) {
        if (!found.state) found.state = info.state;
        if (!found.vcpus) found.vcpus = info.nrVirtCpu;
        if (!found.maxMemoryKiB) found.maxMemoryKiB = info.maxMem;
      } else if (lastCode() == VIR_ERR_NO_DOMAIN) {
        continue;  // undefined since the listing: it is gone, not failed
      } else {
        addError(listing, lastReason());
      }
    }
    vm.Status = StatusFromState(found.state.value_or(VIR_DOMAIN_NOSTATE));
    vm.CPU = static_cast<std::int64_t>(found.vcpus.value_or(0));
    vm.Memory = GiBFromKiB(found.maxMemoryKiB.value_or(0));

    DiskSource disk{found.firstPath, "", ""};
    // The statistics name disks by path only; a driver that leaves them out,
    // or disks that have no path there (volumes of a stopped domain), need
    // the description.
    if (!found.blockCount || (*found.blockCount > 0 && found.firstPath.empty())) {
      if (char* xml = virDomainGetXMLDesc(domain, 0)) {
        disk = FirstDiskSource(xml);
        free(xml);
      } else if (lastCode() == VIR_ERR_NO_DOMAIN) {
        continue;
      } else {
        addError(listing, lastReason());
      }
    }
    vm.DatastoreName = pools.PoolOf(disk);
    listing.machines.push_back(std::move(vm));
  }
  return listing;
}

}  // namespace orvo::libvirt
