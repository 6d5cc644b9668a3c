#include "orvo-libvirt/host.h"

#include <libvirt/libvirt.h>
#include <libvirt/virterror.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "orvo-libvirt/failure.h"
#include "orvo-libvirt/mapping.h"
#include "orvo-libvirt/pools.h"
#include "orvo-libvirt/stats.h"
#include "orvo-libvirt/xml.h"

namespace orvo::libvirt {
namespace {

void addError(Listing& listing, std::string reason) {
  if (reason.empty()) return;
  if (std::find(listing.errors.begin(), listing.errors.end(), reason) == listing.errors.end()) {
    listing.errors.push_back(std::move(reason));
  }
}

// The domain list libvirt allocated, freed with every domain in it.
struct DomainList {
  virDomainPtr* items = nullptr;
  int count = 0;
  ~DomainList() {
    for (int i = 0; i < count; ++i) virDomainFree(items[i]);
    std::free(items);
  }
};

struct Connection {
  virConnectPtr conn = nullptr;
  ~Connection() {
    if (conn != nullptr) virConnectClose(conn);
  }
};

// UUIDs of the domains that start with the host: one listing with the
// autostart filter. A driver without that filter, or a listing that failed,
// is asked per domain, where a failure that is real shows up.
std::set<RawUUID> autostarted(virConnectPtr conn, const DomainList& all, Listing& listing) {
  std::set<RawUUID> result;
  DomainList list;
  list.count = virConnectListAllDomains(conn, &list.items, VIR_CONNECT_LIST_DOMAINS_AUTOSTART);
  if (list.count >= 0) {
    for (int i = 0; i < list.count; ++i) {
      if (auto uuid = UUIDOf(list.items[i])) result.insert(*uuid);
    }
    return result;
  }
  list.count = 0;
  for (int i = 0; i < all.count; ++i) {
    int flag = 0;
    if (virDomainGetAutostart(all.items[i], &flag) == 0) {
      if (flag == 0) continue;
      if (auto uuid = UUIDOf(all.items[i])) result.insert(*uuid);
    } else if (LastCode() != VIR_ERR_NO_DOMAIN && !NotSupported(LastCode())) {
      addError(listing, LastReason());
    }
  }
  return result;
}

}  // namespace

Listing ListHost(const std::string& uri) {
  Listing listing;
  Connection connection;
  // Read-only: listing needs nothing more, and the read-only socket of a
  // system daemon is open to users who may not manage its machines.
  connection.conn = virConnectOpenReadOnly(uri.c_str());
  if (connection.conn == nullptr) {
    addError(listing, LastReason());
    return listing;
  }
  virConnectPtr conn = connection.conn;

  DomainList all;
  all.count = virConnectListAllDomains(conn, &all.items, 0);
  if (all.count < 0) {
    all.count = 0;
    addError(listing, LastReason());
    return listing;
  }
  if (all.count == 0) return listing;

  const std::set<RawUUID> autostart = autostarted(conn, all, listing);
  const std::map<RawUUID, Stats> stats = BulkStats(conn);
  PoolMap pools(conn);

  listing.machines.reserve(static_cast<size_t>(all.count));
  for (int i = 0; i < all.count; ++i) {
    virDomainPtr domain = all.items[i];
    entity::VirtualMachineOutput vm;
    if (const char* name = virDomainGetName(domain)) vm.Name = name;
    char uuidText[VIR_UUID_STRING_BUFLEN] = {};
    if (virDomainGetUUIDString(domain, uuidText) == 0) vm.UUID = uuidText;

    Stats found;
    if (const std::optional<RawUUID> uuid = UUIDOf(domain)) {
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
      } else if (LastCode() == VIR_ERR_NO_DOMAIN) {
        continue;  // undefined since the listing: it is gone, not failed
      } else {
        addError(listing, LastReason());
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
        std::free(xml);
      } else if (LastCode() == VIR_ERR_NO_DOMAIN) {
        continue;
      } else {
        addError(listing, LastReason());
      }
    }
    vm.DatastoreName = pools.PoolOf(disk);
    listing.machines.push_back(std::move(vm));
  }
  addError(listing, pools.Failure());
  return listing;
}

}  // namespace orvo::libvirt
