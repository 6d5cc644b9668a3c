#pragma once

namespace orvo::process {

// A run's lifeline: a pipe whose write end only the running process holds
// (close-on-exec, never handed to a child) and whose read end every child
// gets, named by this variable in the child's environment. However the
// runner's process ends, SIGKILL included, the system closes the write end,
// and a child that watches the read end learns at once that nobody is left
// to read its answer.
inline constexpr const char* kLifelineVariable = "ORVO_LIFELINE";

// For a helper program, first thing in main: when kLifelineVariable names
// an open pipe, takes it (close-on-exec, the variable unset, so that
// nothing the helper starts inherits either) and starts a detached thread
// that waits on it; when the other end is gone, the thread kills the
// helper's process group, the helper and all it started (ssh), if the
// helper leads that group, or else the helper alone. Where no thread can be
// started, the parent's death does the same through a signal the system
// sends then (Linux; elsewhere the helper ends at its own pace, as without a
// lifeline). Without the variable,
// or with one that names no pipe (run by hand), it does nothing.
void WatchLifeline();

}  // namespace orvo::process
