#pragma once

// A tmux server of its own running one pane, for tests that type into a real
// terminal and read back what a person would see there.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_orvo.h"

namespace orvo::e2e {

// Lines of a captured pane without the blanks at their ends, and without
// the empty lines below the last one written.
std::vector<std::string> ScreenLines(const std::string& capture);

class Tmux {
 public:
  // `name` goes into the server's socket name; each server gets a socket of
  // its own, so that one being shut down never meets the next.
  explicit Tmux(const std::string& name);
  // Stops the server and removes the socket file it leaves behind.
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // tmux with these arguments, talking to this server.
  RunResult Call(std::vector<std::string> args);

  // Starts the pane, `columns` by `rows`; `command` is run by the shell.
  void Start(int columns, const std::string& command, int rows = 30);

  void Type(const std::string& text);               // literally, as typed
  void Keys(const std::vector<std::string>& keys);  // key names: "Tab", "C-u"

  // The pane as capture-pane prints it with `flags` ("-e": with colours,
  // "-N": with the blanks at line ends).
  std::string Capture(const std::vector<std::string>& flags = {});
  std::vector<std::string> Screen() { return ScreenLines(Capture()); }

  // Reads the pane until `done` holds for it or a minute has gone by (room
  // for a loaded machine), and returns what it showed last.
  template <typename Done>
  std::vector<std::string> WaitUntil(Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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

  // Empties the line after a "$" prompt, so that the shell is ready for the
  // next case.
  void Clear();

 private:
  std::string program_;
  std::string socket_;
  std::string socketPath_;
};

}  // namespace orvo::e2e
