// The lifeline: what a child gets of it from the runner, and what a helper
// that watches it does when the process that ran it is gone (its whole
// process group ended) or was never there (nothing at all).
#include "internal/process/lifeline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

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
  EXPECT_TRUE(goneWithin(below, milliseconds(2000)));
  int status = 0;
  ASSERT_EQ(::waitpid(helper, &status, 0), helper);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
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
