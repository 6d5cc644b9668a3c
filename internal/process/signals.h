#pragma once

namespace orvo::process {

// While children run, SIGINT, SIGTERM and SIGHUP are caught rather than
// ending this process at once, so that the children can be ended first.
// Only signals at their default action are caught: one the user had
// ignored (nohup) stays ignored.
struct SignalWatch {
  int readFd = -1;  // readable once one of them arrived
  bool active = false;
};

// Starts catching; false if it could not (then nothing is caught).
bool StartSignalWatch(SignalWatch& watch);

// The first signal caught since the start, or 0.
int CaughtSignal();

// Puts back the default actions and closes the descriptors. A signal caught
// before this is still reported by CaughtSignal.
void StopSignalWatch(SignalWatch& watch);

// Ends this process as `signal` at its default action would: the action
// restored, the signal unblocked and raised. Does not return.
[[noreturn]] void EndBySignal(int signal);

}  // namespace orvo::process
