#include "internal/process/exit_watch.h"

#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace orvo::process {

int WatchExit(pid_t pid) {
#if defined(__linux__) && defined(SYS_pidfd_open)
  // Linux 5.3 and later; older kernels answer ENOSYS and the caller polls.
  // The descriptor is close-on-exec from the start.
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  return fd < 0 ? -1 : static_cast<int>(fd);
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace orvo::process
