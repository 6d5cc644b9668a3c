// What the caller hears during a run: progress after a delay and at each
// end, and, when a signal would end this process, every child's group ended
// and reaped before it ends as that signal would have ended it.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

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
  // Each call lets one more child end: it adds a line to a file, and the
  // k-th child ends a while after the file holds k lines. So no child ends
  // before the first call, and no two end together, however slow the
  // machine; a call between two ends would be one too many.
  const std::string called = testing::ScratchFile();
  std::vector<Call> calls;
  RunHooks hooks;
  hooks.progressAfter = milliseconds(200);
  const Clock::time_point start = Clock::now();
  hooks.progress = [&](std::size_t ended, std::size_t total) {
    calls.push_back({ended, total, std::chrono::duration<double>(Clock::now() - start).count()});
    std::ofstream(called, std::ios::app) << "called\n";
  };
  const std::string afterCalls = "until [ \"$(wc -l < \"$1\")\" -ge \"$2\" ]; do sleep 0.05; done; sleep 0.3";
  // One that cannot start has ended from the first.
  RunChildren({{"/nonexistent/program"},
               Shell(afterCalls, {called, "1"}),
               Shell(afterCalls, {called, "2"}),
               Shell(afterCalls, {called, "3"})},
              limits(), hooks);
  std::filesystem::remove(called);
  ASSERT_EQ(calls.size(), 4u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].ended, i + 1) << i;
    EXPECT_EQ(calls[i].total, 4u) << i;
  }
  EXPECT_GE(calls[0].at, 0.2);  // not before the delay

  // A run over before the delay says nothing.
  calls.clear();
  hooks.progressAfter = milliseconds(60000);
  RunChildren({Shell("true"), Shell("exit 1")}, limits(), hooks);
  EXPECT_TRUE(calls.empty());
}

TEST_P(RunHooksTest, ASignalEndsEveryGroupThenThisProcessAsItWould) {
  // Every signal whose default action ends a process, the core-dumping
  // SIGQUIT and the SIGPIPE of a reader gone away among them.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU}) {
    SCOPED_TRACE(::strsignal(signal));
    const std::string pids = testing::ScratchFile();
    // Each child leaves a process that ignores SIGTERM and holds its pipes;
    // once both are there, the first sends this process the signal.
    const std::string leave = "trap '' TERM; sleep 100 & echo $$ $! >> \"$1\"; ";
    const std::string await = "until [ \"$(wc -l < \"$1\")\" -ge 2 ]; do sleep 0.01; done; ";
    const std::vector<std::vector<std::string>> children = {
        Shell(leave + await + "kill -s \"$2\" $PPID; sleep 600", {pids, std::to_string(signal)}),
        Shell(leave + "sleep 600", {pids})};
    const Clock::time_point start = Clock::now();
    testing::Forked run = testing::RunForked([&](int fd) {
      const struct rlimit noCore { 0, 0 };
      ::setrlimit(RLIMIT_CORE, &noCore);
      ChildLimits l = limits();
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
    EXPECT_LT(seconds, 120.0);  // ended by the signal, long before the deadline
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
    std::vector<ChildResult> r =
        RunChildren({Shell("kill -s HUP $PPID; sleep 0.2; echo after")}, limits(), hooks).children;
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

// A hook that throws ends the run early, and the run still gives back all
// it took: its signal actions, SIGCHLD's, the adoption of orphans, the
// children and all they started.
TEST_P(RunHooksTest, AThrowingHookLeavesNothingOfTheRunBehind) {
  const std::string pids = testing::ScratchFile();
  testing::Forked run = testing::RunForked([&](int fd) {
    ::signal(SIGCHLD, SIG_IGN);  // as some parents leave it
    RunHooks hooks;
    hooks.progressAfter = milliseconds(0);
    hooks.progress = [&](std::size_t, std::size_t) {
      while (testing::Pids(testing::ReadText(pids)).size() < 4) std::this_thread::sleep_for(milliseconds(5));
      throw std::runtime_error("thrown");
    };
    const std::string leave = "sleep 100 & echo $$ $! >> \"$1\"; sleep 100";
    std::string what;
    try {
      RunChildren({Shell(leave, {pids}), Shell(leave, {pids})}, limits(), hooks);
      what = "returned";
    } catch (const std::runtime_error& e) {
      what = e.what();
    }
    struct sigaction intr {};
    struct sigaction quit {};
    struct sigaction child {};
    ::sigaction(SIGINT, nullptr, &intr);
    ::sigaction(SIGQUIT, nullptr, &quit);
    ::sigaction(SIGCHLD, nullptr, &child);
    int adopting = -1;
    ::prctl(PR_GET_CHILD_SUBREAPER, &adopting, 0, 0, 0);
    int status = 0;
    errno = 0;
    const bool noChildren = ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
    testing::WriteText(fd, what + (intr.sa_handler == SIG_DFL ? " INT default" : "") +
                               (quit.sa_handler == SIG_DFL ? " QUIT default" : "") +
                               (child.sa_handler == SIG_IGN ? " CHLD ignored" : "") +
                               (adopting == 0 ? " not adopting" : "") + (noChildren ? " no children" : ""));
  });
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.text, "thrown INT default QUIT default CHLD ignored not adopting no children");
  const std::vector<pid_t> started = testing::Pids(testing::ReadText(pids));
  EXPECT_EQ(started.size(), 4u);
  const auto left = e2e::ProcessesFrom({started.begin(), started.end()});
  EXPECT_TRUE(left.empty()) << e2e::Describe(left);
  std::filesystem::remove(pids);
}

// SIGWINCH reaches the caller while children run, at once rather than at
// the next end; where it was ignored, it stays so.
TEST_P(RunHooksTest, AResizeIsHeardAtOnce) {
  const std::string heardFile = testing::ScratchFile();
  std::filesystem::remove(heardFile);
  testing::Forked run = testing::RunForked([&](int fd) {
    int heard = 0;
    RunHooks hooks;
    hooks.resized = [&] {
      ++heard;
      std::ofstream{heardFile};
    };
    // The child ends only once the caller has heard it: heard at the next
    // end instead, it would wait until its deadline.
    const std::vector<ChildResult> r =
        RunChildren({Shell("kill -s WINCH $PPID; until [ -e \"$1\" ]; do sleep 0.01; done", {heardFile})}, limits(),
                    hooks)
            .children;
    struct sigaction winch {};
    ::sigaction(SIGWINCH, nullptr, &winch);
    std::string text = std::to_string(heard) + (r[0].end == ChildEnd{Exited{0}} ? " early" : " late");
    ::signal(SIGWINCH, SIG_IGN);
    heard = 0;
    RunChildren({Shell("kill -s WINCH $PPID; sleep 0.2")}, limits(), hooks);
    ::sigaction(SIGWINCH, nullptr, &winch);
    text += " " + std::to_string(heard) + (winch.sa_handler == SIG_IGN ? " ignored" : "");
    testing::WriteText(fd, text);
  });
  std::filesystem::remove(heardFile);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.text, "1 early 0 ignored");
}

INSTANTIATE_TEST_SUITE_P(ExitWatch, RunHooksTest, ::testing::Bool(), testing::ExitWatchName);

}  // namespace
}  // namespace orvo::process
