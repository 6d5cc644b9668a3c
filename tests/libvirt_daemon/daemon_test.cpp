// `orvo list` and `orvo-libvirt` against a real libvirt daemon with real QEMU
// machines (running, paused, shut off), started by this program: the rows as
// the daemon has them, many URIs at once, and URIs that refuse or never answer
// beside a good one.
#include <chrono>

#include "tests/libvirt_daemon/real_machines.h"
#include "tests/support/delaying_proxy.h"
#include "tests/support/silent_listener.h"

namespace orvo::e2e::real {
namespace {

class RealDaemon : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVO_SKIP_OR_FAIL_IF(LibvirtDaemonUnavailable());
    ORVO_SKIP_OR_FAIL_IF(HelperUnavailable());
    ASSERT_NE(Shared().daemon, nullptr) << Shared().error;
  }
  const LibvirtDaemon& daemon() { return *Shared().daemon; }
};

TEST_F(RealDaemon, ListShowsTheMachinesAsTheyAre) {
  RunResult r = ListWith(daemon().Uri());
  EXPECT_EQ(r.out, kOneHostScreen);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST_F(RealDaemon, ListInColourOnATerminal) {
  RunOptions options;
  options.args = {"list"};
  options.env = {{"ORVO_CONNECT", daemon().Uri()}, {"TERM", "xterm"}};
  options.stdoutTerminal = true;
  RunResult r = RunProcess(options);
  EXPECT_EQ(r.status, 0) << r.err;
  // Red, yellow and green labels; the other cells plain.
  EXPECT_NE(r.out.find("\x1b[91mStopped\x1b[0m  build  4     3       bulk       \n"
                       "\x1b[93mPaused\x1b[0m   db     2     1       fast       \n"
                       "\x1b[92mRunning\x1b[0m  web-1  1     1       fast       \n"),
            std::string::npos)
      << r.out;
}

TEST_F(RealDaemon, HelperWritesOneRecordALine) {
  RunResult r = Helper(daemon().Uri());
  EXPECT_EQ(r.out, kHelperLines);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Eight hosts at once, and the first named again: it is listed once, first.
TEST_F(RealDaemon, EightUrisAtOnceShowTheHostColumn) {
  const std::vector<std::string> uris = Distinct(daemon().Uri(), 8);
  RunResult r = ListWith(Joined(uris) + " " + uris[0]);
  EXPECT_EQ(r.out, HostsScreen(uris));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// One URI whose socket does not exist, one whose far end takes the
// connection and never answers: the good rows, one line for each of the
// others in URI order, status 1, and an end bounded by orvo's own deadline
// rather than the far end.
TEST_F(RealDaemon, RefusedAndSilentUrisBesideAGoodOne) {
  SilentListener silent;
  ASSERT_NE(silent.Port(), 0);
  const std::string refused = "qemu+unix:///session?socket=" + daemon().Directory() + "/absent";
  const std::string mute = "qemu+tcp://127.0.0.1:" + std::to_string(silent.Port()) + "/system";

  const auto start = std::chrono::steady_clock::now();
  RunResult r = ListWith(refused + " " + daemon().Uri() + "\t" + mute, Deadline::Default);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_FALSE(r.timedOut) << "orvo list still running after " << seconds << " s";
  EXPECT_EQ(r.out, HostsScreen({daemon().Uri()}));
  EXPECT_EQ(r.status, 1);
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      out.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) out.push_back(text.substr(start) + " (no final line feed)");
    return out;
  };
  std::vector<std::string> err = lines(r.err);
  ASSERT_EQ(err.size(), 2u) << r.err;
  EXPECT_EQ(err[0].rfind("Error: " + refused + ": ", 0), 0u) << err[0];
  EXPECT_NE(err[0].find("No such file or directory"), std::string::npos) << err[0];
  EXPECT_EQ(err[1], "Error: " + mute + ": no answer within 10 s (ORVO_TIMEOUT)");
  // The deadline of 10 s, and not much more: the good and the refused URIs
  // answer at once. The margin is for a loaded machine.
  EXPECT_GE(seconds, 10.0);
  EXPECT_LT(seconds, 2 * 10.0 + 5);
}

RunResult listWithTimeout(const std::string& connect, const std::string& timeout) {
  RunOptions options;
  options.args = {"list"};
  options.env = {{"ORVO_CONNECT", connect}, {"ORVO_TIMEOUT", timeout}};
  options.timeoutSeconds = 120;
  return RunProcess(options);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The daemon behind a proxy that holds every connection 12 s before passing
// it on, as a far host with a slow login would: past the default deadline,
// well within the one ORVO_TIMEOUT sets, which leaves the listing itself
// room on a loaded machine.
TEST_F(RealDaemon, AHostThatAnswersAfter12SecondsIsListedWithATimeoutOf30) {
  DelayingProxy slow(daemon().Directory() + "/slow.sock", daemon().SocketPath(), std::chrono::seconds(12));
  ASSERT_TRUE(slow.Ready());
  const auto start = std::chrono::steady_clock::now();
  RunResult r = listWithTimeout("qemu+unix:///session?socket=" + daemon().Directory() + "/slow.sock", "30");
  const double seconds = secondsSince(start);
  EXPECT_EQ(r.out, kOneHostScreen);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_GE(seconds, 12.0);  // it did wait for the proxy
}

// A host that never answers is given up at the deadline ORVO_TIMEOUT sets,
// and its line names that deadline and the variable. The deadline is below
// the default yet leaves the good host ample time on a loaded machine.
TEST_F(RealDaemon, ASilentHostIsGivenUpAtTheDeadlineOfORVOTimeout) {
  SilentListener silent;
  ASSERT_NE(silent.Port(), 0);
  const std::string mute = "qemu+tcp://127.0.0.1:" + std::to_string(silent.Port()) + "/system";
  const auto start = std::chrono::steady_clock::now();
  RunResult r = listWithTimeout(daemon().Uri() + " " + mute, "7.5");
  EXPECT_EQ(r.out, HostsScreen({daemon().Uri()}));
  EXPECT_EQ(r.err, "Error: " + mute + ": no answer within 7.5 s (ORVO_TIMEOUT)\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_GE(secondsSince(start), 7.5);
}

}  // namespace
}  // namespace orvo::e2e::real
