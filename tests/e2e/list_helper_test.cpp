// orvo's side of its libvirt helper through the built binary, with stand-in
// helpers (shell scripts) placed where a copy of orvo looks for
// orvo-libvirt: the helper missing, hostile output, a helper killed, and
// 100,000 machines. ESC is written "\x1b".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/e2e/list_screens.h"
#include "tests/support/files.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

namespace fs = std::filesystem;

// A copy of orvo at `dir/rel`, the static program running as well anywhere.
std::string placeOrvo(const fs::path& dir, const std::string& rel) {
  const fs::path orvo = dir / rel;
  fs::create_directories(orvo.parent_path());
  fs::copy_file(ORVO_BINARY, orvo);
  return orvo.string();
}

void placeHelper(const fs::path& libexec, const std::string& script) {
  fs::create_directories(libexec / "orvo");
  const fs::path helper = libexec / "orvo/orvo-libvirt";
  std::ofstream(helper) << "#!/bin/sh\n" << script;
  fs::permissions(helper, fs::perms::owner_all);
}

RunResult listWith(const std::string& orvo, const std::string& connect,
                   int timeoutSeconds = 2 * kRoomyDeadlineSeconds) {
  RunOptions options;
  options.timeoutSeconds = timeoutSeconds;
  options.program = orvo;
  options.args = {"list"};
  options.env = {{"ORVO_CONNECT", connect}, {"ORVO_TIMEOUT", std::to_string(kRoomyDeadlineSeconds)}};
  return RunProcess(options);
}

TEST(ListHelper, MissingHelperSaysWhatToInstallAndShowsNoMachines) {
  ScratchDir dir;
  const std::string orvo = placeOrvo(dir.path, "orvo");
  RunResult r = listWith(orvo, "qemu:///system");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");  // the sample machines are not real ones
  const std::string d = dir.path.string();
  EXPECT_EQ(r.err, "Error: ORVO_CONNECT is set, but orvo-libvirt is not installed (looked for " + d +
                       "/libexec/orvo/orvo-libvirt and " + d +
                       "/../libexec/orvo/orvo-libvirt); install the package orvo-libvirt beside orvo, or build "
                       "orvo where libvirt's development files are (Debian: libvirt-dev libxml2-dev pkg-config; "
                       "Homebrew: libvirt pkg-config): configure it again, then build and install it\n");

  // Without the variable the copy still shows the sample, helper or not.
  RunOptions sample;
  sample.program = orvo;
  sample.args = {"list"};
  EXPECT_EQ(RunProcess(sample).out, list::kPlainScreen);
}

// Two URIs named, one of them for a helper that is not installed: the rows
// still say which host they come from, as they do beside a URI that failed.
TEST(ListHelper, AMissingHelperKeepsTheHostColumn) {
  ScratchDir dir;
  const std::string orvo = placeOrvo(dir.path, "orvo");
  placeHelper(dir.path / "libexec",
              "printf '%s\\n' \"{\\\"name\\\":\\\"vm of $2\\\",\\\"status\\\":2,\\\"cpu\\\":1}\"\n");
  RunResult r = listWith(orvo, "test:///x vsphere://y/");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: ORVO_CONNECT is set, but orvo-vsphere is not installed")) << r.err;
  EXPECT_EQ(r.out,
            " Virtual machines  Total: 1  Run: 1 \n\n"
            "Status   Name             vCPU  Memory  Datastore  Host       \n" +
                list::Rule(62) +
                "\n"
                "Running  vm of test:///x  1     0                  test:///x  \n");
}

TEST(ListHelper, FoundInAnInstalledTree) {
  ScratchDir dir;
  const std::string orvo = placeOrvo(dir.path, "usr/bin/orvo");
  placeHelper(dir.path / "usr/libexec",
              "[ \"$1\" = -- ] || exit 9\n"
              "printf '%s\\n' \"{\\\"name\\\":\\\"vm of $2\\\",\\\"status\\\":2,\\\"cpu\\\":1}\"\n");
  RunResult r = listWith(orvo, "-dash:///x");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            " Virtual machines  Total: 1  Run: 1 \n\n"
            "Status   Name              vCPU  Memory  Datastore  \n" +
                list::Rule(52) +
                "\n"
                "Running  vm of -dash:///x  1     0                  \n");
}

