// Hosts that take a connection and never answer, reached by the built
// `orvo list` through orvo-libvirt and ssh: many of them cost one deadline,
// and nothing orvo started outlives it, whether it returns at the deadline
// or is ended by a signal. What is left is found by walking /proc from the
// pids seen while orvo ran. ssh goes through a wrapper with a known-hosts
// file of the test's own and no configuration, so ~/.ssh is not used.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include "tests/libvirt_daemon/real_machines.h"
#include "tests/support/files.h"
#include "tests/support/process_tree.h"
#include "tests/support/silent_listener.h"

namespace orvo::e2e::real {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  if (start < text.size()) out.push_back(text.substr(start) + " (no final line feed)");
  return out;
}

// `orvo list` running in the background, its output in files; while it
// runs, the processes it started are noted. `deadline`: ORVO_TIMEOUT's
// value, or "" for orvo's default.
class BackgroundList {
 public:
  BackgroundList(const ScratchDir& scratch, const std::string& connect, const std::string& deadline = "")
      : scratch_(scratch) {
    const std::string out = (scratch.path / "out").string();
    const std::string err = (scratch.path / "err").string();
    const std::string variable = "ORVO_CONNECT=" + connect;
    const std::string timeout = "ORVO_TIMEOUT=" + deadline;
    pid_ = ::fork();
    if (pid_ == 0) {
      const struct rlimit noCore = {0, 0};  // SIGQUIT would leave a core file
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::dup2(::open("/dev/null", O_RDONLY), 0);
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      char* argv[] = {const_cast<char*>(ORVO_BINARY), const_cast<char*>("list"), nullptr};
      char* envp[] = {const_cast<char*>(variable.c_str()),
                      deadline.empty() ? nullptr : const_cast<char*>(timeout.c_str()), nullptr};
      ::execve(ORVO_BINARY, argv, envp);
      ::_exit(127);
    }
  }
  ~BackgroundList() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
    }
  }

  pid_t Pid() const { return pid_; }

  // Notes orvo's children and what is in their sessions now.
  void Look() {
    std::set<pid_t> helpers;
    for (const ProcessEntry& p : AllProcesses())
      if (p.parent == pid_) helpers.insert(p.pid);
    std::size_t ssh = 0;
    for (const ProcessEntry& p : ProcessesFrom(helpers)) {
      seen_.insert(p.pid);
      if (p.name == "ssh" && p.state != 'Z') {
        ssh_.insert(p.pid);
        ++ssh;
      }
    }
    sshAtOnce_ = std::max(sshAtOnce_, ssh);
  }

  // Waits, looking now and then, until `until` holds or orvo ends.
  template <class Condition>
  void LookUntil(Condition until, double seconds) {
    const Clock::time_point start = Clock::now();
    while (!Ended() && !until() && secondsSince(start) < seconds) {
      Look();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  bool Ended() {
    if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  int Status() const { return status_; }
  std::string Out() const { return ReadFile(scratch_.path / "out"); }
  std::string Err() const { return ReadFile(scratch_.path / "err"); }
  const std::set<pid_t>& Seen() const { return seen_; }
  std::size_t SshSeen() const { return ssh_.size(); }
  // The most ssh processes seen running at one look.
  std::size_t SshAtOnce() const { return sshAtOnce_; }

 private:
  const ScratchDir& scratch_;
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  std::set<pid_t> seen_;
  std::set<pid_t> ssh_;
  std::size_t sshAtOnce_ = 0;
};

// Piece by piece: g++ 12 misjudges "literal" + std::string (-Wrestrict).
std::string noAnswer(const std::string& uri, const std::string& deadline) {
  std::string line = "Error: ";
  line += uri;
  line += ": no answer within ";
  line += deadline;
  line += " s (ORVO_TIMEOUT)";
  return line;
}

class SilentHosts : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVO_SKIP_OR_FAIL_IF(HelperUnavailable());
    ORVO_SKIP_OR_FAIL_IF(::access("/usr/bin/ssh", X_OK) == 0 ? "" : "ssh is not installed (Debian: openssh-client)");
    wrapper_ = (scratch_.path / "ssh").string();
    WriteFile(wrapper_,
              "#!/bin/sh\nexec /usr/bin/ssh -F none -o UserKnownHostsFile=" + (scratch_.path / "known_hosts").string() +
                  " -o BatchMode=yes -o IdentityFile=none -o IdentitiesOnly=yes \"$@\"\n");
    std::filesystem::permissions(wrapper_, std::filesystem::perms::owner_all);
  }

  std::string sshUri(const SilentListener& listener) const {
    return "qemu+ssh://root@127.0.0.1:" + std::to_string(listener.Port()) + "/system?command=" + wrapper_;
  }

  // Nothing of what was seen is left, zombies included.
  static void expectNothingLeft(const BackgroundList& list) {
    const std::vector<ProcessEntry> left = ProcessesFrom(list.Seen());
    EXPECT_TRUE(left.empty()) << Describe(left);
  }

  ScratchDir scratch_{"orvo-silent"};
  std::string wrapper_;
};

