#include "internal/process/groups.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace orvo::process {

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

bool ReapGroup(pid_t group) {
  int status = 0;
  for (;;) {
    const pid_t got = ::waitpid(-group, &status, WNOHANG);
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  // A zombie still counts as a member: one that is not ours ends with its
  // parent, which is in the group too.
  return ::kill(-group, 0) == 0 || errno == EPERM;
}

void ReapGroups(std::vector<pid_t>& groups, std::chrono::milliseconds patience) {
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  std::chrono::microseconds pause{100};
  for (;;) {
    std::erase_if(groups, [](pid_t group) { return !ReapGroup(group); });
    if (groups.empty() || std::chrono::steady_clock::now() >= giveUp) return;
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
  }
}

}  // namespace orvo::process
