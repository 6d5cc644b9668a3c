#include "internal/process/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "internal/process/pipes.h"

namespace orvo::process {
namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gCaught = 0;
int gWakeFd = -1;     // the write end the handler wakes the poll with
bool gTaken[3] = {};  // which of kWatched have our handler

extern "C" void onSignal(int signal) {
  const int saved = errno;
  if (gCaught == 0) gCaught = signal;
  if (gWakeFd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWakeFd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

bool StartSignalWatch(SignalWatch& watch) {
  int fds[2];
  if (!OpenPipe(fds)) return false;
  // The handler must never block on a full pipe: one byte is enough to wake.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  gCaught = 0;
  gWakeFd = fds[1];
  watch.readFd = fds[0];
  watch.active = true;
  for (std::size_t i = 0; i < std::size(kWatched); ++i) {
    struct sigaction current {};
    gTaken[i] = false;
    if (::sigaction(kWatched[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction catching {};
    catching.sa_handler = onSignal;
    ::sigemptyset(&catching.sa_mask);
    for (int other : kWatched) ::sigaddset(&catching.sa_mask, other);
    gTaken[i] = ::sigaction(kWatched[i], &catching, nullptr) == 0;
  }
  return true;
}

int CaughtSignal() { return gCaught; }

void StopSignalWatch(SignalWatch& watch) {
  if (!watch.active) return;
  for (std::size_t i = 0; i < std::size(kWatched); ++i)
    if (gTaken[i]) ::signal(kWatched[i], SIG_DFL);
  const int wake = gWakeFd;
  gWakeFd = -1;
  ::close(wake);
  ::close(watch.readFd);
  watch.readFd = -1;
  watch.active = false;
}

void EndBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  // Delivered before raise returns; should it not be, end all the same.
  ::_exit(128 + signal);
}

}  // namespace orvo::process
