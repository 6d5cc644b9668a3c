#include "internal/service/platform.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#if defined(__APPLE__)
#include <crt_externs.h>
#include <mach-o/dyld.h>
#else
extern char** environ;
#endif
#if defined(__linux__)
#include <sys/syscall.h>
#endif

namespace orvo::service {

std::string ExecutablePath() {
#if defined(__linux__)
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return "";
  return std::string(path, static_cast<std::size_t>(n));
#elif defined(__APPLE__)
  uint32_t size = 0;
  ::_NSGetExecutablePath(nullptr, &size);
  std::string raw(size, '\0');
  if (::_NSGetExecutablePath(raw.data(), &size) != 0) return "";
  char resolved[PATH_MAX];
  if (::realpath(raw.c_str(), resolved) == nullptr) return "";
  return resolved;
#else
  return "";
#endif
}

bool OpenPipe(int fds[2]) {
#if defined(__linux__)
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
#else
  // No pipe2: the program runs no threads, so nothing can exec between the
  // two calls.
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

char** Environment() {
#if defined(__APPLE__)
  return *::_NSGetEnviron();
#else
  return environ;
#endif
}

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

}  // namespace orvo::service
