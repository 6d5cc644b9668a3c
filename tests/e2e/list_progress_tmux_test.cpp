// The progress line in a real terminal: tmux runs `orvo list` over a good
// libvirt URI (the test driver, no daemon) and one to a port that accepts
// and never answers, so that the run waits its whole deadline, or one whose
// node file comes when the test writes it. "…" is U+2026, "─" U+2500; ESC
// is written "\x1b".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process_tree.h"
#include "tests/support/run_orvo.h"
#include "tests/support/silent_listener.h"
#include "tests/support/tmux.h"
#include "tests/support/tools.h"

namespace orvo::e2e {
namespace {

using Screen = std::vector<std::string>;

bool underCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

#define ORVO_SKIP_OR_FAIL(why)               \
  do {                                       \
    if (underCI()) FAIL() << (why);          \
    GTEST_SKIP() << (why) << "; CI runs it"; \
  } while (false)

bool shows(const Screen& screen, const std::string& text) {
  for (const std::string& line : screen) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Any trace of the line, whatever the count.
bool showsProgress(const Screen& screen) { return shows(screen, " host…") || shows(screen, " hosts…"); }

class ProgressInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsInstalled("tmux")) ORVO_SKIP_OR_FAIL("tmux is not installed");
#ifndef ORVO_LIBVIRT_BINARY
    ORVO_SKIP_OR_FAIL("orvo-libvirt was not built: install libvirt-dev and configure again");
#endif
    ASSERT_NE(silent_.Port(), 0);
    mute_ = "qemu+tcp://127.0.0.1:" + std::to_string(silent_.Port()) + "/system";
    connect_ = "test:///default " + mute_;
  }

  // An interactive shell in a pane 80 columns wide, with a prompt "$", the
  // program's path in $O and `env` besides, that runs `command`.
  void startShell(const std::string& env = "", const std::string& command = "$O list") {
    tmux_.Start(80, "env -i TERM=xterm-256color PATH=/usr/bin:/bin PS1='$ ' O='" + std::string(ORVO_BINARY) +
                        "' ORVO_CONNECT='" + connect_ + "' " + env + " /bin/sh -i");
    ASSERT_EQ(tmux_.WaitFor({"$"}), Screen{"$"});
    tmux_.Type(command);
    tmux_.Keys({"Enter"});
  }

  // The pane once the shell prompts again after the command, or after
  // `seconds`.
  Screen waitForPrompt(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Screen screen = tmux_.Screen();
    while (!(screen.size() > 1 && screen.back() == "$") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      screen = tmux_.Screen();
    }
    return screen;
  }

  // ORVO_TIMEOUT for a run the test ends itself: far off, so that the
  // silent host cannot end it first on a loaded machine.
  static std::string roomyDeadline() { return "ORVO_TIMEOUT=" + std::to_string(kRoomyDeadlineSeconds); }

  // Sends `key` while orvo waits; it must end as the signal would end it,
  // with nothing of its own on the screen.
  void endByKey(const std::string& key, const std::string& status) {
    startShell(roomyDeadline());
    const Screen waiting = tmux_.WaitUntil([](const Screen& screen) { return shows(screen, "1 of 2 hosts…"); });
    ASSERT_TRUE(shows(waiting, "1 of 2 hosts…")) << testing::PrintToString(waiting);
    tmux_.Keys({key});
    const Screen end = waitForPrompt(30);
    EXPECT_EQ(end.back(), "$") << testing::PrintToString(end);
    EXPECT_FALSE(showsProgress(end)) << testing::PrintToString(end);
    EXPECT_FALSE(shows(end, "^\\")) << testing::PrintToString(end);
    EXPECT_FALSE(shows(end, "Virtual machines")) << testing::PrintToString(end);
    tmux_.Type("echo status $?");
    tmux_.Keys({"Enter"});
    const Screen told = tmux_.WaitUntil([&](const Screen& screen) { return shows(screen, status); });
    EXPECT_TRUE(shows(told, status)) << testing::PrintToString(told);
  }

  SilentListener silent_;
  std::string mute_;
  std::string connect_;
  Tmux tmux_{"progress"};
};

