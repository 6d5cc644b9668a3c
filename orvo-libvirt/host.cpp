#include "orvo-libvirt/host.h"

#include <libvirt/libvirt.h>
#include <libvirt/virterror.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "internal/helper/fields.h"
#include "orvo-libvirt/concurrent.h"
#include "orvo-libvirt/datastore.h"
#include "orvo-libvirt/domain_status.h"
#include "orvo-libvirt/failure.h"
#include "orvo-libvirt/pools.h"
#include "orvo-libvirt/ssh_uri.h"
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

struct Connection {
  virConnectPtr conn = nullptr;
  bool leaveOpen = false;
  ~Connection() {
    if (conn != nullptr && !leaveOpen) virConnectClose(conn);
  }
};

// The UUIDs of the domains that start with the host, from one listing with
// the autostart filter; nothing when the driver has no such filter, or the
// listing failed: then each domain is asked, where a failure that is real
// shows up.
std::optional<std::set<RawUUID>> autostarted(virConnectPtr conn) {
  virDomainPtr* items = nullptr;
  const int n = virConnectListAllDomains(conn, &items, VIR_CONNECT_LIST_DOMAINS_AUTOSTART);
  if (n < 0) return std::nullopt;
  std::set<RawUUID> result;
  for (int i = 0; i < n; ++i) {
    if (auto uuid = UUIDOf(items[i])) result.insert(*uuid);
    virDomainFree(items[i]);
  }
  std::free(items);
  return result;
}

// Every domain, with no statistics: for a driver without bulk statistics.
StatsReply listedDomains(virConnectPtr conn, Listing& listing) {
  StatsReply reply;
  virDomainPtr* items = nullptr;
  const int n = virConnectListAllDomains(conn, &items, 0);
  if (n < 0) {
    reply.failed = true;
    addError(listing, LastReason());
    return reply;
  }
  for (int i = 0; i < n; ++i) reply.domains.emplace_back(DomainHandle(items[i]), Stats{});
  std::free(items);
  return reply;
}

// One domain on its way to a record: what the bulk requests said, then what
// its own requests add.
struct Pending {
  virDomainPtr domain = nullptr;
  Stats found;
  DiskSource disk;
  bool autostart = false;
  bool gone = false;                // undefined since the listing: left out, not failed
  std::vector<std::string> errors;  // in the order met
};

// The requests of one domain, for what the bulk requests left out: its
// description (vCPUs, memory, disks), which the daemon answers from its own
// records even for a running domain; its info for a state no bulk request
// gave; its autostart flag when no listing gave it.
void completeDomain(Pending& p, bool askAutostart) {
  auto failed = [&p] {
    if (LastCode() == VIR_ERR_NO_DOMAIN) {
      p.gone = true;
    } else {
      p.errors.push_back(LastReason());
    }
  };
  Stats& found = p.found;
  // The statistics name disks by path only; disks that have no path there
  // (volumes of a stopped domain) need the description.
  const bool diskFromXML = !found.blockCount || (*found.blockCount > 0 && found.firstPath.empty());
  if (diskFromXML || !found.vcpus || !found.maxMemoryKiB) {
    if (char* xml = virDomainGetXMLDesc(p.domain, 0)) {
      DomainFacts facts = ReadDomainXML(xml);
      std::free(xml);
      if (!found.vcpus) found.vcpus = facts.vcpus;
      if (!found.maxMemoryKiB) found.maxMemoryKiB = facts.memoryKiB;
      if (diskFromXML) p.disk = std::move(facts.disk);
    } else {
      failed();
      if (p.gone) return;
    }
  }
  if (!found.state || !found.vcpus || !found.maxMemoryKiB) {
    virDomainInfo info{};
    if (virDomainGetInfo(p.domain, &info) == 0) {
      if (!found.state) found.state = info.state;
      if (!found.vcpus) found.vcpus = info.nrVirtCpu;
      if (!found.maxMemoryKiB) found.maxMemoryKiB = info.maxMem;
    } else {
      failed();
      if (p.gone) return;
    }
  }
  if (askAutostart) {
    int flag = 0;
    if (virDomainGetAutostart(p.domain, &flag) == 0) {
      p.autostart = flag != 0;
    } else if (LastCode() != VIR_ERR_NO_DOMAIN && !NotSupported(LastCode())) {
      p.errors.push_back(LastReason());
    }
  }
}

bool needsRequests(const Stats& s, bool askAutostart) {
  return askAutostart || !s.state || !s.vcpus || !s.maxMemoryKiB || !s.blockCount ||
         (*s.blockCount > 0 && s.firstPath.empty());
}

}  // namespace

