// `orvo list` typed at a shell prompt in a real terminal (tmux), with ssh
// hosts that would ask a question: one whose host key the client does not
// know, one that refuses the client's key and would take a password. Nobody
// answers here; what a person must see is no question, the reasons, a
// terminal as it was, and nothing orvo started left running. The failing
// hosts need no libvirt daemon: ssh gives up before reaching one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process_tree.h"
#include "tests/support/sshd_fixture.h"
#include "tests/support/tmux.h"
#include "tests/support/tools.h"

namespace orvo::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// orvo's wait for a helper here (ORVO_TIMEOUT): far more than ssh takes to
// give up even on a loaded machine, so that meeting it means orvo waited.
constexpr auto kHelperDeadline = std::chrono::seconds(60);

std::string unavailable() {
#ifndef ORVO_LIBVIRT_BINARY
  return "orvo-libvirt was not built (Debian: libvirt-dev libxml2-dev pkg-config)";
#endif
  if (!IsInstalled("tmux")) return "tmux is not installed";
  if (!IsInstalled("bash")) return "bash is not installed";
  return SshServerUnavailable();
}

// Skips with the reason, or fails under CI=true, which has every part.
#define ORVO_SKIP_OR_FAIL_IF_UNAVAILABLE()                             \
  do {                                                                 \
    const std::string why_ = unavailable();                            \
    if (!why_.empty()) {                                               \
      const char* ci_ = std::getenv("CI");                             \
      if (ci_ != nullptr && std::string(ci_) == "true") {              \
        GTEST_FAIL() << why_ << " (CI=true: every part must be here)"; \
      }                                                                \
      GTEST_SKIP() << why_;                                            \
    }                                                                  \
  } while (false)

// What the servers' ssh wrappers wrote as they started: each ssh, then the
// helper that started it.
struct Started {
  std::vector<ProcessEntry> ssh;
  std::vector<ProcessEntry> helpers;
};

Started readStartLog(const std::string& path, Started into) {
  std::istringstream log(ReadFile(path));
  std::string self;
  std::string parent;
  while (std::getline(log, self) && std::getline(log, parent)) {
    auto s = ParseStat(self);
    auto p = ParseStat(parent);
    if (s && p) {
      into.ssh.push_back(*s);
      into.helpers.push_back(*p);
    }
  }
  return into;
}

// The processes still there that orvo started: in a session or process
// group one of its helpers had, or below orvo or a helper. Zombies are gone
// but for being reaped.
std::vector<std::string> leftBehind(pid_t orvo, const Started& started) {
  std::set<pid_t> roots = {orvo};
  for (const auto* list : {&started.ssh, &started.helpers}) {
    for (const ProcessEntry& s : *list) roots.insert({s.pid, s.group, s.session});
  }
  std::vector<std::string> found;
  for (const ProcessEntry& p : ProcessesFrom(roots)) {
    if (p.state != 'Z' && p.state != 'X') found.push_back(std::to_string(p.pid) + " (" + p.name + ")");
  }
  return found;
}

bool shows(const std::vector<std::string>& screen, const std::string& text) {
  for (const std::string& line : screen) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& screen) {
  std::string text;
  for (const std::string& line : screen) text += line + "\n";
  return text;
}

// What one `orvo list` typed at the prompt left on the screen.
struct Typed {
  std::vector<std::string> screen;  // wrapped lines joined
  Clock::duration took{};
  bool ended = false;  // the prompt came back
  int shellPid = 0;
};

class SshThatWouldAsk : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVO_SKIP_OR_FAIL_IF_UNAVAILABLE();
    std::string error;
    known_ = SshServer::Start(&error);
    ASSERT_NE(known_, nullptr) << error;
    stranger_ = SshServer::Start(&error, {.hostKeyKnown = false});
    ASSERT_NE(stranger_, nullptr) << error;
  }

  // Types `ORVO_CONNECT='...' orvo list` at a bash prompt and waits for the
  // prompt to come back, for twice orvo's deadline at most.
  Typed typeList(Tmux& tmux, const std::string& connect) {
    Typed typed;
    // Nothing of the user's: no profile, no ssh agent, HOME of the test's own.
    tmux.Start(200,
               "env -i PATH=/usr/bin:/bin TERM=xterm-256color HOME=" + home_.path.string() +
                   " PS1='$ ' bash --norc --noprofile",
               40);
    tmux.WaitFor({"$"});
    typed.shellPid = std::atoi(tmux.Call({"display-message", "-p", "#{pane_pid}"}).out.c_str());
    tmux.Type("ORVO_TIMEOUT=" + std::to_string(kHelperDeadline.count()) + " ORVO_CONNECT='" + connect + "' " +
              ORVO_BINARY + " list");
    const Clock::time_point start = Clock::now();
    tmux.Keys({"Enter"});
    const Clock::time_point limit = start + 2 * kHelperDeadline;
    for (;;) {
      typed.screen = ScreenLines(tmux.Capture({"-J"}));
      typed.ended = typed.screen.size() > 1 && typed.screen.back() == "$";
      if (typed.ended || Clock::now() > limit) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    typed.took = Clock::now() - start;
    return typed;
  }

  std::string uris() {
    unknownHost_ = stranger_->LibvirtUri("/nonexistent/libvirt-sock");
    refusedKey_ = known_->LibvirtUri("/nonexistent/libvirt-sock", known_->RefusedKeyFile());
    return unknownHost_ + " " + refusedKey_;
  }

  ScratchDir home_{"orvo-home"};
  std::unique_ptr<SshServer> known_;
  std::unique_ptr<SshServer> stranger_;
  std::string unknownHost_;
  std::string refusedKey_;
};

