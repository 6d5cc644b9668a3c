#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace orvo::libvirt {

// Requests that do not depend on each other are sent at once: libvirt's
// client is thread-safe and multiplexes the threads' calls over the one
// connection, so a far host costs one round trip for the lot instead of one
// each.
inline constexpr size_t kRequestThreads = 32;

// Calls job(0) ... job(count - 1), each at most once, on up to `threads`
// threads (the caller's among them), and returns when all have returned.
// A job that throws stops the handing out of further jobs; once every thread
// has been joined, the first exception thrown is thrown again here. A job
// must keep libvirt's error of its own call: the last error is per thread.
void RunConcurrently(size_t count, size_t threads, const std::function<void(size_t)>& job);

// The same for different calls: each job once, all on threads of their own
// (the caller's among them).
void RunConcurrently(const std::vector<std::function<void()>>& jobs);

}  // namespace orvo::libvirt