// One wait of the deadline serves both streams: the run with standard error
// on a pipe goes on beside the one in the pane.
TEST_F(ProgressInTmux, CountsTheHostsThenLeavesNoTraceAndNothingOnAPipe) {
  std::future<RunResult> piped = std::async(std::launch::async, [this] {
    RunOptions options;
    options.args = {"list"};
    options.env = {{"ORVO_CONNECT", connect_}, {"TERM", "xterm-256color"}};
    options.stdoutTerminal = true;  // only standard error is no terminal
    options.stdinColumns = 80;
    options.timeoutSeconds = 60;
    return RunProcess(options);
  });

  startShell();
  const Screen waiting = tmux_.WaitUntil([](const Screen& screen) { return shows(screen, "1 of 2 hosts…"); });
  EXPECT_TRUE(shows(waiting, "1 of 2 hosts…")) << testing::PrintToString(waiting);
  ASSERT_EQ(waiting.size(), 2u) << "the line stays on one line: " << testing::PrintToString(waiting);

  const Screen end = waitForPrompt(60);
  ASSERT_EQ(end.back(), "$") << testing::PrintToString(end);
  EXPECT_FALSE(showsProgress(end)) << testing::PrintToString(end);
  ASSERT_GE(end.size(), 4u) << testing::PrintToString(end);
  EXPECT_EQ(end[0], "$ $O list");
  // The bar starts at the first column where the line was: it was erased
  // and the cursor taken back.
  EXPECT_EQ(end[1], " Virtual machines  Total: 1  Run: 1");
  EXPECT_TRUE(shows(end, "test")) << testing::PrintToString(end);
  EXPECT_EQ(end[end.size() - 2].rfind("Error: " + mute_ + ": ", 0), 0u) << testing::PrintToString(end);

  const RunResult r = piped.get();
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.rfind("Error: " + mute_ + ": ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("\x1b"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("host…"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("hosts…"), std::string::npos) << r.err;
}

// Interrupted (Ctrl-C) or quit (Ctrl-\\) while it waits, orvo takes its
// line away before it dies of that signal: neither its count nor the
// terminal's echo of the key stays behind.
TEST_F(ProgressInTmux, ErasedWhenInterrupted) { endByKey("C-c", "status 130"); }
TEST_F(ProgressInTmux, ErasedWhenQuit) { endByKey("C-\\", "status 131"); }

// Narrowed while it waits, the terminal gets the line fitted to its new
// width at once, not when the next host answers (here: never before the
// deadline).
TEST_F(ProgressInTmux, RefittedAtOnceWhenTheTerminalIsResized) {
  startShell(roomyDeadline());
  const Screen waiting = tmux_.WaitUntil([](const Screen& screen) { return shows(screen, "1 of 2 hosts…"); });
  ASSERT_TRUE(shows(waiting, "1 of 2 hosts…")) << testing::PrintToString(waiting);
  tmux_.Call({"resize-window", "-x", "8"});
  const Screen narrow = tmux_.WaitUntil([](const Screen& screen) { return shows(screen, "1/2…"); });
  EXPECT_TRUE(shows(narrow, "1/2…")) << testing::PrintToString(narrow);
  EXPECT_FALSE(shows(narrow, "hos")) << testing::PrintToString(narrow);
}

// The node file of a host that answers when the test says: a FIFO, which
// libvirt's test driver opens and reads like a file, its helper waiting for
// the rest until the test has written it all. The test holds it open for
// writing from the start, so that the helper's open() never waits, and the
// answer, written while the helper is stopped, waits in the pipe.
class SlowNode {
 public:
  SlowNode() {
    // Read and write: an open that never waits for the other side.
    if (::mkfifo(path_.c_str(), 0600) == 0) fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~SlowNode() {
    if (writer_.valid()) writer_.wait();
    if (fd_ >= 0) ::close(fd_);
  }
  SlowNode(const SlowNode&) = delete;
  SlowNode& operator=(const SlowNode&) = delete;

  bool Ok() const { return fd_ >= 0; }
  std::string URI() const { return "test://" + path_; }

  // Writes the node on a thread of its own, as the helper takes it, then
  // closes: the end of the file. The thread gives up by itself after 120 s.
  void Answer() {
    std::string xml = "<node>";
    for (int i = 0; i < kMachines; ++i)
      xml += "<domain type='test'><name>" + Name(i) +
             "</name><memory>1048576</memory><vcpu>1</vcpu><os><type>hvm</type></os></domain>";
    xml += "</node>";
    const int fd = std::exchange(fd_, -1);
    writer_ = std::async(std::launch::async, [fd, xml] {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      for (size_t done = 0; done < xml.size() && std::chrono::steady_clock::now() < giveUp;) {
        pollfd out{fd, POLLOUT, 0};
        if (::poll(&out, 1, 100) <= 0) continue;
        const ssize_t n = ::write(fd, xml.data() + done, xml.size() - done);
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        if (n > 0) done += static_cast<size_t>(n);
      }
      ::close(fd);
    });
  }

  // Long names, so that few machines (each costs the helper time, more so
  // in a sanitized build) make more than a pipe holds: 250 lines of about
  // 300 bytes.
  static constexpr int kMachines = 250;
  static std::string Name(int i) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", i);
    return "vm-" + std::string(number) + "-" + std::string(240, 'n');
  }

 private:
  ScratchDir dir_{"orvo-slow"};
  std::string path_ = (dir_.path / "slow.xml").string();
  int fd_ = -1;
  std::future<void> writer_;
};

// Ctrl-Z while orvo waits on a slow host stops its helpers with it; the
// host answers while the job is stopped, for longer than the deadline;
// brought back with `fg`, orvo counts only the time it ran, and lists that
// host whole (every machine, more than a pipe holds), with status 0.
// Nothing of the run ran while it was stopped.
TEST_F(ProgressInTmux, StoppedLongerThanTheDeadlineThenContinued) {
  SlowNode slow;
  ASSERT_TRUE(slow.Ok());
  connect_ = "test:///default " + slow.URI();
  ScratchDir dir("orvo-stopped");
  const std::string listed = (dir.path / "listed").string();
  // The table goes to a file, to be read whole, at its natural width; the
  // progress line goes to standard error, the terminal. The deadline leaves
  // room for a loaded machine before the stop, and the rest of it after.
  constexpr int kDeadline = 15;
  startShell("ORVO_TIMEOUT=" + std::to_string(kDeadline) + " F='" + listed + "'", "$O list </dev/null >\"$F\"");
  const auto started = std::chrono::steady_clock::now();
  const Screen waiting = tmux_.WaitUntil([](const Screen& screen) { return shows(screen, "1 of 2 hosts…"); });
  ASSERT_TRUE(shows(waiting, "1 of 2 hosts…")) << testing::PrintToString(waiting);
  tmux_.Keys({"C-z"});
  const double before = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  Screen screen = waitForPrompt(30);
  ASSERT_EQ(screen.back(), "$") << testing::PrintToString(screen);
  // Taken off the screen while stopped, with the terminal's echo of the key.
  EXPECT_FALSE(showsProgress(screen)) << testing::PrintToString(screen);
  EXPECT_FALSE(shows(screen, "^Z")) << testing::PrintToString(screen);
  tmux_.Type("jobs -p");
  tmux_.Keys({"Enter"});
  screen = tmux_.WaitUntil(
      [](const Screen& s) { return s.size() > 2 && s.back() == "$" && s[s.size() - 2] != "$ jobs -p"; });
  ASSERT_GE(screen.size(), 2u);
  const pid_t orvo = static_cast<pid_t>(std::atol(screen[screen.size() - 2].c_str()));
  ASSERT_GT(orvo, 0) << testing::PrintToString(screen);

  // The slow host's helper is the one left, and is stopped, with all below
  // it, each time it is looked at: before its host answers, and after.
  std::set<pid_t> helpers;
  for (const ProcessEntry& p : AllProcesses())
    if (p.parent == orvo) helpers.insert(p.pid);
  EXPECT_EQ(helpers.size(), 1u) << Describe(ProcessesFrom(helpers));
  auto expectStopped = [&](const char* when) {
    const std::vector<ProcessEntry> below = ProcessesFrom(helpers);
    EXPECT_FALSE(below.empty()) << when;
    for (const ProcessEntry& p : below) EXPECT_EQ(p.state, 'T') << when << ": " << Describe(below);
  };
  expectStopped("before the answer");
  slow.Answer();
  const auto stoppedFor = std::chrono::duration<double>(kDeadline + 1 - before);
  std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::milliseconds>(stoppedFor));
  expectStopped("after the answer, past the deadline");

  tmux_.Type("fg");
  tmux_.Keys({"Enter"});
  const Screen end = waitForPrompt(60);
  ASSERT_EQ(end.back(), "$") << testing::PrintToString(end);
  EXPECT_FALSE(showsProgress(end)) << testing::PrintToString(end);
  EXPECT_FALSE(shows(end, "Error")) << testing::PrintToString(end);
  tmux_.Type("echo status $?");
  tmux_.Keys({"Enter"});
  const Screen told = tmux_.WaitUntil([](const Screen& s) { return shows(s, "status "); });
  EXPECT_TRUE(shows(told, "status 0")) << testing::PrintToString(told);

  // Both hosts whole: the test driver's own machine and all of the slow
  // host's.
  auto cell = [](std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
  };
  const std::string host = slow.URI();
  const size_t nameWidth = SlowNode::Name(0).size() + 2;
  const size_t hostWidth = host.size() + 2;
  std::string expected =
      " Virtual machines  Total: 251  Run: 251 \n\n"
      "Status   " +
      cell("Name", nameWidth) + "vCPU  Memory  Datastore  " + cell("Host", hostWidth) + "\n";
  for (size_t i = 0; i < 9 + nameWidth + 25 + hostWidth; ++i) expected += "\u2500";
  expected +=
      "\nRunning  " + cell("test", nameWidth) + "2     8                  " + cell("test:///default", hostWidth) + "\n";
  for (int i = 0; i < SlowNode::kMachines; ++i)
    expected +=
        "Running  " + cell(SlowNode::Name(i), nameWidth) + "1     1                  " + cell(host, hostWidth) + "\n";
  EXPECT_EQ(ReadFile(listed), expected);
  for (const ProcessEntry& p : ProcessesFrom(helpers)) ADD_FAILURE() << "left: " << Describe({p});
}

}  // namespace
}  // namespace orvo::e2e
