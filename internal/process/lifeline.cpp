#include "internal/process/lifeline.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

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

// The helper's group if it leads one (it and all it started), else the
// helper alone. Async-signal-safe.
void endAll() {
  if (::getpgrp() == ::getpid()) ::kill(0, SIGKILL);
  ::kill(::getpid(), SIGKILL);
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
  // A parent-death signal that killed would not do instead: it ends the
  // helper alone, and could end it before this thread ends the rest.
  endAll();
}

#if defined(__linux__)
bool ended(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) > 0;
}

void onParentDeath(int) { endAll(); }

// Without a thread to watch the lifeline, the system's signal at the death
// of the parent (the runner) stands in for its end, and is caught so that
// the rest of the group goes too. A parent that died before the signal was
// asked for sends none, but has closed its end of the lifeline already.
void watchParentDeath(int fd) {
  struct sigaction action {};
  action.sa_handler = onParentDeath;
  sigemptyset(&action.sa_mask);
  const int deathSignal = SIGRTMIN;  // one that nothing else sends
  if (::sigaction(deathSignal, &action, nullptr) == 0 && ::prctl(PR_SET_PDEATHSIG, deathSignal) == 0 && ended(fd))
    endAll();
  ::close(fd);
}
#else
void watchParentDeath(int fd) { ::close(fd); }
#endif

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
    // No thread to spare (a limit on processes counts threads).
    watchParentDeath(fd);
  }
}

}  // namespace orvo::process
