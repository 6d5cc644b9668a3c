// The terminal width the table is fitted to, read from a real
// pseudo-terminal.
#include "internal/style/terminal_size.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace orvo::style {
namespace {

TEST(QueryTerminalSizeTest, ReadsTheWindowSizeOfATerminal) {
  struct Case {
    unsigned short columns, rows;
  } cases[] = {{80, 24}, {40, 10}, {1, 1}, {65535, 65535}};  // the widest a driver reports
  for (const Case& c : cases) {
    int master = -1, slave = -1;
    struct winsize size {};
    size.ws_col = c.columns;
    size.ws_row = c.rows;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    TerminalSize got = QueryTerminalSize(slave);
    EXPECT_EQ(got.columns, c.columns);
    EXPECT_EQ(got.rows, c.rows);
    EXPECT_EQ(got.error, 0);
    ::close(slave);
    ::close(master);
  }
}

TEST(QueryTerminalSizeTest, NoTerminalGivesZeroAndTheError) {
  int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  TerminalSize file = QueryTerminalSize(null);
  ::close(null);
  EXPECT_EQ(file.columns, 0);
  EXPECT_EQ(file.rows, 0);
  EXPECT_EQ(file.error, ENOTTY);

  TerminalSize closed = QueryTerminalSize(-1);
  EXPECT_EQ(closed.columns, 0);
  EXPECT_EQ(closed.error, EBADF);
}

}  // namespace
}  // namespace orvo::style