// ORVO_TIMEOUT is read before any host is asked: a value it refuses ends the
// run with its line and status 2, and the helper never starts; a good one
// lets the hosts be asked. Without ORVO_CONNECT it is not read at all.
TEST(ListHelper, ORVOTimeoutIsCheckedBeforeAnyHostIsAsked) {
  ScratchDir dir;
  const std::string orvo = placeOrvo(dir.path, "orvo");
  const fs::path asked = dir.path / "asked";
  placeHelper(dir.path / "libexec", "touch '" + asked.string() + "'\necho '{\"name\":\"a\"}'\n");
  auto listWithTimeout = [&](const std::string& timeout, bool connect = true) {
    RunOptions options;
    options.program = orvo;
    options.args = {"list"};
    if (connect) options.env = {{"ORVO_CONNECT", "test:///h"}};
    options.env.emplace_back("ORVO_TIMEOUT", timeout);
    return RunProcess(options);
  };
  const struct {
    std::string value;
    std::string line;
  } refused[] = {
      {"", "Error: ORVO_TIMEOUT: empty; set it to a number of seconds, such as 20 or 2.5, or unset it for 10\n"},
      {"0", "Error: ORVO_TIMEOUT: must be more than 0 seconds, not \"0\"\n"},
      {"-1", "Error: ORVO_TIMEOUT: \"-1\" is not a number of seconds (such as 20 or 2.5)\n"},
      {"10s", "Error: ORVO_TIMEOUT: \"10s\" is not a number of seconds (such as 20 or 2.5)\n"},
      {"3601", "Error: ORVO_TIMEOUT: must be at most 3600 s, not \"3601\"\n"},
      {"0.0001",
       "Error: ORVO_TIMEOUT: \"0.0001\" is finer than a millisecond (at most three digits after the point)\n"},
      // ESC, shown escaped.
      {"\x1b[2J", "Error: ORVO_TIMEOUT: \"\\x1b[2J\" is not a number of seconds (such as 20 or 2.5)\n"},
  };
  for (const auto& c : refused) {
    RunResult r = listWithTimeout(c.value);
    EXPECT_EQ(r.err, c.line) << c.value;
    EXPECT_EQ(r.out, "") << c.value;
    EXPECT_EQ(r.status, 2) << c.value;
    EXPECT_FALSE(fs::exists(asked)) << c.value << ": the helper ran";
    // The sample reads no ORVO_TIMEOUT.
    RunResult sample = listWithTimeout(c.value, false);
    EXPECT_EQ(sample.out, list::kPlainScreen) << c.value;
    EXPECT_EQ(sample.err, "") << c.value;
    EXPECT_EQ(sample.status, 0) << c.value;
  }
  RunResult good = listWithTimeout("2.5");
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(good.status, 0);
  EXPECT_NE(good.out.find("Total: 1"), std::string::npos) << good.out;
  EXPECT_TRUE(fs::exists(asked));
}

TEST(ListHelper, NothingHostileReachesTheTerminal) {
  ScratchDir dir;
  const std::string orvo = placeOrvo(dir.path, "orvo");
  const std::string big(1 << 20, 'n');
  std::ofstream(dir.path / "out") << "{\"name\":\"\\u001b]0;owned\\u0007\\u001b[2Jx\",\"status\":2}\n"
                                  << "{\"name\":\"" << big << "\",\"status\":3}\n"
                                  << "{\"name\":\"raw \xff byte\"}\n"  // not UTF-8: no record
                                  << "\x1b[31mnot json\n";
  // clang-format off
  placeHelper(dir.path / "libexec",
              "cat '" + (dir.path / "out").string() + "'\n"
              "printf 'Error: %s: \\033[2J\\377 cleared\\n' \"$2\" >&2\n"
              "printf '\\033]0;title\\007\\n' >&2\n"
              "exit 1\n");
  // clang-format on
  RunResult r = listWith(orvo, "test:///h");
  EXPECT_EQ(r.status, 1);
  // The stray line is no reason (the helper gave its own), but is shown.
  EXPECT_EQ(r.err,
            "test:///h: \\x1b]0;title\\a\n"
            "Error: test:///h: \\x1b[2J\\xff cleared\n"
            "Error: test:///h: orvo-libvirt wrote 2 lines that are not machine records (the first is "
            "line 3)\n");
  // Both good records shown, every control defused, the huge name cut to
  // 256 cells.
  const std::vector<std::string> lines = list::Lines(r.out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " Virtual machines  Total: 2  Run: 1 ");
  EXPECT_TRUE(lines[4].starts_with("Running  \uFFFD]0;owned\uFFFD\uFFFD[2Jx  ")) << lines[4];
  EXPECT_EQ(lines[5], "Stopped  " + std::string(255, 'n') + "…  0     0                  ");
  for (unsigned char c : r.out) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f));
}