// Beside one good URI, each silent one waits out the same deadline at the
// same time, rather than in waves of helpers: all their ssh are seen
// running at once. Each gets its line, in URI order, and the ssh of each is
// gone when orvo returns. The deadline leaves a loaded machine the time to
// start them all before the first one's is over.
TEST_F(SilentHosts, SeventyBesideAGoodOneCostOneDeadlineAndLeaveNoSsh) {
  constexpr int kSilent = 70;
  constexpr int kDeadline = 30;  // seconds
  std::vector<std::unique_ptr<SilentListener>> listeners;
  std::string connect = "test:///default";
  for (int i = 0; i < kSilent; ++i) {
    listeners.push_back(std::make_unique<SilentListener>(4));
    ASSERT_NE(listeners.back()->Port(), 0);
    connect += ' ';
    connect += sshUri(*listeners.back());
  }
  const Clock::time_point start = Clock::now();
  BackgroundList list(scratch_, connect, std::to_string(kDeadline));
  list.LookUntil([] { return false; }, 4 * kDeadline);
  const double seconds = secondsSince(start);
  ASSERT_TRUE(list.Ended()) << "orvo list still running after " << seconds << " s";

  ASSERT_TRUE(WIFEXITED(list.Status()));
  EXPECT_EQ(WEXITSTATUS(list.Status()), 1);
  const std::vector<std::string> out = lines(list.Out());
  ASSERT_EQ(out.size(), 5u) << list.Out();
  EXPECT_EQ(out[0], " Virtual machines  Total: 1  Run: 1 ");
  EXPECT_EQ(out[4].rfind("Running  test  2     8 ", 0), 0u) << out[4];  // the test driver's one machine
  const std::vector<std::string> err = lines(list.Err());
  ASSERT_EQ(err.size(), static_cast<std::size_t>(kSilent)) << list.Err();
  for (int i = 0; i < kSilent; ++i) EXPECT_EQ(err[i], noAnswer(sshUri(*listeners[i]), std::to_string(kDeadline))) << i;
  // One deadline, with a margin for a loaded machine.
  EXPECT_GE(seconds, kDeadline);
  EXPECT_LT(seconds, 2 * kDeadline + 5);
  EXPECT_EQ(list.SshSeen(), static_cast<std::size_t>(kSilent));
  EXPECT_EQ(list.SshAtOnce(), static_cast<std::size_t>(kSilent));
  expectNothingLeft(list);
}

// Sent a signal that ends a process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, the
// SIGPIPE of a reader gone away, ...) while its ssh waits for a banner that
// never comes, orvo ends its helpers and their ssh, and then dies of that
// signal. Its deadline is far off: what ends it is the signal.
TEST_F(SilentHosts, ASignalEndsOrvoAndEverySshItStarted) {
  SilentListener first;
  SilentListener second;
  ASSERT_NE(first.Port(), 0);
  ASSERT_NE(second.Port(), 0);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE}) {
    SCOPED_TRACE(::strsignal(signal));
    std::string connect = sshUri(first);
    connect += ' ';
    connect += sshUri(second);
    BackgroundList list(scratch_, connect, std::to_string(kRoomyDeadlineSeconds));
    list.LookUntil([&] { return list.SshSeen() == 2; }, 30);
    ASSERT_EQ(list.SshSeen(), 2u) << "no ssh waiting";
    ASSERT_FALSE(list.Ended());
    const Clock::time_point sent = Clock::now();
    ::kill(list.Pid(), signal);
    while (!list.Ended() && secondsSince(sent) < 30) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(list.Ended()) << "orvo still running 30 s after the signal";
    ASSERT_TRUE(WIFSIGNALED(list.Status())) << "status " << list.Status();
    EXPECT_EQ(WTERMSIG(list.Status()), signal);
    EXPECT_EQ(list.Out(), "");
    expectNothingLeft(list);
  }
}

// Killed outright (SIGKILL: a script's timeout, the OOM killer), orvo can
// end nothing itself; its helpers learn that it is gone from their lifeline
// and end their own groups, ssh included. Orphans come to this test, which
// reaps them as the system's first process would.
TEST_F(SilentHosts, KilledOutrightOrvoLeavesNothingBehind) {
  SilentListener first;
  SilentListener second;
  ASSERT_NE(first.Port(), 0);
  ASSERT_NE(second.Port(), 0);
  int adopting = 0;
  ::prctl(PR_GET_CHILD_SUBREAPER, &adopting, 0, 0, 0);
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
  std::string connect = sshUri(first);
  connect += ' ';
  connect += sshUri(second);
  BackgroundList list(scratch_, connect, std::to_string(kRoomyDeadlineSeconds));
  list.LookUntil([&] { return list.SshSeen() == 2; }, 30);
  ASSERT_EQ(list.SshSeen(), 2u) << "no ssh waiting";
  ASSERT_FALSE(list.Ended());
  ::kill(list.Pid(), SIGKILL);
  const Clock::time_point sent = Clock::now();
  while (!list.Ended() && secondsSince(sent) < 30) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(list.Ended());
  std::set<pid_t> seen = list.Seen();
  seen.erase(list.Pid());
  // Reaped as they end, until none is left.
  std::vector<ProcessEntry> left = ProcessesFrom(seen);
  while (!left.empty() && secondsSince(sent) < 30) {
    for (const pid_t pid : seen) {
      int status = 0;
      ::waitpid(pid, &status, WNOHANG);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    left = ProcessesFrom(seen);
  }
  EXPECT_TRUE(left.empty()) << Describe(left);
  ::prctl(PR_SET_CHILD_SUBREAPER, adopting, 0, 0, 0);
}

}  // namespace
}  // namespace orvo::e2e::real
