#include "orvo-libvirt/stats.h"

#include <libvirt/virterror.h>

#include "orvo-libvirt/failure.h"

namespace orvo::libvirt {
namespace {

struct StatsList {
  virDomainStatsRecordPtr* records = nullptr;
  ~StatsList() {
    if (records != nullptr) virDomainStatsRecordListFree(records);
  }
};

}  // namespace

std::optional<RawUUID> UUIDOf(virDomainPtr domain) {
  RawUUID uuid{};
  if (virDomainGetUUID(domain, uuid.data()) != 0) return std::nullopt;
  return uuid;
}

Stats ReadStats(const virDomainStatsRecord& record) {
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

// NOWAIT keeps a domain that is busy with a long job (a migration, a
// snapshot) from holding up the whole listing; what it cannot report then is
// asked for per domain. A driver that does not know the flag is asked again
// without it.
std::map<RawUUID, Stats> BulkStats(virConnectPtr conn) {
  const unsigned groups = VIR_DOMAIN_STATS_STATE | VIR_DOMAIN_STATS_VCPU | VIR_DOMAIN_STATS_BALLOON |
                          VIR_DOMAIN_STATS_BLOCK;
  StatsList list;
  int n = virConnectGetAllDomainStats(conn, groups, &list.records, VIR_CONNECT_GET_ALL_DOMAINS_STATS_NOWAIT);
  if (n < 0 && LastCode() == VIR_ERR_INVALID_ARG) {
    n = virConnectGetAllDomainStats(conn, groups, &list.records, 0);
  }
  std::map<RawUUID, Stats> byUUID;
  if (n < 0) return byUUID;
  for (int i = 0; i < n; ++i) {
    if (auto uuid = UUIDOf(list.records[i]->dom)) byUUID.emplace(*uuid, ReadStats(*list.records[i]));
  }
  return byUUID;
}

}  // namespace orvo::libvirt
