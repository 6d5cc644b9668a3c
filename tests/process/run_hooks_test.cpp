// What the caller hears during a run: progress after a delay and at each
// end, and, when a signal would end this process, every child's group ended
// and reaped before it ends as that signal would have ended it.
#include <gtest/gtest.h>

#include <csignal>

#include "internal/process/run_children.h"
#include "tests/process/child_process.h"
#include "tests/support/process_tree.h"

namespace orvo::process {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Shell;

class RunHooksTest : public testing::ExitWatchModes {};

struct Call {
  std::size_t ended;
  std::size_t total;
  double at;  // seconds since the start
};

TEST_P(RunHooksTest, ProgressAfterItsDelayThenAtEachEnd) {
  std::vector<Call> calls;
  RunHooks hooks;
  hooks.progressAfter = milliseconds(200);
  const Clock::time_point start = Clock::now();
  hooks.progress = [&](std::size_t ended, std::size_t total) {
    calls.push_back({ended, total, std::chrono::duration<double>(Clock::now() - start).count()});
  };
  // One that cannot start has ended from the first.
  RunChildren({{"/nonexistent/program"}, Shell("sleep 0.6"), Shell("sleep 1.2"), Shell("sleep 1.8")}, limits(), hooks);
  ASSERT_EQ(calls.size(), 4u);
  const std::size_t ended[] = {1, 2, 3, 4};
  const double notBefore[] = {0.2, 0.6, 1.2, 1.8};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].ended, ended[i]) << i;
    EXPECT_EQ(calls[i].total, 4u) << i;
    EXPECT_GE(calls[i].at, notBefore[i]) << i;
  }
  EXPECT_LT(calls[0].at, 0.6);  // before the first sleeper ended

  // A run over before the delay says nothing.
  calls.clear();
  hooks.progressAfter = milliseconds(5000);
  RunChildren({Shell("true"), Shell("exit 1")}, limits(), hooks);
  EXPECT_TRUE(calls.empty());
}

TEST_P(RunHooksTest, ASignalEndsEveryGroupThenThisProcessAsItWould) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    const std::string pids = testing::ScratchFile();
    // Each child leaves a process that ignores SIGTERM and holds its pipes;
    // once both are there, the first sends this process the signal.
    const std::string leave = "trap '' TERM; sleep 100 & echo $$ $! >> \"$1\"; ";
    const std::string await = "until [ \"$(wc -l < \"$1\")\" -ge 2 ]; do sleep 0.01; done; ";
    const std::vector<std::vector<std::string>> children = {
        Shell(leave + await + "kill -s \"$2\" $PPID; sleep 100", {pids, std::to_string(signal)}),
        Shell(leave + "sleep 100", {pids})};
    const Clock::time_point start = Clock::now();
    testing::Forked run = testing::RunForked([&](int fd) {
      ChildLimits l = limits();
      l.deadline = milliseconds(60000);
      RunHooks hooks;
      hooks.beforeSignalEnd = [&] {
        const std::vector<pid_t> started = testing::Pids(testing::ReadText(pids));
        const auto left = e2e::ProcessesFrom({started.begin(), started.end()});
        testing::WriteText(fd, "hook; left: " + e2e::Describe(left) + "\n");
      };
      RunChildren(children, l, hooks);
      testing::WriteText(fd, "returned\n");
    });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_FALSE(run.timedOut);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.text;
    EXPECT_EQ(WTERMSIG(run.status), signal);
    EXPECT_EQ(run.text, "hook; left: \n");
    EXPECT_LT(seconds, 10.0);
    const std::vector<pid_t> started = testing::Pids(testing::ReadText(pids));
    EXPECT_EQ(started.size(), 4u);
    const auto left = e2e::ProcessesFrom({started.begin(), started.end()});
    EXPECT_TRUE(left.empty()) << e2e::Describe(left);
    std::filesystem::remove(pids);
  }
}

TEST_P(RunHooksTest, OutsideARunAndForIgnoredSignalsNothingChanges) {
  testing::Forked run = testing::RunForked([&](int fd) {
    ::signal(SIGHUP, SIG_IGN);  // as under nohup
    bool heard = false;
    RunHooks hooks;
    hooks.beforeSignalEnd = [&] { heard = true; };
    std::vector<ChildResult> r = RunChildren({Shell("kill -s HUP $PPID; sleep 0.2; echo after")}, limits(), hooks).children;
    struct sigaction hup {};
    struct sigaction intr {};
    struct sigaction term {};
    ::sigaction(SIGHUP, nullptr, &hup);
    ::sigaction(SIGINT, nullptr, &intr);
    ::sigaction(SIGTERM, nullptr, &term);
    testing::WriteText(fd, r[0].out + (heard ? "heard " : "") + (hup.sa_handler == SIG_IGN ? "HUP ignored " : "") +
                               (intr.sa_handler == SIG_DFL ? "INT default " : "") +
                               (term.sa_handler == SIG_DFL ? "TERM default" : ""));
  });
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(run.text, "after\nHUP ignored INT default TERM default");
}

INSTANTIATE_TEST_SUITE_P(ExitWatch, RunHooksTest, ::testing::Bool(), testing::ExitWatchName);

}  // namespace
}  // namespace orvo::process
