// Requests sent at once: every job runs exactly once, whatever the number of
// jobs against the number of threads.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "orvo-libvirt/concurrent.h"

namespace orvo::libvirt {
namespace {

TEST(RunConcurrentlyTest, RunsEveryJobOnce) {
  struct Case {
    size_t count, threads;
  } cases[] = {{0, 4}, {1, 4}, {3, 1}, {4, 4}, {5, 0}, {100, 32}, {7, 64}};
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> runs(c.count);
    RunConcurrently(c.count, c.threads, [&](size_t i) { ++runs[i]; });
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i], 1) << i << " of " << c.count << ", " << c.threads;
  }
}

}  // namespace
}  // namespace orvo::libvirt