Listing ListHost(const std::string& uri, bool leaveOpen) {
  Listing listing;
  Connection connection;
  connection.leaveOpen = leaveOpen;
  // Read-only: listing needs nothing more, and the read-only socket of a
  // system daemon is open to users who may not manage its machines.
  connection.conn = virConnectOpenReadOnly(uri.c_str());
  if (connection.conn == nullptr) {
    addError(listing, OpenFailureReason());
    return listing;
  }
  virConnectPtr conn = connection.conn;
  const size_t threads = OneCallAtATime(uri) ? 1 : kRequestThreads;

  // First the requests that need nothing but the connection, at once.
  StatsReply all, inactive;
  std::optional<std::set<RawUUID>> autostart;
  PoolListing poolListing;
  const std::vector<std::function<void()>> first = {
      [&] { all = StateOfEveryDomain(conn); },
      [&] { inactive = FiguresOfInactiveDomains(conn); },
      [&] { autostart = autostarted(conn); },
      [&] { poolListing = PoolListing::List(conn); },
  };
  RunConcurrently(first.size(), threads, [&](size_t i) { first[i](); });
  if (all.failed) {
    // A driver without bulk statistics; a real failure shows up here too.
    all = listedDomains(conn, listing);
    if (all.failed) return listing;
  }
  if (all.domains.empty()) return listing;

  std::map<RawUUID, const Stats*> figures;
  for (const auto& [domain, stats] : inactive.domains) {
    if (auto uuid = UUIDOf(domain.get())) figures.emplace(*uuid, &stats);
  }
  std::vector<Pending> pending(all.domains.size());
  std::vector<size_t> asking;  // the domains that need requests of their own
  for (size_t i = 0; i < all.domains.size(); ++i) {
    Pending& p = pending[i];
    p.domain = all.domains[i].first.get();
    p.found = all.domains[i].second;
    if (const std::optional<RawUUID> uuid = UUIDOf(p.domain)) {
      if (auto it = figures.find(*uuid); it != figures.end()) {
        const Stats& s = *it->second;
        p.found.vcpus = s.vcpus;
        p.found.maxMemoryKiB = s.maxMemoryKiB;
        p.found.blockCount = s.blockCount;
        p.found.firstPath = s.firstPath;
      }
      if (autostart) p.autostart = autostart->count(*uuid) != 0;
    }
    p.disk = {p.found.firstPath, "", ""};
    if (needsRequests(p.found, !autostart)) asking.push_back(i);
  }

  // Then each domain's requests and the pools' descriptions, all in flight
  // together on a bounded number of threads.
  const size_t poolCount = poolListing.Count();
  RunConcurrently(asking.size() + poolCount, threads, [&](size_t i) {
    if (i < poolCount) {
      poolListing.Describe(i);
    } else {
      completeDomain(pending[asking[i - poolCount]], !autostart);
    }
  });
  const PoolMap pools(conn, std::move(poolListing));

  // Last, the disks no pool directory holds, looked up as volumes at once.
  std::vector<std::optional<std::string>> datastores(pending.size());
  std::map<std::string, std::string> byVolume;
  bool usedPools = false;
  for (size_t i = 0; i < pending.size(); ++i) {
    if (pending[i].gone) continue;
    KnownDatastore known = pools.Known(pending[i].disk);
    usedPools = usedPools || known.usedPools;
    datastores[i] = std::move(known.name);
    if (!datastores[i]) byVolume.emplace(pending[i].disk.path, "");
  }
  std::vector<std::map<std::string, std::string>::iterator> lookups;
  for (auto it = byVolume.begin(); it != byVolume.end(); ++it) lookups.push_back(it);
  RunConcurrently(lookups.size(), threads,
                  [&](size_t i) { lookups[i]->second = pools.LookUpVolume(lookups[i]->first); });

  listing.machines.reserve(pending.size());
  for (size_t i = 0; i < pending.size(); ++i) {
    Pending& p = pending[i];
    for (std::string& reason : p.errors) addError(listing, std::move(reason));
    if (p.gone) continue;
    entity::VirtualMachineOutput vm;
    if (const char* name = virDomainGetName(p.domain)) vm.Name = name;
    char uuidText[VIR_UUID_STRING_BUFLEN] = {};
    if (virDomainGetUUIDString(p.domain, uuidText) == 0) vm.UUID = uuidText;
    vm.Autostart = p.autostart;
    vm.Status = StatusFromState(p.found.state.value_or(VIR_DOMAIN_NOSTATE));
    vm.CPU = static_cast<std::int64_t>(p.found.vcpus.value_or(0));
    vm.Memory = helper::GiBFromKiB(p.found.maxMemoryKiB.value_or(0));
    vm.DatastoreName = datastores[i] ? *datastores[i] : byVolume[p.disk.path];
    listing.machines.push_back(std::move(vm));
  }
  if (usedPools) addError(listing, pools.Failure());
  return listing;
}

}  // namespace orvo::libvirt
