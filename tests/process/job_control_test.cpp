// A run stopped as a job (Ctrl-Z) and continued later: the children are
// stopped with this process and resumed with it, and a stop longer than the
// deadline costs no child its deadline.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <tuple>

#include "internal/process/process_stat.h"
#include "internal/process/run_children.h"
#include "tests/process/child_process.h"
#include "tests/support/process_tree.h"

namespace orvo::process {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Shell;

std::string describe(const ChildResult& child) {
  std::string text;
  if (const auto* exited = std::get_if<Exited>(&child.end)) text = "exited " + std::to_string(exited->status);
  else if (std::holds_alternative<EndedAtDeadline>(child.end)) text = "deadline";
  else text = "other";
  return text + " " + std::to_string(child.out.size());
}

// Each stop signal, with the exit descriptor and without: a case each, as
// each waits out a stop and a deadline of several seconds.
class JobControlTest : public ::testing::TestWithParam<std::tuple<bool, int>> {};

std::string jobControlName(const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
  const int signal = std::get<1>(info.param);
  return std::string(std::get<0>(info.param) ? "ExitDescriptor" : "Polling") + (signal == SIGTSTP   ? "_TSTP"
                                                                                : signal == SIGTTIN ? "_TTIN"
                                                                                                    : "_TTOU");
}

TEST_P(JobControlTest, StoppedLongerThanTheDeadlineThenContinued) {
  // Room on a heavily loaded machine for the run to take in the stop signal
  // and for the first child to finish once continued, both within it.
  constexpr milliseconds kDeadline{10000};
  const int signal = std::get<1>(GetParam());
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  ChildLimits l;
  l.watchExits = std::get<0>(GetParam());
  l.deadline = kDeadline;
  const pid_t run = ::fork();
  if (run == 0) {
    // A group of its own whose parent is in another of the same session:
    // a stop signal to an orphaned group would be dropped.
    ::setpgid(0, 0);
    ::close(report[0]);
    // The first waits until it is continued, then answers with more than a
    // pipe holds, so that it cannot finish while nobody reads; the second
    // never answers.
    const std::vector<std::vector<std::string>> children = {
        Shell("trap 'continued=1' CONT; kill -s \"$1\" $PPID; "
              "until [ -n \"$continued\" ]; do sleep 0.05; done; head -c 200000 /dev/zero",
              {std::to_string(signal)}),
        Shell("sleep 100")};
    const Clock::time_point start = Clock::now();
    std::vector<ChildResult> r = RunChildren(children, l).children;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    testing::WriteText(report[1], describe(r[0]) + ", " + describe(r[1]) + ", " + std::to_string(seconds) + "\n");
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(run, &status, WUNTRACED), run);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  const Clock::time_point stopped = Clock::now();
  EXPECT_EQ(WSTOPSIG(status), signal);
  // While the run is stopped, so is everything it started.
  std::set<pid_t> children;
  for (const e2e::ProcessEntry& p : e2e::AllProcesses())
    if (p.parent == run) children.insert(p.pid);
  EXPECT_EQ(children.size(), 2u);
  std::this_thread::sleep_for(kDeadline + milliseconds(500));
  // Stopped ('T'), a shell held in vfork by a child stopped before its exec
  // ('D'), or a sleep that ended just before the stop and waits for its
  // stopped shell to reap it ('Z'): none runs or sleeps towards a wake-up.
  for (const e2e::ProcessEntry& p : e2e::ProcessesFrom(children))
    EXPECT_TRUE(p.state == 'T' || p.state == 'D' || p.state == 'Z') << p.pid << " " << p.name << " " << p.state;
  const double stoppedFor = std::chrono::duration<double>(Clock::now() - stopped).count();
  ::kill(run, SIGCONT);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  ASSERT_EQ(::waitpid(run, &status, 0), run);
  // The first is read whole once continued; the second met its deadline
  // only after the whole of it had passed outside the stop. Counted from its
  // start, the stop would have ended it at once when continued.
  EXPECT_EQ(text.substr(0, text.find(", ", text.find(", ") + 2)), "exited 0 200000, deadline 0") << text;
  const double seconds = std::atof(text.substr(text.rfind(", ") + 2).c_str());
  EXPECT_GT(seconds, stoppedFor + std::chrono::duration<double>(kDeadline).count() - 0.05)
      << text << "; stopped for " << stoppedFor << " s";
}

INSTANTIATE_TEST_SUITE_P(ExitWatch, JobControlTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU)),
                         jobControlName);

}  // namespace
}  // namespace orvo::process
