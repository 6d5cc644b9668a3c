// Requests sent at once: every job runs exactly once, whatever the number of
// jobs against the number of threads; they really run at the same time; and
// a job that throws neither ends the program nor leaves a thread behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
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

// A barrier that `parties` jobs must all reach; a job that waits longer than
// the timeout gives up, which happens only when they do not run together.
class Barrier {
 public:
  explicit Barrier(size_t parties) : parties_(parties) {}
  bool ArriveAndWait() {
    std::unique_lock<std::mutex> hold(lock_);
    if (++arrived_ == parties_) allThere_.notify_all();
    return allThere_.wait_for(hold, std::chrono::seconds(30), [&] { return arrived_ >= parties_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable allThere_;
  size_t parties_;
  size_t arrived_ = 0;
};

TEST(RunConcurrentlyTest, JobsRunAtTheSameTime) {
  // As many threads as jobs: every one is waiting for the others at once,
  // the caller's thread among them.
  for (size_t threads : {2, 4, 32}) {
    Barrier barrier(threads);
    std::atomic<size_t> met{0};
    RunConcurrently(threads, threads, [&](size_t) { met += barrier.ArriveAndWait() ? 1 : 0; });
    EXPECT_EQ(met, threads) << threads << " threads";
  }
  // Four different calls, all at once.
  Barrier barrier(4);
  std::vector<char> met(4, 0);  // a byte each: no two threads write one word
  RunConcurrently({
      [&] { met[0] = barrier.ArriveAndWait(); },
      [&] { met[1] = barrier.ArriveAndWait(); },
      [&] { met[2] = barrier.ArriveAndWait(); },
      [&] { met[3] = barrier.ArriveAndWait(); },
  });
  EXPECT_EQ(met, std::vector<char>(4, 1));
}

// The exception comes out of the call once every thread is joined (a thread
// left joinable would end the program), no job runs twice, and the jobs
// still running when it was thrown finish.
TEST(RunConcurrentlyTest, AThrowingJobsExceptionIsCarriedOutAfterTheJoins) {
  for (size_t threads : {1, 4, 32}) {
    std::vector<std::atomic<int>> runs(200);
    std::atomic<int> finished{0};
    try {
      RunConcurrently(runs.size(), threads, [&](size_t i) {
        ++runs[i];
        if (i == 3) throw std::runtime_error("job 3 failed");
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        ++finished;
      });
      ADD_FAILURE() << "nothing thrown, " << threads << " threads";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "job 3 failed");
    }
    int started = 0;
    for (const std::atomic<int>& r : runs) {
      EXPECT_LE(r, 1);
      started += r;
    }
    // Every job that started and did not throw ran to its end.
    EXPECT_EQ(finished, started - 1) << threads << " threads";
  }

  std::atomic<int> others{0};
  EXPECT_THROW(RunConcurrently({[&] { ++others; }, [] { throw std::bad_alloc(); }, [&] { ++others; }}), std::bad_alloc);
  EXPECT_LE(others, 2);
}

}  // namespace
}  // namespace orvo::libvirt
