#include "orvo-vsphere/ending.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "internal/process/signals.h"

namespace orvo::vsphere {
namespace {

volatile std::sig_atomic_t gSignal = 0;
int gWake[2] = {-1, -1};

// Async-signal-safe: a flag and a byte, whichever thread it runs on.
extern "C" void onEnding(int signal) {
  const int saved = errno;
  if (gSignal == 0) gSignal = signal;
  if (gWake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWake[1], &byte, 1);
  }
  errno = saved;
}

}  // namespace

void CatchEndingSignals() {
  if (gWake[0] < 0 && ::pipe(gWake) == 0) {
    for (const int fd : gWake) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The handler must never block: one byte is enough to wake a wait.
    ::fcntl(gWake[1], F_SETFL, ::fcntl(gWake[1], F_GETFL) | O_NONBLOCK);
  }
  struct sigaction action {};
  action.sa_handler = onEnding;
  ::sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
      ::sigaction(signal, &action, nullptr);
  }
}

int EndingSignal() { return gSignal; }

int EndingDescriptor() { return gWake[0]; }

void EndAsAsked() { process::EndBySignal(gSignal != 0 ? gSignal : SIGTERM); }

}  // namespace orvo::vsphere
