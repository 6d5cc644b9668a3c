#include "internal/process/groups.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#if defined(__linux__)
#include <dirent.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#endif

namespace orvo::process {
namespace {

using Clock = std::chrono::steady_clock;

void reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

#if defined(__linux__)

struct Member {
  pid_t pid;
  pid_t leader;  // of its session or group
};

// The processes, leaders left out, whose session or group is led by one of
// `leaders`: a process may move to a group of its own within the session.
std::vector<Member> members(const std::set<pid_t>& leaders) {
  std::vector<Member> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || leaders.count(static_cast<pid_t>(pid))) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* file = std::fopen(path, "re");
    if (file == nullptr) continue;
    char stat[1024];
    const std::size_t n = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    stat[n] = '\0';
    // After the command name, which may hold anything, ")" too: the state,
    // the parent, the group and the session.
    const char* close = nullptr;
    for (const char* c = stat; *c != '\0'; ++c)
      if (*c == ')') close = c;
    char state = 0;
    long parent = 0;
    long group = 0;
    long session = 0;
    if (close == nullptr || std::sscanf(close + 1, " %c %ld %ld %ld", &state, &parent, &group, &session) != 4) continue;
    if (leaders.count(static_cast<pid_t>(session)))
      found.push_back({static_cast<pid_t>(pid), static_cast<pid_t>(session)});
    else if (leaders.count(static_cast<pid_t>(group)))
      found.push_back({static_cast<pid_t>(pid), static_cast<pid_t>(group)});
  }
  ::closedir(proc);
  return found;
}

bool stillTheirs(const Member& member) {
  return ::getsid(member.pid) == member.leader || ::getpgid(member.pid) == member.leader;
}

// Kills `member` if it is still in the session or group of its leader.
// Through a descriptor of the process where the system has one, so that a
// pid freed and given to someone else after the check is not hit.
void killMember(const Member& member) {
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
  const long fd = ::syscall(SYS_pidfd_open, member.pid, 0);
  if (fd >= 0) {
    if (stillTheirs(member)) ::syscall(SYS_pidfd_send_signal, static_cast<int>(fd), SIGKILL, nullptr, 0);
    ::close(static_cast<int>(fd));
    return;
  }
#endif
  if (stillTheirs(member)) ::kill(member.pid, SIGKILL);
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
  ::kill(-leader, SIGKILL);
  // The leader may have moved to a group of its own making.
  ::kill(leader, SIGKILL);
}

void EndAndReap(const std::vector<pid_t>& leaders, std::chrono::milliseconds patience) {
  const Clock::time_point giveUp = Clock::now() + patience;
  std::chrono::microseconds pause{100};
  auto wait = [&] {
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
  };
  for (const pid_t leader : leaders) KillGroup(leader);
#if defined(__linux__)
  const std::set<pid_t> led(leaders.begin(), leaders.end());
  for (std::vector<Member> left = members(led); !left.empty() && Clock::now() < giveUp; left = members(led)) {
    for (const Member& member : left) {
      killMember(member);
      // Reaped here if it came to this process (its parent ended first);
      // only while it is still one of theirs, so as never to take the
      // status of a child of someone else's making.
      int status = 0;
      if (stillTheirs(member)) ::waitpid(member.pid, &status, WNOHANG);
    }
    wait();
  }
  for (const pid_t leader : leaders) reap(leader);
#else
  // No list of processes to go by: reap the leaders, then whatever of
  // their groups came back here, until the groups are empty.
  for (const pid_t leader : leaders) reap(leader);
  std::vector<pid_t> groups = leaders;
  while (!groups.empty() && Clock::now() < giveUp) {
    std::erase_if(groups, [](pid_t group) {
      int status = 0;
      while (::waitpid(-group, &status, WNOHANG) > 0) {
      }
      return ::kill(-group, 0) != 0 && errno == ESRCH;
    });
    if (!groups.empty()) wait();
  }
#endif
}

}  // namespace orvo::process
