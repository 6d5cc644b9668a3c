// Reading one domain's bulk statistics as a QEMU daemon sends them: the
// fields the listing takes, the first disk that has a path, and what a driver
// leaves out staying empty (so that only that is asked for per domain).
#include <gtest/gtest.h>
#include <libvirt/libvirt.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "orvo-libvirt/stats.h"

namespace orvo::libvirt {
namespace {

// Typed parameters built with libvirt's own client-side helpers.
struct Params {
  // libvirt's calls keep their error in thread-local state set up here.
  Params() { EXPECT_EQ(virInitialize(), 0); }

  virTypedParameterPtr params = nullptr;
  int count = 0;
  int capacity = 0;
  ~Params() { virTypedParamsFree(params, count); }
  Params& Int(const char* name, int v) { return check(virTypedParamsAddInt(&params, &count, &capacity, name, v)); }
  Params& UInt(const char* name, unsigned v) {
    return check(virTypedParamsAddUInt(&params, &count, &capacity, name, v));
  }
  Params& ULLong(const char* name, unsigned long long v) {
    return check(virTypedParamsAddULLong(&params, &count, &capacity, name, v));
  }
  Params& String(const char* name, const char* v) {
    return check(virTypedParamsAddString(&params, &count, &capacity, name, v));
  }
  Stats Read() const {
    virDomainStatsRecord record{};
    record.params = params;
    record.nparams = count;
    return ReadStats(record);
  }

 private:
  Params& check(int rc) {
    EXPECT_EQ(rc, 0);
    return *this;
  }
};

TEST(ReadStatsTest, TakesTheListingsFieldsAndTheFirstDiskWithAPath) {
  Params p;
  p.Int("state.state", VIR_DOMAIN_PAUSED)
      .Int("state.reason", 1)
      .UInt("vcpu.current", 3)
      .UInt("vcpu.maximum", 8)
      .ULLong("balloon.current", 524288)
      .ULLong("balloon.maximum", 2097152)
      .UInt("block.count", 3)
      .String("block.0.name", "sda")  // an empty drive: no path
      .String("block.1.name", "vda")
      .String("block.1.path", "/srv/fast/a.qcow2")
      .String("block.2.name", "vdb")
      .String("block.2.path", "/srv/slow/b.qcow2");
  const Stats s = p.Read();
  EXPECT_EQ(s.state, VIR_DOMAIN_PAUSED);
  EXPECT_EQ(s.vcpus, 3u);
  EXPECT_EQ(s.maxMemoryKiB, 2097152u);
  EXPECT_EQ(s.blockCount, 3u);
  EXPECT_EQ(s.firstPath, "/srv/fast/a.qcow2");
}

TEST(ReadStatsTest, WhatTheDriverLeavesOutStaysEmpty) {
  // The test driver reports the state group alone.
  Params p;
  p.Int("state.state", VIR_DOMAIN_RUNNING).Int("state.reason", 1);
  const Stats s = p.Read();
  EXPECT_EQ(s.state, VIR_DOMAIN_RUNNING);
  EXPECT_FALSE(s.vcpus.has_value());
  EXPECT_FALSE(s.maxMemoryKiB.has_value());
  EXPECT_FALSE(s.blockCount.has_value());
  EXPECT_EQ(s.firstPath, "");

  // A domain without disks says so: nothing to ask for.
  Params none;
  none.UInt("block.count", 0);
  EXPECT_EQ(none.Read().blockCount, 0u);
}

// The first disk is the lowest-numbered one below the count that has a
// path, wherever the daemon puts it in the record; fields of another form
// name no disk, and a count far beyond the record costs nothing.
TEST(ReadStatsTest, FirstDiskIsTheLowestNumberedWithAPath) {
  struct Case {
    const char* what;
    unsigned count;
    std::vector<std::pair<const char*, const char*>> paths;
    const char* want;
  } cases[] = {
      {"listed out of order", 3, {{"block.2.path", "/c"}, {"block.1.path", "/b"}}, "/b"},
      {"beyond the count", 2, {{"block.2.path", "/c"}}, ""},
      {"an empty path is none", 2, {{"block.0.path", ""}, {"block.1.path", "/b"}}, "/b"},
      {"not as libvirt writes numbers",
       9,
       {{"block.01.path", "/a"}, {"block.+1.path", "/b"}, {"block..path", "/c"}, {"block.1x.path", "/d"}},
       ""},
      {"other fields", 9, {{"block.1.name", "vda"}, {"block.1.pathx", "/a"}, {"xblock.1.path", "/b"}}, ""},
      {"a number past unsigned", 9, {{"block.99999999999.path", "/a"}, {"block.8.path", "/b"}}, "/b"},
      {"the largest count, no path", 4294967295u, {{"block.0.name", "vda"}}, ""},
      {"the largest count, a late path", 4294967295u, {{"block.4000000000.path", "/z"}}, "/z"},
  };
  for (const Case& c : cases) {
    Params p;
    p.UInt("block.count", c.count);
    for (const auto& [field, path] : c.paths) p.String(field, path);
    const Stats s = p.Read();
    EXPECT_EQ(s.blockCount, c.count) << c.what;
    EXPECT_EQ(s.firstPath, c.want) << c.what;
  }
}

}  // namespace
}  // namespace orvo::libvirt
