#include "orvo-libvirt/concurrent.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvo::libvirt {

void RunConcurrently(size_t count, size_t threads, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  std::mutex failedLock;
  std::exception_ptr failed;
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        job(i);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failedLock);
        if (!failed) failed = std::current_exception();
        next = count;  // no job starts after a failure
      }
    }
  };
  std::vector<std::thread> helpers;
  const size_t extra = std::min(count, std::max<size_t>(threads, 1)) - (count > 0 ? 1 : 0);
  helpers.reserve(extra);
  for (size_t t = 0; t < extra; ++t) {
    // Without another thread the ones there (the caller's at least) do the rest.
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failed) std::rethrow_exception(failed);
}

void RunConcurrently(const std::vector<std::function<void()>>& jobs) {
  RunConcurrently(jobs.size(), jobs.size(), [&](size_t i) { jobs[i](); });
}

}  // namespace orvo::libvirt
