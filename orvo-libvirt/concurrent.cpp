#include "orvo-libvirt/concurrent.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace orvo::libvirt {

void RunConcurrently(size_t count, size_t threads, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) job(i);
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
}

}  // namespace orvo::libvirt
