#include "internal/process/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "internal/process/pipes.h"

namespace orvo::process {
namespace {

enum class Kind : char { None, Ending, Stopping, Resize };

constexpr int kStopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Every signal whose default action ends the process and that is not the
// sign of a fault in this process.
std::vector<int> endingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                              SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
#if defined(SIGPOLL)
  signals.push_back(SIGPOLL);
#endif
#if defined(SIGSTKFLT)
  signals.push_back(SIGSTKFLT);
#endif
#if defined(SIGPWR)
  signals.push_back(SIGPWR);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
#endif
  return signals;
}

#if defined(NSIG)
constexpr int kSignals = NSIG;
#else
constexpr int kSignals = 65;
#endif

volatile std::sig_atomic_t gCaught = 0;
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gResized = 0;
int gWakeFd = -1;            // the write end the handler wakes the poll with
Kind gTaken[kSignals] = {};  // which signals have our handler, and what they mean
struct sigaction gCatching {};

extern "C" void onSignal(int signal) {
  const int saved = errno;
  const Kind kind = signal > 0 && signal < kSignals ? gTaken[signal] : Kind::None;
  if (kind == Kind::Ending && gCaught == 0) gCaught = signal;
  if (kind == Kind::Stopping) gStop = signal;
  if (kind == Kind::Resize) gResized = 1;
  if (gWakeFd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWakeFd, &byte, 1);
  }
  errno = saved;
}

// Delivers the signal to this process at its default action, even while
// the mask holds it back.
void raiseAtDefault(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

void take(int signal, Kind kind) {
  if (signal <= 0 || signal >= kSignals) return;
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  gTaken[signal] = kind;
  if (::sigaction(signal, &gCatching, nullptr) != 0) gTaken[signal] = Kind::None;
}

}  // namespace

bool StartSignalWatch(SignalWatch& watch) {
  int fds[2];
  if (!OpenPipe(fds)) return false;
  // The handler must never block on a full pipe: one byte is enough to wake.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  gCaught = 0;
  gStop = 0;
  gResized = 0;
  gWakeFd = fds[1];
  watch.readFd = fds[0];
  watch.active = true;
  for (Kind& kind : gTaken) kind = Kind::None;
  gCatching = {};
  gCatching.sa_handler = onSignal;
  // Each handler runs with every other one held off, and a wait that a
  // signal cuts short starts again where it can.
  ::sigfillset(&gCatching.sa_mask);
  gCatching.sa_flags = SA_RESTART;
  for (const int signal : endingSignals()) take(signal, Kind::Ending);
  for (const int signal : kStopping) take(signal, Kind::Stopping);
  take(SIGWINCH, Kind::Resize);
  return true;
}

int CaughtSignal() { return gCaught; }

int TakeStopSignal() {
  const int signal = gStop;
  gStop = 0;
  return signal;
}

bool TakeResize() {
  const bool resized = gResized != 0;
  gResized = 0;
  return resized;
}

void ClearWakes(const SignalWatch& watch) {
  if (watch.readFd < 0) return;
  char bytes[64];
  while (::read(watch.readFd, bytes, sizeof bytes) > 0) {
  }
}

void StopSignalWatch(SignalWatch& watch) {
  if (!watch.active) return;
  for (int signal = 1; signal < kSignals; ++signal) {
    if (gTaken[signal] != Kind::None) ::signal(signal, SIG_DFL);
    gTaken[signal] = Kind::None;
  }
  const int wake = gWakeFd;
  gWakeFd = -1;
  ::close(wake);
  ::close(watch.readFd);
  watch.readFd = -1;
  watch.active = false;
}

void EndBySignal(int signal) {
  raiseAtDefault(signal);
  // Delivered before raise returns; should it not be, end all the same.
  ::_exit(128 + signal);
}

StopsHeld::StopsHeld() {
  sigset_t stops;
  ::sigemptyset(&stops);
  for (const int signal : kStopping) ::sigaddset(&stops, signal);
  ::sigprocmask(SIG_BLOCK, &stops, &previous_);
}

StopsHeld::~StopsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void StopBySignal(int signal) {
  // At its default action the signal stops this process before raise
  // returns (and is dropped where nothing could continue it: an orphaned
  // process group); SIGCONT lets raise return.
  const bool ours = signal > 0 && signal < kSignals && gTaken[signal] == Kind::Stopping;
  raiseAtDefault(signal);
  if (ours) ::sigaction(signal, &gCatching, nullptr);
  else ::signal(signal, SIG_DFL);
}

}  // namespace orvo::process
