#pragma once

#include <sys/types.h>

#include <chrono>
#include <set>
#include <vector>

namespace orvo::process {

// Each child leads a session and so a process group of its own, with the
// child's pid as the id of both; what it starts (ssh, say) lives there too.
// The child is reaped only once nothing else is left of them: until then
// its pid cannot be given to another process, so the ids name nobody else's
// group or session.

// Makes this process the one that adopts orphans of its descendants, where
// the system allows it, so that what a child leaves behind is reaped here
// rather than by the system's first process. Returns the setting to restore.
int AdoptOrphans();
void RestoreAdoption(int previous);

// Kills the group of `leader` and the leader itself; the leader must not be
// reaped yet.
void KillGroup(pid_t leader);

// Sends `signal` to the group of each of `leaders` and to whatever of their
// sessions moved to groups of its own (SIGSTOP and SIGCONT, to stop and
// resume what the children run). None of them may be reaped yet.
void SignalSessions(const std::vector<pid_t>& leaders, int signal);

// Kills, once, what is left besides the leaders in the sessions and groups
// of `leaders` (none reaped yet), reaping those that came to this process,
// and returns the leaders whose session or group still held someone: only
// the others are proven empty. Where the system has no list of processes
// nothing can be proven, and all of them are returned.
std::set<pid_t> EndMembers(const std::set<pid_t>& leaders);

// Reaps the ended `leader`, waiting at most `patience` for it (a process
// stuck in the kernel ends when it can); false if it was not reaped.
bool ReapLeader(pid_t leader, std::chrono::milliseconds patience);

// Ends what is left in the sessions and groups of `leaders` (none of them
// reaped yet), reaps what of it is this process's, and then reaps the
// leaders. Gives up on stragglers after `patience`.
void EndAndReap(const std::vector<pid_t>& leaders, std::chrono::milliseconds patience);

}  // namespace orvo::process
