#pragma once

// What the shell tests share: a sandbox directory that holds the program in a
// directory whose name has a space, the generated scripts, and a tmux server
// of its own in which an interactive shell is typed into and read back.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/run_orvo.h"

namespace orvo::e2e::completion {

inline std::string ReadFile(const std::string& path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return text;
}

inline void WriteFile(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

inline bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// A program found on the usual paths, or "" when this machine lacks it.
inline std::string FindProgram(const std::string& name) {
  for (const char* dir : {"/usr/local/bin/", "/usr/bin/", "/bin/", "/opt/homebrew/bin/"}) {
    std::string path = dir + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

inline RunResult RunProgram(std::vector<std::string> args, std::string program,
                     std::vector<std::pair<std::string, std::string>> env = {}) {
  RunOptions options;
  options.program = std::move(program);
  options.args = std::move(args);
  options.env = std::move(env);
  if (options.env.empty()) options.env = {{"PATH", "/usr/bin:/bin"}};
  return RunProcess(options);
}

// A directory of its own for one test: "<dir>/bin dir/orvo" is a link to
// the program, and "<dir>/<shell>.script" and "<dir>/<shell>-nodesc.script"
// hold what `orvo completion <shell>` writes, without and with
// --no-descriptions.
struct Sandbox {
  std::string dir;
  std::string binDir;
  std::string program;

  Sandbox() {
    std::string pattern = ::testing::TempDir() + "orvo-shell-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    dir = pattern;
    binDir = dir + "/bin dir";
    ::mkdir(binDir.c_str(), 0755);
    program = binDir + "/orvo";
    if (::symlink(ORVO_BINARY, program.c_str()) != 0) ADD_FAILURE() << "symlink";
  }

  ~Sandbox() { RunProgram({"-rf", "--", dir}, "/bin/rm"); }

  // Writes the script for `shell` and returns its path.
  std::string Script(const std::string& shell, bool descriptions = true) {
    std::vector<std::string> args = {"completion", shell};
    if (!descriptions) args.push_back("--no-descriptions");
    RunResult result = RunProgram(args, program);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::string path = dir + "/" + shell + (descriptions ? "" : "-nodesc") + ".script";
    WriteFile(path, result.out);
    return path;
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }
};

// Debug logs that cannot take a line, each a way a user may name one by
// mistake. Completion must go on with any of them, at once and without a word
// on the command line.
struct UnwritableLog {
  std::string what;
  std::string path;
};

inline std::vector<UnwritableLog> UnwritableLogs(const Sandbox& sandbox) {
  std::string fifo = sandbox.Path("nobody-reads");
  if (!Exists(fifo) && ::mkfifo(fifo.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << fifo;
  return {
      {"a directory", sandbox.dir},
      {"a file in a missing directory", sandbox.Path("missing/debug.log")},
      {"a device that takes nothing", "/dev/full"},
      {"a named pipe that nobody reads", fifo},
  };
}

// Lines of a captured pane without the blanks at their ends, and without
// the empty lines below the last one written.
inline std::vector<std::string> ScreenLines(const std::string& capture) {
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

// One tmux server on a socket of its own, running one interactive shell.
struct Tmux {
  std::string tmux = FindProgram("tmux");
  std::string socket;

  // A socket per server: a server being shut down must not meet the next.
  explicit Tmux(const std::string& name) {
    static int count = 0;
    socket = "orvo-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
  }
  ~Tmux() {
    if (!tmux.empty()) Call({"kill-server"});
  }

  RunResult Call(std::vector<std::string> args) {
    std::vector<std::string> all = {"-L", socket, "-f", "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(all, tmux, {{"PATH", "/usr/bin:/bin"}, {"TMUX_TMPDIR", ::testing::TempDir()}});
  }

  // `command` runs in a pane `columns` wide; it is run by /bin/sh.
  void Start(int columns, const std::string& command) {
    RunResult result = Call({"new-session", "-d", "-x", std::to_string(columns), "-y", "30",
                             command});
    ASSERT_EQ(result.status, 0) << result.err;
  }

  void Type(const std::string& text) { Call({"send-keys", "-l", text}); }
  void Keys(std::vector<std::string> keys) {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    Call(args);
  }

  std::vector<std::string> Screen() { return ScreenLines(Call({"capture-pane", "-p"}).out); }

  // Reads the pane until `done` holds for it or ten seconds have gone by,
  // and returns what it showed last.
  template <typename Done>
  std::vector<std::string> WaitUntil(Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> screen = Screen();
    while (!done(screen) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      screen = Screen();
    }
    return screen;
  }

  std::vector<std::string> WaitFor(const std::vector<std::string>& expected) {
    return WaitUntil([&](const std::vector<std::string>& screen) { return screen == expected; });
  }

  // An empty line after the prompt: the shell is ready for the next case.
  void Clear() {
    Keys({"C-u", "C-l"});
    EXPECT_EQ(WaitFor({"$"}), std::vector<std::string>{"$"});
  }
};

// Single quotes for /bin/sh; the sandbox paths hold none.
inline std::string ShellQuote(const std::string& text) { return "'" + text + "'"; }

}  // namespace orvo::e2e::completion
