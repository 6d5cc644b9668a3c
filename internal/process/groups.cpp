#include "internal/process/groups.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <thread>

#if defined(__linux__)
#include <dirent.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstdlib>
#include <optional>

#include "internal/process/process_stat.h"
#endif

namespace orvo::process {
namespace {

using Clock = std::chrono::steady_clock;

// Sleeps a little longer each time, up to 10 ms.
struct Backoff {
  std::chrono::microseconds pause{100};
  void wait() {
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
  }
};

#if defined(__linux__)

struct Member {
  pid_t pid;
  pid_t leader;  // of its session or group
};

// The processes, leaders left out, whose session or group is led by one of
// `leaders`: a process may move to a group of its own within the session.
// Nothing when the list cannot be read (no descriptor to spare): then
// nothing is proven either way.
std::optional<std::vector<Member>> members(const std::set<pid_t>& leaders) {
  std::vector<Member> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || leaders.count(static_cast<pid_t>(pid))) continue;
    const std::optional<ProcessStat> stat = ReadProcessStat(static_cast<pid_t>(pid));
    if (!stat) continue;
    if (leaders.count(stat->session)) found.push_back({stat->pid, stat->session});
    else if (leaders.count(stat->group)) found.push_back({stat->pid, stat->group});
  }
  ::closedir(proc);
  return found;
}

bool stillTheirs(const Member& member) {
  return ::getsid(member.pid) == member.leader || ::getpgid(member.pid) == member.leader;
}

// Signals `member` if it is still in the session or group of its leader.
// Through a descriptor of the process where the system has one, so that a
// pid freed and given to someone else after the check is not hit.
void signalMember(const Member& member, int signal) {
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
  const long fd = ::syscall(SYS_pidfd_open, member.pid, 0);
  if (fd >= 0) {
    if (stillTheirs(member)) ::syscall(SYS_pidfd_send_signal, static_cast<int>(fd), signal, nullptr, 0);
    ::close(static_cast<int>(fd));
    return;
  }
#endif
  if (stillTheirs(member)) ::kill(member.pid, signal);
}

// EndMembers, or nothing when the list of processes cannot be read.
std::optional<std::set<pid_t>> endMembersOnce(const std::set<pid_t>& leaders) {
  std::set<pid_t> held;
  if (leaders.empty()) return held;
  const std::optional<std::vector<Member>> found = members(leaders);
  if (!found) return std::nullopt;
  for (const Member& member : *found) {
    held.insert(member.leader);
    signalMember(member, SIGKILL);
    // Reaped here if it came to this process (its parent ended first);
    // only while it is still one of theirs, so as never to take the status
    // of a child of someone else's making.
    int status = 0;
    if (stillTheirs(member)) ::waitpid(member.pid, &status, WNOHANG);
  }
  return held;
}

#endif

}  // namespace

int AdoptOrphans() {
#if defined(__linux__) && defined(PR_SET_CHILD_SUBREAPER)
  int previous = 0;
  if (::prctl(PR_GET_CHILD_SUBREAPER, &previous, 0, 0, 0) != 0) return -1;
  if (previous == 0) ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  return previous;
#else
  return -1;
#endif
}

void RestoreAdoption(int previous) {
#if defined(__linux__) && defined(PR_SET_CHILD_SUBREAPER)
  if (previous == 0) ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
#else
  (void)previous;
#endif
}

void KillGroup(pid_t leader) {
  if (leader <= 0) return;  // -1 or 0 would name every process, or this group
  ::kill(-leader, SIGKILL);
  // The leader may have moved to a group of its own making.
  ::kill(leader, SIGKILL);
}

void SignalSessions(const std::vector<pid_t>& leaders, int signal) {
  for (const pid_t leader : leaders) {
    if (leader <= 0) continue;
    ::kill(-leader, signal);
    ::kill(leader, signal);
  }
#if defined(__linux__)
  if (leaders.empty()) return;
  const std::optional<std::vector<Member>> found = members(std::set<pid_t>(leaders.begin(), leaders.end()));
  if (!found) return;
  for (const Member& member : *found)
    if (::getpgid(member.pid) != member.leader) signalMember(member, signal);
#endif
}

std::set<pid_t> EndMembers(const std::set<pid_t>& leaders) {
#if defined(__linux__)
  std::optional<std::set<pid_t>> held = endMembersOnce(leaders);
  if (held) return std::move(*held);
  return leaders;
#else
  return leaders;
#endif
}

bool ReapLeader(pid_t leader, std::chrono::milliseconds patience) {
  const Clock::time_point giveUp = Clock::now() + patience;
  Backoff backoff;
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(leader, &status, WNOHANG);
    if (got == leader || (got < 0 && errno != EINTR)) return true;
    if (got == 0 && Clock::now() >= giveUp) return false;
    if (got == 0) backoff.wait();
  }
}

void EndAndReap(const std::vector<pid_t>& given, std::chrono::milliseconds patience) {
  const Clock::time_point giveUp = Clock::now() + patience;
  std::vector<pid_t> leaders;  // waitpid would take -1 for any child at all
  std::copy_if(given.begin(), given.end(), std::back_inserter(leaders), [](pid_t pid) { return pid > 0; });
  for (const pid_t leader : leaders) KillGroup(leader);
#if defined(__linux__)
  const std::set<pid_t> led(leaders.begin(), leaders.end());
  Backoff backoff;
  // Until the groups are empty, or there is no telling.
  for (std::optional<std::set<pid_t>> held = endMembersOnce(led); held && !held->empty() && Clock::now() < giveUp;
       held = endMembersOnce(led))
    backoff.wait();
  // Each leader gets a moment even once the patience is spent: it was
  // killed, and ends as soon as the system lets it.
  for (const pid_t leader : leaders) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now());
    ReapLeader(leader, std::max(left, std::chrono::milliseconds(100)));
  }
#else
  // No list of processes to go by: reap the leaders, then whatever of
  // their groups came back here, until the groups are empty.
  for (const pid_t leader : leaders) ReapLeader(leader, patience);
  std::vector<pid_t> groups = leaders;
  Backoff backoff;
  while (!groups.empty() && Clock::now() < giveUp) {
    std::erase_if(groups, [](pid_t group) {
      int status = 0;
      while (::waitpid(-group, &status, WNOHANG) > 0) {
      }
      return ::kill(-group, 0) != 0 && errno == ESRCH;
    });
    if (!groups.empty()) backoff.wait();
  }
#endif
}

}  // namespace orvo::process
