// Reading one domain's bulk statistics as a QEMU daemon sends them: the
// fields the listing takes, the first disk that has a path, and what a driver
// leaves out staying empty (so that only that is asked for per domain).
#include <gtest/gtest.h>
#include <libvirt/libvirt.h>

#include <cstdlib>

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

}  // namespace
}  // namespace orvo::libvirt
