// The lifeline: what a child gets of it from the runner, and what a helper
// that watches it does when the process that ran it is gone (its whole
// process group ended) or was never there (nothing at all).
#include "internal/process/lifeline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "internal/process/process_stat.h"
#include "internal/process/run_children.h"
#include "tests/process/child_process.h"

namespace orvo::process {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Shell;

bool running(pid_t pid) {
  const std::optional<ProcessStat> stat = ReadProcessStat(pid);
  return stat && stat->state != 'Z';
}

// Waits up to `limit` for `pid` to be gone or a zombie.
bool goneWithin(pid_t pid, milliseconds limit) {
  const Clock::time_point giveUp = Clock::now() + limit;
  while (running(pid) && Clock::now() < giveUp) std::this_thread::sleep_for(milliseconds(10));
  return !running(pid);
}

std::string readLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// A helper of the test's making: it leads a group, takes the lifeline,
// starts a process in its group and reports on what it found.
TEST(Lifeline, ItsEndKillsTheHelpersWholeGroup) {
  int lifeline[2];
  int report[2];
  ASSERT_EQ(::pipe(lifeline), 0);
  ASSERT_EQ(::pipe(report), 0);
  const pid_t helper = ::fork();
  if (helper == 0) {
    ::setsid();
    ::close(lifeline[1]);
    ::close(report[0]);
    ::setenv(kLifelineVariable, std::to_string(lifeline[0]).c_str(), 1);
    WatchLifeline();
    const pid_t below = ::fork();
    if (below == 0) {
      ::execl("/bin/sleep", "sleep", "100", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const bool cloexec = (::fcntl(lifeline[0], F_GETFD) & FD_CLOEXEC) != 0;
    testing::WriteText(report[1], std::to_string(below) + " " + (std::getenv(kLifelineVariable) ? "set" : "unset") +
                                      " " + (cloexec ? "cloexec" : "inherited") + "\n");
    for (;;) ::pause();
  }
  ::close(lifeline[0]);
  ::close(report[1]);
  const std::string said = readLine(report[0]);
  ::close(report[0]);
  const pid_t below = static_cast<pid_t>(std::atol(said.c_str()));
  EXPECT_NE(said.find(" unset cloexec"), std::string::npos) << said;
  ASSERT_GT(below, 0) << said;

  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_TRUE(running(helper));  // nothing happens while the lifeline holds
  EXPECT_TRUE(running(below));
  ::close(lifeline[1]);  // as the system does when the runner dies
  EXPECT_TRUE(goneWithin(below, milliseconds(30000)));
  int status = 0;
  ASSERT_EQ(::waitpid(helper, &status, 0), helper);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

// How a child of this process ended, waited for up to `limit`: "killed 9",
// "exited 0", or "running" (then it is killed and reaped).
std::string endOf(pid_t pid, milliseconds limit) {
  const Clock::time_point giveUp = Clock::now() + limit;
  int status = 0;
  pid_t got = 0;
  while ((got = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < giveUp)
    std::this_thread::sleep_for(milliseconds(10));
  if (got == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return "running";
  }
  if (got != pid) return "not a child";
  return WIFSIGNALED(status) ? "killed " + std::to_string(WTERMSIG(status))
                             : "exited " + std::to_string(WEXITSTATUS(status));
}

// Where no thread can be had, the helper still ends with its whole group
// when the process that ran it dies: after it took the lifeline, or before
// (its end of the lifeline already closed). A limit on processes of a user
// id of this test's own takes every thread from the helper: it and the
// process it started fill the limit. The case runs in a process that
// adopts the orphans and reaps them, as the system's first process would.
TEST(Lifeline, WithoutAThreadTheParentsDeathStillEndsTheGroup) {
  const bool root = ::geteuid() == 0;
  if (!root && std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true")
    FAIL() << "needs root to run as another user";
  if (!root) GTEST_SKIP() << "needs root to run as another user";
  // Apart from the ids other tests make from their process ids.
  const uid_t uid = static_cast<uid_t>(3'000'000'000u + static_cast<unsigned>(::getpid()));
  for (const bool diesFirst : {false, true}) {
    SCOPED_TRACE(diesFirst ? "the parent died before the lifeline was taken" : "the parent died after");
    testing::Forked run = testing::RunForked([&](int fd) {
      if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) return testing::WriteText(fd, "cannot adopt");
      int report[2];
      if (::pipe(report) != 0) return;
      // Stands for the runner: holds the lifeline's write end, and dies.
      const pid_t parent = ::fork();
      if (parent == 0) {
        ::close(report[0]);
        int lifeline[2];
        int ready[2];
        if (::pipe(lifeline) != 0 || ::pipe(ready) != 0) ::_exit(1);
        const pid_t self = ::getpid();
        if (::fork() == 0) {
          ::close(lifeline[1]);
          ::close(ready[0]);
          ::setsid();
          const struct rlimit two = {2, 2};
          if (::setgid(static_cast<gid_t>(uid)) != 0 || ::setuid(uid) != 0 || ::setrlimit(RLIMIT_NPROC, &two) != 0)
            ::_exit(1);
          const pid_t below = ::fork();
          if (below == 0) {
            ::execl("/bin/sleep", "sleep", "100", static_cast<char*>(nullptr));
            ::_exit(127);
          }
          if (below < 0) ::_exit(1);
          bool threadStarts = true;
          try {
            std::thread([] {}).join();
          } catch (const std::system_error&) {
            threadStarts = false;
          }
          testing::WriteText(report[1], std::to_string(::getpid()) + " " + std::to_string(below) +
                                            (threadStarts ? " thread" : " no thread") + "\n");
          ::close(report[1]);
          if (diesFirst) {
            for (int i = 0; i < 3000 && ::getppid() == self; ++i) std::this_thread::sleep_for(milliseconds(10));
          }
          ::setenv(kLifelineVariable, std::to_string(lifeline[0]).c_str(), 1);
          WatchLifeline();
          testing::WriteText(ready[1], "x");
          for (;;) ::pause();
        }
        ::close(lifeline[0]);
        ::close(ready[1]);
        ::close(report[1]);
        if (!diesFirst) {
          char byte;
          (void)!::read(ready[0], &byte, 1);
        }
        ::_exit(0);
      }
      ::close(report[1]);
      const std::string said = readLine(report[0]);
      ::close(report[0]);
      const std::string parentEnd = endOf(parent, milliseconds(30000));
      const std::vector<pid_t> pids = testing::Pids(said);
      if (pids.size() != 2 || pids[0] <= 0 || pids[1] <= 0)
        return testing::WriteText(fd, "no helper: \"" + said + "\", parent " + parentEnd);
      // Adopted once the parent is gone.
      const std::string helperEnd = endOf(pids[0], milliseconds(30000));
      const std::string belowEnd = endOf(pids[1], milliseconds(30000));
      testing::WriteText(
          fd, said.substr(said.find(' ', said.find(' ') + 1) + 1) + "; helper " + helperEnd + "; below " + belowEnd);
    });
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.text, "no thread; helper killed 9; below killed 9");
  }
}

// Run by hand, with the variable unset or naming nothing that is a pipe:
// no watcher, and the helper lives on.
TEST(Lifeline, WithoutAPipeNothingHappens) {
  testing::Forked run = testing::RunForked([](int fd) {
    const int file = ::open("/dev/null", O_RDONLY);
    const std::string values[] = {"", "x", "3x", "-1", "99999", std::to_string(file), std::to_string(fd)};
    ::unsetenv(kLifelineVariable);
    WatchLifeline();
    for (const std::string& value : values) {
      ::setenv(kLifelineVariable, value.c_str(), 1);
      WatchLifeline();
    }
    std::this_thread::sleep_for(milliseconds(300));
    testing::WriteText(fd, std::string("alive ") + (std::getenv(kLifelineVariable) ? "set" : "unset") + "\n");
  });
  ASSERT_FALSE(run.timedOut);
  // The last value names the report pipe itself, whose reader is the
  // test: it is a pipe, but it stays open, so nothing happens either.
  EXPECT_EQ(run.text, "alive unset\n");
  EXPECT_TRUE(WIFEXITED(run.status));
}

// Each child finds the read end where the variable says, and holds the
// lifeline once: the write end stays with the runner. The runner's own
// environment does not get the variable.
TEST(Lifeline, EachChildGetsTheReadEndAlone) {
  const std::string script =
      "[ -p /dev/fd/\"$ORVO_LIFELINE\" ] && echo pipe; "
      "mine=$(readlink /proc/$$/fd/\"$ORVO_LIFELINE\"); n=0; "
      "for f in /proc/$$/fd/*; do [ \"$(readlink \"$f\")\" = \"$mine\" ] && n=$((n+1)); done; echo \"$n\"";
  ::setenv(kLifelineVariable, "77", 1);  // one inherited from elsewhere is not passed on
  std::vector<ChildResult> r = RunChildren({Shell(script), Shell(script)}).children;
  ::unsetenv(kLifelineVariable);
  for (const ChildResult& child : r) {
    EXPECT_EQ(child.end, ChildEnd{Exited{0}}) << child.err;
    EXPECT_EQ(child.out, "pipe\n1\n") << child.err;
  }
  EXPECT_EQ(std::getenv(kLifelineVariable), nullptr);
}

}  // namespace
}  // namespace orvo::process
