// The progress line: its exact bytes ("…" is U+2026, ESC[K erases to the end
// of the line), when it is wanted, and that the view erases only what it
// showed.
#include "internal/views/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "internal/output/sink.h"

namespace orvo::views {
namespace {

TEST(ProgressLine, ExactBytes) {
  struct Case {
    std::size_t answered, total;
    int columns;
    std::string bytes;
  };
  const Case cases[] = {
      {0, 2, 80, "\r0 of 2 hosts…\x1b[K"},
      {12, 32, 80, "\r12 of 32 hosts…\x1b[K"},
      {0, 1, 80, "\r0 of 1 host…\x1b[K"},  // one host: singular
      {1, 1, 80, "\r1 of 1 host…\x1b[K"},
      {250, 250, 80, "\r250 of 250 hosts…\x1b[K"},
      {3, 8, 0, "\r3 of 8 hosts…\x1b[K"},       // width unknown: the whole text
      {12, 32, 16, "\r12 of 32 hosts…\x1b[K"},  // 15 cells, one left free
      {12, 32, 15, "\r12/32…\x1b[K"},           // 15 cells would reach the last column
      {12, 32, 7, "\r12/32…\x1b[K"},
      {12, 32, 6, "\r12/32\x1b[K"},
      {12, 32, 5, "\r\x1b[K"},  // nothing fits: the line is only erased
      {12, 32, 1, "\r\x1b[K"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressLine(c.answered, c.total, c.columns), c.bytes)
        << c.answered << " of " << c.total << " in " << c.columns << " columns";
  }
  EXPECT_EQ(kProgressErase, "\r\x1b[K");
}

// A pseudo-terminal `columns` wide, its slave side open.
struct Pty {
  int master = -1;
  int slave = -1;
  explicit Pty(int columns) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    if (slave >= 0) ::ioctl(slave, TIOCSWINSZ, &size);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
};

TEST(ProgressWanted, OnlyOnATerminalThatCanEraseALine) {
  Pty pty(80);
  ASSERT_GE(pty.slave, 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  using Vars = std::map<std::string, std::string>;
  struct Case {
    bool terminal;
    Vars env;
    bool wanted;
  };
  const Case cases[] = {
      {true, {{"TERM", "xterm-256color"}}, true},
      {true, {{"TERM", "vt100"}}, true},                     // no colour, but it erases lines
      {true, {{"TERM", "xterm"}, {"NO_COLOR", "1"}}, true},  // the line carries no colour
      {true, {{"TERM", "xterm"}, {"CI", "true"}}, false},    // CI counts as no terminal
      {true, {{"TERM", "dumb"}}, false},
      {true, {{"TERM", ""}}, false},
      {true, {}, false},  // TERM unset
      {false, {{"TERM", "xterm-256color"}}, false},
      {false, {{"TERM", "xterm"}, {"CLICOLOR_FORCE", "1"}}, false},  // forcing colour forces no line
  };
  for (const Case& c : cases) {
    const style::EnvironmentReader env = [&c](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    std::string what = c.terminal ? "terminal" : "pipe";
    for (const auto& [name, value] : c.env) what += " " + name + "=" + value;
    EXPECT_EQ(ProgressWanted(c.terminal ? pty.slave : fds[1], env), c.wanted) << what;
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

// Standard error captured, and its descriptor on a pseudo-terminal of a
// given width while the view runs, so that the width it fits to is known.
class ProgressView : public ::testing::Test {
 protected:
  void SetUp() override { output::Stderr().capture = &err_; }
  void TearDown() override { output::Stderr().capture = nullptr; }

  // Runs `body` with descriptor 2 on a terminal `columns` wide.
  template <typename Body>
  void onTerminal(int columns, Body body) {
    Pty pty(columns);
    ASSERT_GE(pty.slave, 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(pty.slave, STDERR_FILENO);
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }

  std::string err_;
};

TEST_F(ProgressView, FitsToTheWidthOfStandardErrorAndErasesWhatItShowed) {
  Progress progress{true, false};
  onTerminal(10, [&] {
    ShowProgress(progress, 0, 32);
    ShowProgress(progress, 12, 32);
    EraseProgress(progress);
    EraseProgress(progress);  // already gone: nothing more
  });
  EXPECT_EQ(err_, "\r0/32…\x1b[K\r12/32…\x1b[K\r\x1b[K");
  EXPECT_FALSE(progress.shown);
}

TEST_F(ProgressView, NothingWhenNotShownOrNotWanted) {
  Progress fast{true, false};
  EraseProgress(fast);  // no host was slow enough: nothing to erase
  Progress unwanted{false, false};
  ShowProgress(unwanted, 1, 2);
  EraseProgress(unwanted);
  EXPECT_EQ(err_, "");
}

}  // namespace
}  // namespace orvo::views
