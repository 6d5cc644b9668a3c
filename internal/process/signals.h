#pragma once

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

// Stops this process as the stopping `signal` at its default action would,
// and returns once it is continued; the watch's handler is back by then.
void StopBySignal(int signal);

}  // namespace orvo::process
