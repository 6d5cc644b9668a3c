// The child runner with real processes (small shell scripts): it reads every
// child's output and errors together, never blocks on one, ends children at
// their deadline, reaps them all, and copes with running out of descriptors.
// Every case runs twice: with the system's exit descriptors and without them,
// as on a system that has none.
#include "internal/process/run_children.h"
#include "tests/process/child_process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace orvo::process {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Shell;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// No child of this process is left, ended or not: all were reaped.
void expectNoChildrenLeft() {
  int status = 0;
  errno = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

class ChildrenTest : public testing::ExitWatchModes {};

TEST_P(ChildrenTest, ExitStatusAndBothStreams) {
  std::vector<ChildResult> r =
      RunChildren({Shell("echo out; echo err >&2; exit 3"), Shell("printf 'no line feed'"), Shell("kill -SEGV $$")},
                  limits())
          .children;
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].end, ChildEnd{Exited{3}});
  EXPECT_EQ(r[0].out, "out\n");
  EXPECT_EQ(r[0].err, "err\n");
  EXPECT_EQ(r[0].errTail, "");  // all of it fitted
  EXPECT_EQ(r[0].errDropped, 0u);
  EXPECT_EQ(r[1].end, ChildEnd{Exited{0}});
  EXPECT_EQ(r[1].out, "no line feed");
  EXPECT_EQ(r[2].end, ChildEnd{KilledBySignal{SIGSEGV}});
  expectNoChildrenLeft();
}

TEST_P(ChildrenTest, FloodingBothStreamsAtOnceDoesNotDeadlock) {
  // Far more than a pipe holds, on both streams at once, from several
  // children: a reader that waits on one stream would hang here.
  ChildLimits l = limits();
  l.maxErrorOutput = 8 << 20;
  const std::string flood = "head -c 3000000 /dev/zero | tr '\\0' o & head -c 3000000 /dev/zero | tr '\\0' e >&2; wait";
  std::vector<ChildResult> r = RunChildren({Shell(flood), Shell(flood), Shell(flood)}, l).children;
  for (const ChildResult& c : r) {
    EXPECT_EQ(c.end, ChildEnd{Exited{0}});
    EXPECT_EQ(c.out, std::string(3000000, 'o'));
    EXPECT_EQ(c.err, std::string(3000000, 'e'));
  }
  expectNoChildrenLeft();
}

TEST_P(ChildrenTest, AFloodOfErrorsKeepsItsFirstAndLastWords) {
  ChildLimits l = limits();
  l.maxErrorOutput = 20;
  std::vector<ChildResult> r =
      RunChildren(
          {Shell("printf 'first one\\n' >&2; head -c 1000000 /dev/zero | tr '\\0' e >&2; printf '\\nlast one\\n' >&2; "
                 "echo done")},
          l)
          .children;
  EXPECT_EQ(r[0].end, ChildEnd{Exited{0}});
  EXPECT_EQ(r[0].out, "done\n");
  EXPECT_EQ(r[0].err, "first one\n");
  EXPECT_EQ(r[0].errTail, "\nlast one\n");
  EXPECT_EQ(r[0].errDropped, 1000000u);
}

TEST_P(ChildrenTest, TooMuchOutputEndsTheChild) {
  ChildLimits l = limits();
  l.maxOutput = 100000;
  std::vector<ChildResult> r = RunChildren({Shell("yes")}, l).children;
  EXPECT_EQ(r[0].end, ChildEnd{EndedForTooMuchOutput{}});
  expectNoChildrenLeft();
}

TEST_P(ChildrenTest, ChildrenThatNeverEndAreKilledAtTheDeadline) {
  // Long enough that the quick child and the first one's line come well
  // before it, however loaded the machine.
  ChildLimits l = limits();
  l.deadline = milliseconds(5000);
  const Clock::time_point start = Clock::now();
  std::vector<ChildResult> r = RunChildren({Shell("echo partial; sleep 300"),
                                            Shell("exec >&- 2>&-; sleep 300"),  // closes its pipes and lives on
                                            Shell("trap '' TERM INT HUP; sleep 300"), Shell("echo quick")},
                                           l)
                                   .children;
  const double elapsed = secondsSince(start);
  EXPECT_GE(elapsed, 5.0);
  EXPECT_LT(elapsed, 120.0);  // at the deadline, not when the sleepers would end
  EXPECT_EQ(r[0].end, ChildEnd{EndedAtDeadline{}});
  EXPECT_EQ(r[0].out, "partial\n");  // what came before the deadline is kept
  EXPECT_EQ(r[1].end, ChildEnd{EndedAtDeadline{}});
  EXPECT_EQ(r[2].end, ChildEnd{EndedAtDeadline{}});
  EXPECT_EQ(r[3].end, ChildEnd{Exited{0}});
  EXPECT_EQ(r[3].out, "quick\n");
  expectNoChildrenLeft();
}

