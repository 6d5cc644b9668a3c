#include "internal/process/lifeline.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace orvo::process {
namespace {

int lifelineDescriptor() {
  const char* value = std::getenv(kLifelineVariable);
  if (value == nullptr || *value == '\0') return -1;
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(value, &end, 10);
  if (errno != 0 || *end != '\0' || fd < 0 || fd > 1 << 20) return -1;
  struct stat info {};
  if (::fstat(static_cast<int>(fd), &info) != 0 || !S_ISFIFO(info.st_mode)) return -1;
  return static_cast<int>(fd);
}

// Nothing is ever written to the lifeline: it becomes readable only at its
// end (read gives 0, or poll says POLLHUP).
void awaitEnd(int fd) {
  for (;;) {
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return;  // nothing to wait on after all
    if ((watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) break;
    char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 0) break;
    if (n < 0 && errno != EINTR && errno != EAGAIN) break;
  }
  // The parent-death signal would not do instead: it ends the helper alone,
  // and could end it before this thread ends the rest.
  if (::getpgrp() == ::getpid()) ::kill(0, SIGKILL);
  ::kill(::getpid(), SIGKILL);
}

}  // namespace

void WatchLifeline() {
  const int fd = lifelineDescriptor();
  ::unsetenv(kLifelineVariable);
  if (fd < 0) return;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // A parent that died before this was reached has closed its end already:
  // the thread sees that at its first poll.
  try {
    std::thread(awaitEnd, fd).detach();
  } catch (...) {
    // No thread to spare: the helper ends at its own pace, as it would
    // without a lifeline.
  }
}

}  // namespace orvo::process
