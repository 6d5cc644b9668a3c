#pragma once

#include <csignal>

namespace orvo::process {

// While children run, the signals that would end this process at their
// default action (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, ...)
// are caught rather than ending it at once, so that the children can be
// ended first; so are those that would stop it (SIGTSTP, SIGTTIN, SIGTTOU),
// so that the children can be stopped with it, and SIGWINCH. Only signals
// at their default action are caught: one the user had ignored (nohup)
// stays ignored. Faults (SIGSEGV, SIGABRT, ...) are left alone: they cannot
// wait for the end of a step.
struct SignalWatch {
  int readFd = -1;  // readable once one of them arrived
  bool active = false;
};

// Starts catching; false if it could not (then nothing is caught).
bool StartSignalWatch(SignalWatch& watch);

// The first ending signal caught since the start, or 0.
int CaughtSignal();

// A stopping signal caught since the last call, or 0.
int TakeStopSignal();

// Whether SIGWINCH came since the last call.
bool TakeResize();

// Empties the descriptor that woke the wait, so that it wakes again only
// for a signal still to come.
void ClearWakes(const SignalWatch& watch);

// Puts back the default actions and closes the descriptors. A signal caught
// before this is still reported by CaughtSignal.
void StopSignalWatch(SignalWatch& watch);

// Ends this process as `signal` at its default action would: the action
// restored, the signal unblocked and raised. Does not return.
[[noreturn]] void EndBySignal(int signal);

// While one lives, the stopping signals wait (blocked) and come once it is
// gone. A caller's hook runs under one: a write to the terminal from a job
// in the background would otherwise raise SIGTTOU, which the watch catches
// and the system restarts the write for, again and again; blocked, the
// write goes through, as for a program that ignores SIGTTOU.
class StopsHeld {
 public:
  StopsHeld();
  ~StopsHeld();
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Stops this process as the stopping `signal` at its default action would,
// and returns once it is continued; the watch's handler is back by then.
void StopBySignal(int signal);

}  // namespace orvo::process