TEST_P(ChildrenTest, AChildThatEndsWhileItsOwnChildHoldsThePipesIsDoneAtOnce) {
  // The grandchild keeps both pipes open; waiting for their end would wait
  // for it, or for the deadline.
  ChildLimits l = limits();
  const Clock::time_point start = Clock::now();
  std::vector<ChildResult> r = RunChildren({Shell("sleep 600 & echo $!; echo said >&2")}, l).children;
  const double elapsed = secondsSince(start);
  ASSERT_EQ(r[0].end, ChildEnd{Exited{0}});
  EXPECT_EQ(r[0].err, "said\n");
  EXPECT_LT(elapsed, 120.0);  // long before the deadline
  const pid_t grandchild = static_cast<pid_t>(std::atol(r[0].out.c_str()));
  ASSERT_GT(grandchild, 1);
  EXPECT_NE(::kill(grandchild, 0), 0);  // ended with its parent's group
}

TEST_P(ChildrenTest, AChildThatEndsWhileAProcessOutsideItsGroupKeepsWritingIsDoneAtOnce) {
  // The writer has a session of its own, so it is not ended with the child:
  // reading until its pipe is empty would never end.
  ChildLimits l = limits();
  const Clock::time_point start = Clock::now();
  std::vector<ChildResult> r = RunChildren({Shell("setsid yes & echo $! >&2; sleep 0.1")}, l).children;
  const double elapsed = secondsSince(start);
  const pid_t writer = static_cast<pid_t>(std::atol(r[0].err.c_str()));
  if (writer > 1) {
    // Its parent ended during the run, so it came to this process.
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
  }
  EXPECT_EQ(r[0].end, ChildEnd{Exited{0}});
  EXPECT_GT(writer, 1);
  EXPECT_LT(elapsed, 120.0);  // long before the deadline
  EXPECT_EQ(r[0].out.substr(0, 4), "y\ny\n");
}

TEST_P(ChildrenTest, AFailingWaitIsReportedAsSuchAndEndsTheRun) {
  // The child lowers this process's limit on descriptors below the number
  // it polls, so that poll fails (EINVAL), then wakes it. Its line comes
  // before, so that it is there to be kept whether the wait that fails is
  // one that began after the limit was lowered, or the next.
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  ChildLimits l = limits();
  l.maxRunning = 1;
  const Clock::time_point start = Clock::now();
  std::vector<ChildResult> r =
      RunChildren(
          {Shell("echo lowering; prlimit --pid $PPID --nofile=1: && echo woken >&2; sleep 600"), Shell("echo never")},
          l)
          .children;
  const double elapsed = secondsSince(start);
  struct rlimit after {};
  ::getrlimit(RLIMIT_NOFILE, &after);
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(r[0].end, ChildEnd{WaitFailed{EINVAL}});
  EXPECT_EQ(r[0].out, "lowering\n");
  EXPECT_EQ(r[1].end, ChildEnd{WaitFailed{EINVAL}});  // never started
  EXPECT_EQ(after.rlim_cur, before.rlim_cur);         // put back
  // Ended by the failure, long before the deadline.
  EXPECT_LT(elapsed, 120.0);
  expectNoChildrenLeft();
}

TEST_P(ChildrenTest, StandardInputIsEmptyAndTheEnvironmentIsInherited) {
  ::setenv("ORVO_CHILDREN_TEST", "inherited value", 1);
  std::vector<ChildResult> r =
      RunChildren({Shell("cat; echo \"$ORVO_CHILDREN_TEST\""), Shell("printf %s \"$1\"", {"-- -x"})}, limits())
          .children;
  ::unsetenv("ORVO_CHILDREN_TEST");
  EXPECT_EQ(r[0].end, ChildEnd{Exited{0}});
  EXPECT_EQ(r[0].out, "inherited value\n");
  EXPECT_EQ(r[1].out, "-- -x");  // arguments go as they are: no shell in between
}

