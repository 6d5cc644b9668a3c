// Reading where a process belongs from its line of /proc/PID/stat.
#include "internal/process/process_stat.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace orvo::process {
namespace {

TEST(ProcessStat, ParsesTheFieldsAfterAnyName) {
  struct Case {
    const char* line;
    std::optional<ProcessStat> expected;
  } cases[] = {
      {"42 (ssh) S 7 42 42 0 -1 4194560 ...", ProcessStat{42, 'S', 7, 42, 42}},
      // Blanks, parentheses and ") " inside the name: it ends at the last ")".
      {"9 (a) b (c) Z 1 2 3 rest", ProcessStat{9, 'Z', 1, 2, 3}},
      {"9 ()) T 1 2 3", ProcessStat{9, 'T', 1, 2, 3}},
      {"9 (x) R 0 0 0\n", ProcessStat{9, 'R', 0, 0, 0}},
      {"", std::nullopt},
      {"9 (x) S 1 2", std::nullopt},      // no session
      {"9 (x)", std::nullopt},            // nothing after the name
      {"x9 (x) S 1 2 3", std::nullopt},   // no pid
      {"0 (x) S 1 2 3", std::nullopt},    // no process is 0
      {"9 x) S 1 2 3", std::nullopt},     // no opening parenthesis
      {"9 (x) S one 2 3", std::nullopt},  // a parent that is no number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<ProcessStat> got = ParseProcessStat(c.line);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->pid, c.expected->pid);
    EXPECT_EQ(got->state, c.expected->state);
    EXPECT_EQ(got->parent, c.expected->parent);
    EXPECT_EQ(got->group, c.expected->group);
    EXPECT_EQ(got->session, c.expected->session);
  }
}

TEST(ProcessStat, ThisProcessAsTheSystemSeesIt) {
  const std::optional<ProcessStat> self = ReadProcessStat(::getpid());
  ASSERT_TRUE(self.has_value());
  EXPECT_EQ(self->pid, ::getpid());
  EXPECT_EQ(self->state, 'R');
  EXPECT_EQ(self->parent, ::getppid());
  EXPECT_EQ(self->group, ::getpgrp());
  EXPECT_EQ(self->session, ::getsid(0));
  EXPECT_FALSE(ReadProcessStat(-1).has_value());
}

}  // namespace
}  // namespace orvo::process
