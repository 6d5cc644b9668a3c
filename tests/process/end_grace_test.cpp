// A child still running when the run ends it is asked first: SIGTERM to it
// alone, and a moment to close what it opened before its group is killed,
// at its deadline and when this process is ended by a signal. One that
// does not listen is still ended soon after; the rest of its group goes at
// once, as ever.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "internal/process/run_children.h"
#include "tests/process/child_process.h"
#include "tests/support/process_tree.h"

namespace orvo::process {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Shell;

class EndGraceTest : public testing::ExitWatchModes {};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A child that, asked to end, writes `word` to the file named by its first
// argument and exits; until then it waits, its sleep left in the group
// (written to the file named by its second argument) and still there when
// the child has gone.
const std::string kListens =
    "trap 'echo \"$3\" >> \"$1\"; exit 0' TERM; (trap '' TERM; exec sleep 100) & echo $! >> \"$2\"; "
    "while :; do sleep 0.05; done";

std::vector<pid_t> pidsIn(const std::string& path) { return testing::Pids(testing::ReadText(path)); }

void expectGone(const std::vector<pid_t>& pids) {
  const auto left = e2e::ProcessesFrom({pids.begin(), pids.end()});
  EXPECT_TRUE(left.empty()) << e2e::Describe(left);
}

// Two children reach their deadline together and both have their say; the
// one that ignores SIGTERM is ended soon after; the rest of each group goes
// with it, and nothing they wrote counts. One that finished in time is
// untouched.
TEST_P(EndGraceTest, AtTheDeadlineEachIsAskedAndThenEnded) {
  const std::string said = testing::ScratchFile();
  const std::string left = testing::ScratchFile();
  ChildLimits l = limits();
  l.deadline = milliseconds(300);
  const Clock::time_point start = Clock::now();
  const std::vector<ChildResult> r =
      RunChildren({Shell(kListens, {said, left, "first"}), Shell(kListens, {said, left, "second"}),
                   Shell("trap '' TERM; echo $$ >> \"$1\"; while :; do sleep 0.05; done", {left}), Shell("echo quick")},
                  l)
          .children;
  const double elapsed = secondsSince(start);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r[i].end, ChildEnd{EndedAtDeadline{}}) << i;
  EXPECT_EQ(r[3].end, ChildEnd{Exited{0}});
  EXPECT_EQ(r[3].out, "quick\n");
  const std::string words = testing::ReadText(said);
  EXPECT_TRUE(words == "first\nsecond\n" || words == "second\nfirst\n") << words;
  // The deadline, a grace of half a second and room for a slow machine;
  // the grace itself is never waited out twice.
  EXPECT_GE(elapsed, 0.3);
  EXPECT_LT(elapsed, 10.0);
  const std::vector<pid_t> pids = pidsIn(left);
  EXPECT_EQ(pids.size(), 3u);
  expectGone(pids);
  std::filesystem::remove(said);
  std::filesystem::remove(left);
}

// Ended by a signal, this process first asks every running child to end
// and gives them their moment together, then ends each group and itself as
// before; the hook sees nothing left.
TEST_P(EndGraceTest, EndedByASignalEachIsAskedBeforeItsGroupIsKilled) {
  const std::string said = testing::ScratchFile();
  const std::string left = testing::ScratchFile();
  const std::string await = "until [ \"$(wc -l < \"$2\")\" -ge 3 ]; do sleep 0.01; done; kill -s INT $PPID; ";
  const std::vector<std::vector<std::string>> children = {
      Shell(kListens, {said, left, "first"}), Shell(kListens, {said, left, "second"}),
      Shell("trap '' TERM; echo $$ >> \"$1\"; while :; do sleep 0.05; done", {left}),
      Shell(await + "sleep 100", {said, left})};
  testing::Forked run = testing::RunForked([&](int fd) {
    ChildLimits l = limits();
    l.deadline = milliseconds(60000);
    RunHooks hooks;
    hooks.beforeSignalEnd = [&] {
      const std::vector<pid_t> started = pidsIn(left);
      testing::WriteText(fd, "said: " + testing::ReadText(said) +
                                 "left: " + e2e::Describe(e2e::ProcessesFrom({started.begin(), started.end()})));
    };
    RunChildren(children, l, hooks);
    testing::WriteText(fd, "returned\n");
  });
  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(WIFSIGNALED(run.status)) << run.text;
  EXPECT_EQ(WTERMSIG(run.status), SIGINT);
  EXPECT_TRUE(run.text == "said: first\nsecond\nleft: " || run.text == "said: second\nfirst\nleft: ") << run.text;
  expectGone(pidsIn(left));
  std::filesystem::remove(said);
  std::filesystem::remove(left);
}

INSTANTIATE_TEST_SUITE_P(ExitWatch, EndGraceTest, ::testing::Bool(), testing::ExitWatchName);

}  // namespace
}  // namespace orvo::process
