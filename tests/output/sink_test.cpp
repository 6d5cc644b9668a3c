// The sinks every writer goes through: whole texts delivered, the first
// failure remembered, nothing written after it; and the exit path.
#include "internal/output/sink.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <thread>

#include "internal/output/exit.h"

namespace orvo::output {
namespace {

TEST(Sink, CaptureCollectsEverything) {
  std::string text;
  Sink sink{-1, &text};
  Write(sink, "a");
  Write(sink, "");
  Write(sink, std::string_view("b\0c", 3));
  EXPECT_EQ(text, std::string("ab\0c", 4));
  EXPECT_EQ(sink.error, 0);
}

TEST(Sink, DeliversALargeTextThroughAPipeInFull) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  });
  std::string text(3 << 20, 'x');  // far beyond a pipe's buffer: many short writes
  for (std::size_t i = 0; i < text.size(); i += 997) text[i] = static_cast<char>('a' + i % 26);
  Sink sink{fds[1]};
  Write(sink, text);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(sink.error, 0);
  EXPECT_TRUE(received == text) << received.size() << " of " << text.size() << " bytes";
}

TEST(Sink, RemembersTheFirstFailureAndStopsWriting) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  Sink sink{full};
  Write(sink, "lost");
  EXPECT_EQ(sink.error, ENOSPC);

  // Pointed elsewhere, a failed sink still drops text: it failed once.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  sink.fd = fds[1];
  Write(sink, "after");
  ::close(fds[1]);
  char buffer[8];
  EXPECT_EQ(::read(fds[0], buffer, sizeof buffer), 0);
  ::close(fds[0]);
  ::close(full);

  Sink closed{-1};
  Write(closed, "x");
  EXPECT_EQ(closed.error, EBADF);
}

TEST(Sink, ProcessSinksAreStandardOutputAndError) {
  EXPECT_EQ(Stdout().fd, STDOUT_FILENO);
  EXPECT_EQ(Stderr().fd, STDERR_FILENO);
  EXPECT_EQ(&Stdout(), &Stdout());
}

struct Exited {
  int status;
};
[[noreturn]] void throwing(int status) { throw Exited{status}; }

TEST(Exit, GoesThroughTheInstalledHandler) {
  EXPECT_EQ(SetExitHandler(throwing), nullptr);
  int status = -1;
  try {
    Exit(7);
  } catch (const Exited& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 7);
  EXPECT_EQ(SetExitHandler(nullptr), &throwing);
  // Without a handler the process ends with the status.
  EXPECT_EXIT(Exit(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace orvo::output
