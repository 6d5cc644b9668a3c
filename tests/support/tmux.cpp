/*
 * Drives a private tmux server from the outside: each action is one run of the tmux client through
 * Call, which picks the server by socket_. The constructor only finds the program and chooses the
 * socket name, so Start has to come before typing or capturing. Start also records the socket's
 * path, which the destructor unlinks after stopping the server.
 */
#include "tests/support/tmux.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/tools.h"

namespace orvo::e2e {

std::vector<std::string> ScreenLines(const std::string& capture) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < capture.size()) {
    std::size_t end = capture.find('\n', start);
    if (end == std::string::npos) end = capture.size();
    std::string line = capture.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

Tmux::Tmux(const std::string& name) : program_(FindProgram("tmux")) {
  static int count = 0;
  // The process id keeps test programs running side by side apart, and the counter does the same
  // for servers within one process.
  socket_ = "orvo-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
}

Tmux::~Tmux() {
  if (program_.empty()) return;
  Call({"kill-server"});
  if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
}

RunResult Tmux::Call(std::vector<std::string> args) {
  RunOptions options;
  options.program = program_;
  // An empty configuration keeps the settings of whoever runs the tests out of the pane.
  options.args = {"-L", socket_, "-f", "/dev/null"};
  options.args.insert(options.args.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
  options.env = {{"PATH", "/usr/bin:/bin"}, {"TMUX_TMPDIR", ::testing::TempDir()}};
  return RunProcess(options);
}

void Tmux::Start(int columns, const std::string& command, int rows) {
  RunResult result = Call({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), command});
  // On failure this returns from Start with socketPath_ still empty, and the destructor then skips
  // the unlink.
  ASSERT_EQ(result.status, 0) << result.err;
  socketPath_ = Call({"display-message", "-p", "#{socket_path}"}).out;
  while (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
}

void Tmux::Type(const std::string& text) { Call({"send-keys", "-l", text}); }

void Tmux::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  Call(std::move(args));
}

std::string Tmux::Capture(const std::vector<std::string>& flags) {
  std::vector<std::string> args = {"capture-pane", "-p"};
  args.insert(args.end(), flags.begin(), flags.end());
  return Call(std::move(args)).out;
}

void Tmux::Clear() {
  Keys({"C-u", "C-l"});
  EXPECT_EQ(WaitFor({"$"}), std::vector<std::string>{"$"});
}

}  // namespace orvo::e2e