TEST(ListHelper, AHelperKilledByASignalGetsALineOfItsOwn) {
  ScratchDir dir;
  const std::string orvo = placeOrvo(dir.path, "orvo");
  placeHelper(dir.path / "libexec", "echo '{\"name\":\"a\"}'\nkill -KILL $$\n");
  RunResult r = listWith(orvo, "test:///h");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("Error: test:///h: orvo-libvirt was ended by signal 9 (") + ::strsignal(9) + ")\n");
  // What came before the end is not shown: a host's machines whole or not
  // at all, and no table where no host answered.
  EXPECT_EQ(r.out, "");
}

// A hard limit on open files too low for every host at once: the hosts are
// asked in waves, every one is listed, and one note says why it took longer.
TEST(ListHelper, ALowDescriptorLimitListsEveryHostInWavesAndSaysSoOnce) {
  ScratchDir dir;
  const std::string orvo = placeOrvo(dir.path, "orvo");
  placeHelper(dir.path / "libexec", "echo '{\"name\":\"a\"}'\nsleep 0.1\n");
  std::string connect;
  for (int i = 0; i < 40; ++i) connect += "test:///h" + std::to_string(i) + " ";
  RunOptions options;
  options.program = "/usr/bin/prlimit";
  options.args = {"--nofile=40:40", orvo, "list"};
  options.env = {{"ORVO_CONNECT", connect}};
  options.timeoutSeconds = 120;
  const RunResult r = RunProcess(options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Total: 40 "), std::string::npos) << r.out;
  const std::string lead = "orvo: the limit on open files lets ";
  const std::string rest = " hosts be asked at once; the others wait their turn\n";
  ASSERT_EQ(r.err.rfind(lead, 0), 0u) << r.err;
  ASSERT_GE(r.err.size(), lead.size() + rest.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - rest.size()), rest) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
}

TEST(ListHelper, HundredThousandMachines) {
  ScratchDir dir;
  const std::string orvo = placeOrvo(dir.path, "orvo");
  {
    std::ofstream out(dir.path / "out");
    char line[160];
    // Written in reverse name order, so that orvo's sort has work to do.
    for (int i = 0; i < 100000; ++i) {
      std::snprintf(line, sizeof line,
                    "{\"vm_uuid\":\"00000000-0000-4000-8000-%012d\",\"status\":%d,\"name\":\"vm%06d\","
                    "\"cpu\":2,\"datastore_name\":\"pool\",\"memory\":4}\n",
                    i, i % 3 == 0 ? 2 : 3, 99999 - i);
      out << line;
    }
  }
  placeHelper(dir.path / "libexec", "cat '" + (dir.path / "out").string() + "'\n");
  const auto start = std::chrono::steady_clock::now();
  // A debug build under the sanitizers takes half a minute for this, and a
  // heavily loaded machine many times as long.
  RunResult r = listWith(orvo, "test:///big", 900);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("seconds", std::to_string(seconds));
  std::printf("orvo list over 100,000 machines: %.3f s\n", seconds);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = list::Lines(r.out);
  ASSERT_EQ(lines.size(), 4u + 100000u);
  EXPECT_EQ(lines[0], " Virtual machines  Total: 100000  Run: 33334 ");
  EXPECT_EQ(lines[4], "Running  vm000000  2     4       pool       ");
  EXPECT_EQ(lines[5], "Stopped  vm000001  2     4       pool       ");
  EXPECT_EQ(lines[100003], "Running  vm099999  2     4       pool       ");
}

}  // namespace
}  // namespace orvo::e2e
