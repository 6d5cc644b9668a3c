#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace orvo::process {

// Each child leads a session and so a process group of its own, with the
// child's pid as the id of both; what it starts (ssh, say) lives there too.
// The child is reaped only once nothing is left of them: until then its pid
// cannot be given to another process, so the ids name nobody else's group
// or session.

// Makes this process the one that adopts orphans of its descendants, where
// the system allows it, so that what a child leaves behind is reaped here
// rather than by the system's first process. Returns the setting to restore.
int AdoptOrphans();
void RestoreAdoption(int previous);

// Kills the group of `leader` and the leader itself; the leader must not be
// reaped yet.
void KillGroup(pid_t leader);

// Ends what is left in the sessions and groups of `leaders` (none of them
// reaped yet), reaps what of it is this process's, and then reaps the
// leaders. Gives up on stragglers after `patience` (a process stuck in the
// kernel ends when it can).
void EndAndReap(const std::vector<pid_t>& leaders, std::chrono::milliseconds patience);

}  // namespace orvo::process
