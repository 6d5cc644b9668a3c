#pragma once

// Helpers of the runner's tests: running a piece of the test in a process
// of its own (for what would end or change the test process itself), and
// scratch files.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "internal/process/run_children.h"

namespace orvo::process::testing {

inline std::vector<std::string> Shell(const std::string& script, std::vector<std::string> args = {}) {
  std::vector<std::string> argv = {"/bin/sh", "-c", script, "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// A runner test run twice: learning of a child's end from the system's exit
// descriptor, and by asking now and then, as on a system that has none.
class ExitWatchModes : public ::testing::TestWithParam<bool> {
 protected:
  // A deadline far beyond what any child here needs, even on a loaded
  // machine running hundreds of them at once: only the tests of deadlines
  // set a short one of their own.
  ChildLimits limits() const {
    ChildLimits l;
    l.deadline = std::chrono::minutes(5);
    l.watchExits = GetParam();
    return l;
  }
};

inline std::string ExitWatchName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "ExitDescriptor" : "Polling";
}

struct Forked {
  int status = -1;   // as waitpid gives it
  std::string text;  // what the body wrote to its descriptor
  bool timedOut = false;
};

// Runs `body` in a forked process, handing it a descriptor whose bytes come
// back in `text`; the process ends when the body returns. Killed after
// `limit`.
inline Forked RunForked(const std::function<void(int fd)>& body,
                        std::chrono::seconds limit = std::chrono::seconds(20)) {
  Forked result;
  int fds[2];
  if (::pipe(fds) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    body(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      result.text.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(fds[0]);
  while (::waitpid(pid, &result.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= giveUp) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &result.status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return result;
}

inline void WriteText(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// A file name of its own: tests run in parallel, each case in a process.
inline std::string ScratchFile() {
  std::string name = (std::filesystem::temp_directory_path() / "orvo-process-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd >= 0) ::close(fd);
  return name;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The numbers in `text`, in order.
inline std::vector<pid_t> Pids(const std::string& text) {
  std::vector<pid_t> pids;
  std::istringstream in(text);
  for (long pid; in >> pid;) pids.push_back(static_cast<pid_t>(pid));
  return pids;
}

}  // namespace orvo::process::testing
