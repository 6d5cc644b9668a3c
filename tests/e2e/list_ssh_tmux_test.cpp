// `orvo list` typed at a shell prompt in a real terminal (tmux), with ssh
// hosts that would ask a question: one whose host key the client does not
// know, one that refuses the client's key and would take a password. Nobody
// answers here; what a person must see is no question, the reasons, a
// terminal as it was, and nothing orvo started left running. The failing
// hosts need no libvirt daemon: ssh gives up before reaching one.
#include <gtest/gtest.h>

#include <dirent.h>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/sshd_fixture.h"
#include "tests/support/tmux.h"
#include "tests/support/tools.h"

namespace orvo::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// orvo's wait for a helper.
constexpr auto kHelperDeadline = std::chrono::seconds(10);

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

// The fields of /proc/PID/stat that tell who a process belongs to.
struct Stat {
  int pid = 0;
  std::string name;
  char state = '?';
  int parent = 0;
  int group = 0;
  int session = 0;
};

// "PID (NAME) STATE PPID PGRP SESSION ..."; the name may hold blanks and
// parentheses, so it ends at the last ")".
std::optional<Stat> parseStat(const std::string& line) {
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  Stat s;
  s.pid = std::atoi(line.c_str());
  s.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 1));
  if (!(rest >> s.state >> s.parent >> s.group >> s.session)) return std::nullopt;
  return s;
}

// Every process on the machine but the zombies, which are gone but for
// being reaped.
std::vector<Stat> processes() {
  std::vector<Stat> all;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return all;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::string line = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
    if (auto s = parseStat(line); s && s->state != 'Z' && s->state != 'X') all.push_back(*s);
  }
  ::closedir(proc);
  return all;
}

// What the servers' ssh wrappers wrote as they started: each ssh, then the
// helper that started it.
struct Started {
  std::vector<Stat> ssh;
  std::vector<Stat> helpers;
};

Started readStartLog(const std::string& path, Started into) {
  std::istringstream log(ReadFile(path));
  std::string self;
  std::string parent;
  while (std::getline(log, self) && std::getline(log, parent)) {
    auto s = parseStat(self);
    auto p = parseStat(parent);
    if (s && p) {
      into.ssh.push_back(*s);
      into.helpers.push_back(*p);
    }
  }
  return into;
}

// The processes still there that orvo started: in a session or process
// group one of its helpers had, or below orvo or a helper.
std::vector<std::string> leftBehind(int orvo, const Started& started) {
  std::set<int> sessions;
  std::set<int> groups;
  std::set<int> roots = {orvo};
  for (const auto* list : {&started.ssh, &started.helpers}) {
    for (const Stat& s : *list) {
      sessions.insert(s.session);
      groups.insert(s.group);
      roots.insert(s.pid);
    }
  }
  const std::vector<Stat> all = processes();
  std::map<int, int> parents;
  for (const Stat& s : all) parents[s.pid] = s.parent;
  auto parentOf = [&](int pid) {
    auto found = parents.find(pid);
    return found == parents.end() ? 0 : found->second;
  };
  std::vector<std::string> found;
  for (const Stat& s : all) {
    std::string why;
    if (sessions.count(s.session)) why = "in session " + std::to_string(s.session) + ", a helper's";
    if (groups.count(s.group)) why = "in process group " + std::to_string(s.group) + ", a helper's";
    for (int pid = s.pid, hops = 0; pid > 1 && hops < 64; pid = parentOf(pid), ++hops) {
      if (roots.count(pid)) why = "below " + std::to_string(pid) + ", orvo or its helper";
    }
    if (!why.empty()) found.push_back(std::to_string(s.pid) + " (" + s.name + ") " + why);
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
    tmux.Type("ORVO_CONNECT='" + connect + "' " + ORVO_BINARY + " list");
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
  const int orvo = started.helpers[0].parent;
  for (const Stat& helper : started.helpers) {
    EXPECT_EQ(helper.name, "orvo-libvirt");
    EXPECT_EQ(helper.parent, orvo) << "both helpers are orvo's";
  }
  EXPECT_NE(orvo, typed.shellPid);

  // A process told to stop may take a moment to go.
  std::vector<std::string> left = leftBehind(orvo, started);
  for (int i = 0; i < 50 && !left.empty(); ++i) {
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