TEST_P(ChildrenTest, ProgramsThatCannotStart) {
  // A name of its own: the tests run in parallel, each case in a process.
  std::string name = (std::filesystem::temp_directory_path() / "orvo-children-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::filesystem::path plain = name;
  std::ofstream(plain) << "not a program\n";
  std::filesystem::permissions(plain, std::filesystem::perms::owner_read);
  std::vector<ChildResult> r =
      RunChildren({{"/nonexistent/orvo-libvirt", "--", "x"}, {plain.string()}, {}, Shell("echo fine")}, limits())
          .children;
  std::filesystem::remove(plain);
  EXPECT_EQ(r[0].end, ChildEnd{NotStarted{ENOENT}});
  EXPECT_EQ(r[1].end, ChildEnd{NotStarted{EACCES}});
  EXPECT_EQ(r[2].end, ChildEnd{NotStarted{EINVAL}});  // no program named at all
  EXPECT_EQ(r[3].out, "fine\n");
}

TEST_P(ChildrenTest, HundredsOfChildrenAtOnceComeBackInOrder) {
  std::vector<std::vector<std::string>> argvs;
  for (int i = 0; i < 300; ++i) argvs.push_back(Shell("echo $1; echo e$1 >&2", {std::to_string(i)}));
  for (std::size_t maxRunning : {std::size_t{64}, std::size_t{1000}}) {
    ChildLimits l = limits();
    l.maxRunning = maxRunning;
    std::vector<ChildResult> r = RunChildren(argvs, l).children;
    ASSERT_EQ(r.size(), argvs.size());
    for (int i = 0; i < 300; ++i) {
      EXPECT_EQ(r[i].end, ChildEnd{Exited{0}}) << i;
      EXPECT_EQ(r[i].out, std::to_string(i) + "\n");
      std::string err = "e";  // piece by piece: g++ 12 misjudges "e" + std::string (-Wrestrict)
      err += std::to_string(i);
      err += '\n';
      EXPECT_EQ(r[i].err, err);
    }
  }
  expectNoChildrenLeft();
}

TEST_P(ChildrenTest, RunningOutOfDescriptorsQueuesTheRest) {
  // So few descriptors, the hard limit too, that only a handful of children
  // fit at a time. In a process of its own: a lowered hard limit stays.
  testing::Forked run = testing::RunForked([&](int fd) {
    const struct rlimit tight = {32, 32};
    if (::setrlimit(RLIMIT_NOFILE, &tight) != 0) return;
    std::vector<std::vector<std::string>> argvs;
    for (int i = 0; i < 100; ++i) argvs.push_back(Shell("echo $1", {std::to_string(i)}));
    const RunReport report = RunChildren(argvs, limits());
    const std::vector<ChildResult>& r = report.children;
    std::string text;
    for (int i = 0; i < 100; ++i)
      if (r[i].end != ChildEnd{Exited{0}} || r[i].out != std::to_string(i) + "\n") text += std::to_string(i) + " ";
    // The caller learns that the limit made waves, and how wide they were.
    const std::size_t held = report.heldToByOpenFiles;
    testing::WriteText(
        fd, "wrong: " + text + (held > 1 && held < 10 ? "; held to a few" : "; held to " + std::to_string(held)));
  });
  EXPECT_EQ(run.text, "wrong: ; held to a few");
}

TEST_P(ChildrenTest, ALowSoftLimitOnDescriptorsIsRaisedForTheRunAndPutBack) {
  // Below the hard limit, the soft one is no reason to queue: a hundred
  // children run together, not a few at a time. Each adds a line to a file
  // and ends only once all hundred lines are there, so that children held
  // back would leave the first ones waiting until their deadline.
  testing::Forked run = testing::RunForked([&](int fd) {
    struct rlimit low {};
    ::getrlimit(RLIMIT_NOFILE, &low);
    low.rlim_cur = 32;
    if (low.rlim_max != RLIM_INFINITY && low.rlim_max < 1024) return;
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return;
    const std::string arrived = testing::ScratchFile();
    // Lines counted by the shell itself: no process for each look.
    const std::string meet =
        "echo >> \"$1\"; "
        "until n=0; while read -r _; do n=$((n + 1)); done < \"$1\"; [ \"$n\" -ge 100 ]; do sleep 0.1; done";
    std::vector<std::vector<std::string>> argvs(100, Shell(meet, {arrived}));
    const RunReport report = RunChildren(argvs, limits());
    std::filesystem::remove(arrived);
    const std::vector<ChildResult>& r = report.children;
    struct rlimit after {};
    ::getrlimit(RLIMIT_NOFILE, &after);
    std::size_t exited = 0;
    for (const ChildResult& c : r) exited += c.end == ChildEnd{Exited{0}} ? 1 : 0;
    testing::WriteText(fd, std::to_string(exited) + " exited together; soft limit " + std::to_string(after.rlim_cur) +
                               "; held to " + std::to_string(report.heldToByOpenFiles));
  });
  EXPECT_EQ(run.text, "100 exited together; soft limit 32; held to 0");
}

TEST_P(ChildrenTest, AnIgnoredSIGCHLDDoesNotLoseExitStatuses) {
  // Inherited from whoever started the program, it would let the system
  // reap the children before their status is read.
  ::signal(SIGCHLD, SIG_IGN);
  std::vector<ChildResult> r = RunChildren({Shell("exit 7")}, limits()).children;
  struct sigaction after {};
  ::sigaction(SIGCHLD, nullptr, &after);
  ::signal(SIGCHLD, SIG_DFL);
  EXPECT_EQ(r[0].end, ChildEnd{Exited{7}});
  EXPECT_EQ(after.sa_handler, SIG_IGN);  // put back as it was
}

// Tasks (processes and threads) whose owner is `uid`, as the limit on
// processes counts them.
std::size_t tasksOf(uid_t uid) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    struct stat info {};
    if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != uid) continue;
    std::error_code error;
    for (auto task = std::filesystem::directory_iterator(entry.path() / "task", error);
         !error && task != std::filesystem::directory_iterator(); task.increment(error))
      ++count;
  }
  return count;
}

