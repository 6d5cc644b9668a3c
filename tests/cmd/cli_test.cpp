// The whole command line in process: exit statuses, the early exit of the
// root help screen, output failures, and arguments no one should type.
#include "cmd/cli.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <chrono>
#include <optional>
#include <string>

#include "internal/output/exit.h"
#include "internal/output/sink.h"

namespace orvo::cmd {
namespace {

using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// The run reads its environment as the program does: `list` lists the
// sample here whatever the shell running the test points ORVO_CONNECT at.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* connect = ::getenv("ORVO_CONNECT")) savedConnect_ = connect;
    ::unsetenv("ORVO_CONNECT");
    output::Stdout().capture = &out;
    output::Stderr().capture = &err;
  }
  void TearDown() override {
    output::Stdout() = output::Sink{STDOUT_FILENO};
    output::Stderr() = output::Sink{STDERR_FILENO};
    if (savedConnect_) ::setenv("ORVO_CONNECT", savedConnect_->c_str(), 1);
  }
  int run(Args args) {
    out.clear();
    err.clear();
    return cmd::Run(std::move(args));
  }
  std::string out, err;

 private:
  std::optional<std::string> savedConnect_;
};

[[noreturn]] void sentinelExit(int) { std::abort(); }

TEST_F(CliTest, RootHelpEndsEarlyButReturnsItsStatus) {
  output::SetExitHandler(sentinelExit);
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(out.substr(0, out.find('\n')), "Интерфейс командной строки");
  EXPECT_EQ(err, "");
  // Run puts back whatever handler its caller had.
  EXPECT_EQ(output::SetExitHandler(nullptr), &sentinelExit);
}

TEST_F(CliTest, StatusesOfTheKindsOfRun) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_EQ(run({"list"}), 0);
  EXPECT_EQ(run({"help", "foo"}), 0);  // an unknown topic is no failure
  EXPECT_EQ(run({"lst"}), 2);
  EXPECT_EQ(run({"--foo"}), 2);
  // After the parser's own lines, the error's text closes the output.
  EXPECT_EQ(err.substr(err.rfind("command.\n")), "command.\n\nunknown flag: --foo\n");
}

TEST_F(CliTest, EachRunStartsFromAFreshTree) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_EQ(run({"--", "x"}), 0);  // the help flag of the run before is not still set
  EXPECT_EQ(out, "");
}

TEST_F(CliTest, FailedStandardOutputIsReportedOnce) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  output::Stdout() = output::Sink{full};
  for (const Args& args : {Args{"--help"}, Args{}, Args{"list"}}) {
    EXPECT_EQ(run(args), 1) << ::testing::PrintToString(args);
    EXPECT_EQ(err, "Error: writing standard output: No space left on device\n");
  }
  EXPECT_EQ(run({"--foo"}), 2);  // a failed run keeps its status
  ::close(full);
}

TEST_F(CliTest, BadArgumentsGetADefinedAnswer) {
  const std::string kRun = "Run 'orvo --help' for usage.\n";
  struct Case {
    Args args;
    int status;
    std::string errStart;  // standard error begins with this
  };
  const std::vector<Case> cases = {
      {{"\xff"}, 2, "Error: unknown command \"\\xff\" for \"orvo\"\n" + kRun},                // invalid UTF-8
      {{"\x1b[31mred"}, 2, "Error: unknown command \"\\x1b[31mred\" for \"orvo\"\n" + kRun},  // ESC
      {{"a\r\nb\t"}, 2, "Error: unknown command \"a\\r\\nb\\t\" for \"orvo\"\n" + kRun},
      {{"список"}, 2, "Error: unknown command \"список\" for \"orvo\"\n" + kRun},
      {{"-\xff"}, 2, "Error: unknown shorthand flag: '\\xff' in -\\xff\nUsage:"},
      {{"--\x01=1"}, 2, "Error: unknown flag: --\\x01\nUsage:"},          // control byte in a name
      {{"--\xe2\x80\xae"}, 2, "Error: unknown flag: --\\u202e\nUsage:"},  // right-to-left override
      {{"---\x1b]0;x\a"}, 2, "Error: bad flag syntax: ---\\x1b]0;x\\a\nUsage:"},
      {{"help", "\xff", "\x7f"}, 0, "Unknown help topic [\"\\xff\" \"\\x7f\"]\nUsage:"},
      {{"list", "\xff", "\x1b"}, 0, ""},
      {{"--", "\xff"}, 0, ""},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(run(c.args), c.status) << label;
    EXPECT_EQ(err.substr(0, c.errStart.size()), c.errStart) << label;
    if (c.errStart.empty()) {
      EXPECT_EQ(err, "") << label;
    }
  }
}

TEST_F(CliTest, HugeArgumentsStayLinear) {
  const std::string mb(1 << 20, 'a');
  struct Case {
    std::string name;
    Args args;
    int status;
    std::size_t errAtLeast;
  };
  const std::vector<Case> cases = {
      {"1 MB word", {mb}, 2, 2 * mb.size()},
      {"1 MB of ESC", {std::string(1 << 20, '\x1b')}, 2, 8 * mb.size()},  // each \x1b, twice
      {"1 MB of -h", {"-" + std::string(1 << 20, 'h')}, 0, 0},
      {"1 MB flag name", {"--" + mb}, 2, 2 * mb.size()},
      {"1 MB help topic", {"help", mb}, 0, mb.size()},
      {"100,000 words", Args(100000, "x"), 2, 0},
      {"100,000 after list",
       [] {
         Args a(100000, "list");
         return a;
       }(),
       0, 0},
      {"100,000 help flags", Args(100000, "-h"), 0, 0},
      {"100,000 unknown flags", Args(100000, "--foo"), 2, 0},
      {"100,000 help topics",
       [] {
         Args a(100001, "x");
         a[0] = "help";
         return a;
       }(),
       0, 400000},
      {"100,000 after --",
       [] {
         Args a(100000, "-x");
         a[0] = "--";
         return a;
       }(),
       0, 0},
      {"100,000 to complete",
       [] {
         Args a(100000, "l");
         a[0] = "__complete";
         return a;
       }(),
       0, 0},
  };
  for (const Case& c : cases) {
    const auto start = Clock::now();
    EXPECT_EQ(run(c.args), c.status) << c.name;
    // Generous for a sanitizer build on a heavily loaded machine (a third
    // of a second unloaded); a cost growing with the square of the input
    // would take hours here.
    EXPECT_LT(Clock::now() - start, std::chrono::minutes(5)) << c.name;
    EXPECT_GE(err.size(), c.errAtLeast) << c.name;
  }
}

}  // namespace
}  // namespace orvo::cmd
