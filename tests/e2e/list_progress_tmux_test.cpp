// The progress line in a real terminal: tmux runs `orvo list` over a good
// libvirt URI (the test driver, no daemon) and one to a port that accepts
// and never answers, so that the run waits its whole deadline. "…" is
// U+2026; ESC is written "\x1b".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

  // An interactive shell in a pane 80 columns wide, with a prompt "$" and
  // the program's path in $O.
  void startShell() {
    tmux_.Start(80, "env -i TERM=xterm-256color PATH=/usr/bin:/bin PS1='$ ' O='" + std::string(ORVO_BINARY) +
                        "' ORVO_CONNECT='" + connect_ + "' /bin/sh -i");
    ASSERT_EQ(tmux_.WaitFor({"$"}), Screen{"$"});
    tmux_.Type("$O list");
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

  // Sends `key` while orvo waits; it must end as the signal would end it,
  // with nothing of its own on the screen.
  void endByKey(const std::string& key, const std::string& status) {
    startShell();
    const Screen waiting = tmux_.WaitUntil([](const Screen& screen) { return shows(screen, "1 of 2 hosts…"); });
    ASSERT_TRUE(shows(waiting, "1 of 2 hosts…")) << testing::PrintToString(waiting);
    tmux_.Keys({key});
    const Screen end = waitForPrompt(20);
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
    return RunProcess(options);
  });

  startShell();
  const Screen waiting = tmux_.WaitUntil([](const Screen& screen) { return shows(screen, "1 of 2 hosts…"); });
  EXPECT_TRUE(shows(waiting, "1 of 2 hosts…")) << testing::PrintToString(waiting);
  ASSERT_EQ(waiting.size(), 2u) << "the line stays on one line: " << testing::PrintToString(waiting);

  const Screen end = waitForPrompt(40);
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
  startShell();
  const Screen waiting = tmux_.WaitUntil([](const Screen& screen) { return shows(screen, "1 of 2 hosts…"); });
  ASSERT_TRUE(shows(waiting, "1 of 2 hosts…")) << testing::PrintToString(waiting);
  tmux_.Call({"resize-window", "-x", "8"});
  const Screen narrow = tmux_.WaitUntil([](const Screen& screen) { return shows(screen, "1/2…"); });
  EXPECT_TRUE(shows(narrow, "1/2…")) << testing::PrintToString(narrow);
  EXPECT_FALSE(shows(narrow, "hos")) << testing::PrintToString(narrow);
}

// Ctrl-Z while orvo waits stops its helpers with it; stopped for longer
// than the deadline and then brought back with `fg`, it lists the host that
// answered, and the silent host still gets the whole deadline of running
// time before its line says so.
TEST_F(ProgressInTmux, StoppedLongerThanTheDeadlineThenContinued) {
  startShell();
  const auto started = std::chrono::steady_clock::now();
  const Screen waiting = tmux_.WaitUntil([](const Screen& screen) { return shows(screen, "1 of 2 hosts…"); });
  ASSERT_TRUE(shows(waiting, "1 of 2 hosts…")) << testing::PrintToString(waiting);
  tmux_.Keys({"C-z"});
  const auto stopped = std::chrono::steady_clock::now();
  Screen screen = waitForPrompt(10);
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

  // Past the deadline while stopped: the silent host's helper is still
  // there, and nothing of it ran (stopped, or a shell held by a stopped
  // child).
  std::this_thread::sleep_for(std::chrono::seconds(11));
  std::set<pid_t> helpers;
  for (const ProcessEntry& p : AllProcesses())
    if (p.parent == orvo) helpers.insert(p.pid);
  const std::vector<ProcessEntry> below = ProcessesFrom(helpers);
  EXPECT_EQ(helpers.size(), 1u) << Describe(below);
  for (const ProcessEntry& p : below) EXPECT_TRUE(p.state == 'T' || p.state == 'D') << Describe(below);

  tmux_.Type("fg");
  tmux_.Keys({"Enter"});
  const auto continued = std::chrono::steady_clock::now();
  const Screen end = waitForPrompt(30);
  const double before = std::chrono::duration<double>(stopped - started).count();
  const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - continued).count();
  EXPECT_GT(before + after, 9.0);  // the deadline's 10 s, measured roughly
  EXPECT_EQ(end.back(), "$") << testing::PrintToString(end);
  EXPECT_TRUE(shows(end, " Virtual machines  Total: 1  Run: 1")) << testing::PrintToString(end);
  EXPECT_TRUE(shows(end, "Error: " + mute_ + ": no answer within 10 s (ORVO_TIMEOUT)")) << testing::PrintToString(end);
  EXPECT_FALSE(showsProgress(end)) << testing::PrintToString(end);
  for (const ProcessEntry& p : ProcessesFrom(helpers)) ADD_FAILURE() << "left: " << Describe({p});
}

}  // namespace
}  // namespace orvo::e2e