TEST_F(SshThatWouldAsk, NeverAsksAndLeavesTheTerminalAsItWas) {
  Tmux tmux("ssh-asks");
  const Typed typed = typeList(tmux, uris());
  const std::string screen = joined(typed.screen);
  ASSERT_TRUE(typed.ended) << screen;
  EXPECT_LT(typed.took, kHelperDeadline) << "orvo waited for its deadline:\n" << screen;
  // ssh's questions, and the lines it writes before asking about a host key.
  for (const char* question :
       {"The authenticity of host", "Are you sure you want to continue connecting", "password:", "no answer within"}) {
    EXPECT_FALSE(shows(typed.screen, question)) << question << ":\n" << screen;
  }
  // ssh's own reasons, each in its host's error line.
  EXPECT_TRUE(shows(typed.screen, "Error: " + unknownHost_ +
                                      ": Cannot recv data: Host key verification failed.: "
                                      "Connection reset by peer"))
      << screen;
  EXPECT_TRUE(shows(typed.screen, "Error: " + refusedKey_ +
                                      ": Cannot recv data: root@127.0.0.1: Permission denied (publickey,password).: "
                                      "Connection reset by peer"))
      << screen;

  // Echo is on: a password question would have turned it off and left it so.
  tmux.Clear();
  tmux.Type("stty -a");
  tmux.Keys({"Enter"});
  std::vector<std::string> stty = tmux.WaitUntil([](const auto& lines) { return shows(lines, "icanon"); });
  std::set<std::string> settings;
  std::istringstream words(joined(stty));
  for (std::string word; words >> word;) settings.insert(word);
  EXPECT_EQ(settings.count("echo"), 1u) << joined(stty);
  EXPECT_EQ(settings.count("-echo"), 0u) << joined(stty);

  // The next command arrives whole: an ssh still reading the terminal would
  // take its first character ("cho: command not found").
  tmux.Clear();
  tmux.Type("echo hello");
  tmux.Keys({"Enter"});
  EXPECT_EQ(tmux.WaitFor({"$ echo hello", "hello", "$"}), (std::vector<std::string>{"$ echo hello", "hello", "$"}));
}

// Recorded while orvo ran: each ssh (by the servers' wrappers as it started)
// and the helper above it; orvo is that helper's parent.
TEST_F(SshThatWouldAsk, NothingItStartedRemains) {
  Tmux tmux("ssh-left");
  const Typed typed = typeList(tmux, uris());
  ASSERT_TRUE(typed.ended) << joined(typed.screen);
  const Started started = readStartLog(stranger_->StartLog(), readStartLog(known_->StartLog(), {}));
  ASSERT_EQ(started.ssh.size(), 2u) << "one ssh for each URI";
  const pid_t orvo = started.helpers[0].parent;
  for (const ProcessEntry& helper : started.helpers) {
    EXPECT_EQ(helper.name, "orvo-libvirt");
    EXPECT_EQ(helper.parent, orvo) << "both helpers are orvo's";
  }
  EXPECT_NE(orvo, typed.shellPid);

  // A process told to stop may take a moment to go.
  std::vector<std::string> left = leftBehind(orvo, started);
  for (int i = 0; i < 1500 && !left.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    left = leftBehind(orvo, started);
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}

// libvirt's own ssh clients are given no way to ask, so they need no
// parameter: a host that would ask fails at once in their words.
TEST_F(SshThatWouldAsk, LibsshTransportsNeverAskEither) {
  auto uri = [](const char* transport, const SshServer& server, const std::string& key) {
    return std::string("qemu+") + transport + "://root@127.0.0.1:" + std::to_string(server.Port()) +
           "/session?socket=/nonexistent/libvirt-sock&keyfile=" + key + "&known_hosts=" + server.KnownHosts();
  };
  const std::string unknownHost = uri("libssh", *stranger_, stranger_->KeyFile());
  const std::string refusedKey = uri("libssh", *known_, known_->RefusedKeyFile());
  const std::string unknownHost2 = uri("libssh2", *stranger_, stranger_->KeyFile());
  const std::string refusedKey2 = uri("libssh2", *known_, known_->RefusedKeyFile());
  Tmux tmux("libssh-asks");
  const Typed typed = typeList(tmux, unknownHost + " " + refusedKey + " " + unknownHost2 + " " + refusedKey2);
  const std::string screen = joined(typed.screen);
  ASSERT_TRUE(typed.ended) << screen;
  EXPECT_LT(typed.took, kHelperDeadline) << screen;
  for (const char* question : {"continue connecting", "password:", "passphrase", "no answer within"}) {
    EXPECT_FALSE(shows(typed.screen, question)) << question << ":\n" << screen;
  }
  const std::string hostKey = ": No user interaction callback provided: Can't verify the session host key";
  const std::string refused = ": Can't perform authentication: Authentication callback not provided";
  EXPECT_TRUE(shows(typed.screen, "Error: " + unknownHost + ": libssh transport error" + hostKey)) << screen;
  EXPECT_TRUE(shows(typed.screen, "Error: " + refusedKey + ": libssh transport error" + refused)) << screen;
  EXPECT_TRUE(shows(typed.screen, "Error: " + unknownHost2 + ": SSH transport error" + hostKey)) << screen;
  EXPECT_TRUE(shows(typed.screen, "Error: " + refusedKey2 + ": SSH transport error" + refused)) << screen;
}

}  // namespace
}  // namespace orvo::e2e
