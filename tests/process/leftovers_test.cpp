// Nothing a child starts outlives the run or reaches this process's
// terminal: each child leads a session without a terminal, and whatever is
// left in its session and group when it is done is ended and reaped, found
// here by walking /proc from the pids the children report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#if defined(__APPLE__)
#include <util.h>  // openpty
#else
#include <pty.h>
#endif

#include "internal/process/run_children.h"
#include "tests/process/child_process.h"
#include "tests/support/process_tree.h"

namespace orvo::process {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Shell;

class LeftoversTest : public testing::ExitWatchModes {};

TEST_P(LeftoversTest, NothingAChildStartedOutlivesTheRun) {
  // Two processes that ignore SIGTERM and hold the pipes: one in the
  // child's group, one in a group of its own within the child's session,
  // which it has taken before the child goes on.
  const std::string leave =
      "trap '' TERM; sleep 300 & a=$!; "
      "perl -e '$SIG{TERM} = \"IGNORE\"; setpgrp(0, 0); exec \"sleep\", \"300\"' & "
      "until [ \"$(cut -d' ' -f5 /proc/$!/stat)\" = $! ]; do sleep 0.05; done; echo $$ $a $!; ";
  // The second case's deadline leaves the child ample time to get that far
  // on a loaded machine; the others keep the tests' roomy one.
  struct Case {
    const char* what;
    std::string rest;
    ChildEnd end;
    milliseconds deadline;
  } cases[] = {
      {"its own end", "exit 0", ChildEnd{Exited{0}}, limits().deadline},
      {"its deadline", "sleep 300", ChildEnd{EndedAtDeadline{}}, milliseconds(15000)},
      {"too much output", "yes", ChildEnd{EndedForTooMuchOutput{}}, limits().deadline},
  };
  for (const Case& c : cases) {
    ChildLimits l = limits();
    l.deadline = c.deadline;
    l.maxOutput = 100000;
    const Clock::time_point start = Clock::now();
    std::vector<ChildResult> r = RunChildren({Shell(leave + c.rest)}, l).children;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(r[0].end, c.end) << c.what;
    // Done when the child was, not at a deadline of minutes or once the
    // processes it left end (300 s).
    EXPECT_LT(seconds, 120.0) << c.what;
    const std::vector<pid_t> pids = testing::Pids(r[0].out.substr(0, r[0].out.find('\n')));
    ASSERT_EQ(pids.size(), 3u) << c.what << ": " << r[0].out.substr(0, 100);
    const auto left = e2e::ProcessesFrom({pids.begin(), pids.end()});
    EXPECT_TRUE(left.empty()) << c.what << ":\n" << e2e::Describe(left);
  }
}

TEST_P(LeftoversTest, AChildHasNoTerminalToAskOn) {
  // This process takes a terminal of its own; its children must not get it.
  testing::Forked run = testing::RunForked([&](int fd) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || ::setsid() < 0 ||
        ::ioctl(slave, TIOCSCTTY, 0) != 0) {
      testing::WriteText(fd, "no terminal to test with\n");
      return;
    }
    const int tty = ::open("/dev/tty", O_RDWR);
    testing::WriteText(fd, tty >= 0 ? "this process has one\n" : "this process has none\n");
    std::vector<ChildResult> r =
        RunChildren({Shell("if (exec 3<>/dev/tty) 2>/dev/null; then echo terminal; else echo none; fi; "
                           "read line; echo \"read ${line:-nothing}\"; echo $$; cut -d' ' -f5-7 /proc/$$/stat")},
                    limits())
            .children;
    testing::WriteText(fd, r[0].out);
  });
  ASSERT_TRUE(WIFEXITED(run.status));
  const std::string prefix = "this process has one\nnone\nread nothing\n";
  ASSERT_EQ(run.text.substr(0, prefix.size()), prefix) << run.text;
  // Its group and session are its own, and it has no terminal (0).
  const std::vector<pid_t> ids = testing::Pids(run.text.substr(prefix.size()));
  ASSERT_EQ(ids.size(), 4u) << run.text;
  EXPECT_EQ(ids[1], ids[0]);
  EXPECT_EQ(ids[2], ids[0]);
  EXPECT_EQ(ids[3], 0);
}

INSTANTIATE_TEST_SUITE_P(ExitWatch, LeftoversTest, ::testing::Bool(), testing::ExitWatchName);

}  // namespace
}  // namespace orvo::process
