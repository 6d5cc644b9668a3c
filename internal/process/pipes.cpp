#include "internal/process/pipes.h"

#include <fcntl.h>
#include <unistd.h>

namespace orvo::process {

bool OpenPipe(int fds[2]) {
#if defined(__linux__)
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
#else
  // No pipe2: a child that another thread forks between the two calls
  // inherits both ends. The runner forks its children from the one thread
  // that opens their pipes; the helpers, which run threads, never call this.
  if (::pipe(fds) != 0) return false;
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#endif
  ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  return true;
}

std::size_t PipeCapacity(int fd) {
#if defined(__linux__) && defined(F_GETPIPE_SZ)
  const int size = ::fcntl(fd, F_GETPIPE_SZ);
  if (size > 0) return static_cast<std::size_t>(size);
#else
  (void)fd;
#endif
  return 65536;  // what pipes hold on the systems that do not say
}

}  // namespace orvo::process
