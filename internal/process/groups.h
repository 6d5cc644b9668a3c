#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace orvo::process {

// Each child leads a session and so a process group of its own, with the
// child's pid as its id; what it starts (ssh, say) lives in that group too.

// Makes this process the one that adopts orphans of its descendants, where
// the system allows it, so that what a child leaves behind is reaped here
// rather than by the system's first process. Returns the setting to restore.
int AdoptOrphans();
void RestoreAdoption(int previous);

// Kills the group of `leader` and the leader itself. Safe only while the
// leader is not reaped: until then its pid, and so the group id, cannot
// name anyone else.
void KillGroup(pid_t leader);

// Reaps what has ended of the group `group` among this process's children,
// without waiting. True while the group still has a member.
bool ReapGroup(pid_t group);

// Waits until every group in `groups` is empty, reaping their members that
// came to this process, or until `patience` has passed (a process stuck in
// the kernel ends when it can). Empty groups are taken out.
void ReapGroups(std::vector<pid_t>& groups, std::chrono::milliseconds patience);

}  // namespace orvo::process