// Under a limit on processes that lets only a few children live at once,
// every one still runs: an ended child is reaped at once and hands its slot
// on, and a start that lacks one waits for it.
TEST_P(ChildrenTest, ALimitOnProcessesIsWaitedOut) {
  // The limit binds only a user without the power to pass it, and counts
  // all that user runs: a user id of this test's own, which nothing else
  // runs as (not even this test's twin, running beside it).
  const bool root = ::geteuid() == 0;
  if (!root && std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true")
    FAIL() << "needs root to run as another user";
  if (!root) GTEST_SKIP() << "needs root to run as another user";
  const uid_t uid = static_cast<uid_t>(2'000'000'000u + static_cast<unsigned>(::getpid()));
  const gid_t gid = static_cast<gid_t>(uid);
  testing::Forked run = testing::RunForked([&](int fd) {
    if (::setgid(gid) != 0 || ::setuid(uid) != 0) return testing::WriteText(fd, "cannot become the user");
    // Room for three at a time beside what the user runs already.
    const rlim_t slots = static_cast<rlim_t>(tasksOf(uid) + 3);
    const struct rlimit few = {slots, slots};
    if (::setrlimit(RLIMIT_NPROC, &few) != 0) return testing::WriteText(fd, "cannot set the limit");
    // No shell: a child that forks would itself fail for want of a slot.
    std::vector<std::vector<std::string>> argvs(24, {"/bin/sleep", "0.1"});
    const std::vector<ChildResult> r = RunChildren(argvs, limits()).children;
    std::string text;
    for (std::size_t i = 0; i < r.size(); ++i)
      if (r[i].end != ChildEnd{Exited{0}}) text += std::to_string(i) + " ";
    testing::WriteText(fd, "failed: " + text);
  });
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.text, "failed: ");
}

INSTANTIATE_TEST_SUITE_P(ExitWatch, ChildrenTest, ::testing::Bool(), testing::ExitWatchName);

}  // namespace
}  // namespace orvo::process
