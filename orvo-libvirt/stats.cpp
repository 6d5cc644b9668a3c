#include "orvo-libvirt/stats.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <system_error>

namespace orvo::libvirt {
namespace {

struct StatsList {
  virDomainStatsRecordPtr* records = nullptr;
  ~StatsList() {
    if (records != nullptr) virDomainStatsRecordListFree(records);
  }
};

// The disk number in a field "block.<n>.path", written as libvirt writes
// it (decimal, no leading zero), or nothing for any other field.
std::optional<unsigned> blockPathIndex(std::string_view field) {
  constexpr std::string_view kPrefix = "block.", kSuffix = ".path";
  if (!field.starts_with(kPrefix) || !field.ends_with(kSuffix)) return std::nullopt;
  const std::string_view digits = field.substr(kPrefix.size(), field.size() - kPrefix.size() - kSuffix.size());
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  unsigned index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return index;
}

// The path of the lowest-numbered of the first `count` disks that has one
// (an empty path is none).
// One pass over the record: asking for each number in turn would let a count
// from the daemon (up to four billion) set the length of the loop.
std::string firstBlockPath(const virDomainStatsRecord& record, unsigned count) {
  std::optional<unsigned> best;
  const char* path = nullptr;
  for (int i = 0; i < record.nparams; ++i) {
    const virTypedParameter& param = record.params[i];
    if (param.type != VIR_TYPED_PARAM_STRING || param.value.s == nullptr || *param.value.s == '\0') continue;
    const std::optional<unsigned> index =
        blockPathIndex(std::string_view(param.field, strnlen(param.field, sizeof param.field)));
    if (index && *index < count && (!best || *index < *best)) {
      best = index;
      path = param.value.s;
    }
  }
  return path != nullptr ? path : "";
}

StatsReply allDomainStats(virConnectPtr conn, unsigned groups, unsigned flags) {
  StatsReply reply;
  StatsList list;
  const int n = virConnectGetAllDomainStats(conn, groups, &list.records, flags);
  if (n < 0) {
    reply.failed = true;
    return reply;
  }
  reply.domains.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    virDomainPtr domain = list.records[i]->dom;
    if (domain == nullptr || virDomainRef(domain) != 0) continue;
    reply.domains.emplace_back(DomainHandle(domain), ReadStats(*list.records[i]));
  }
  return reply;
}

}  // namespace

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
    stats.firstPath = firstBlockPath(record, u);
  }
  return stats;
}

StatsReply StateOfEveryDomain(virConnectPtr conn) { return allDomainStats(conn, VIR_DOMAIN_STATS_STATE, 0); }

StatsReply FiguresOfInactiveDomains(virConnectPtr conn) {
  return allDomainStats(conn, VIR_DOMAIN_STATS_VCPU | VIR_DOMAIN_STATS_BALLOON | VIR_DOMAIN_STATS_BLOCK,
                        VIR_CONNECT_GET_ALL_DOMAINS_STATS_INACTIVE);
}

}  // namespace orvo::libvirt
