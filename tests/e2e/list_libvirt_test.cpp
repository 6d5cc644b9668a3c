// `orvo list` over real libvirt: the built binary runs the built
// orvo-libvirt against node files of libvirt's test driver, written here.
// ESC is written "\x1b"; "─" is U+2500.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/list_screens.h"
#include "tests/e2e/needs_libvirt_helper.h"
#include "tests/support/files.h"
#include "tests/support/libvirt_node.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

using libvirt::MakeDomain;
using libvirt::Node;
using libvirt::NodeDomain;
using libvirt::NodeFile;
using libvirt::NodePool;
using libvirt::NodeVolume;
using libvirt::TestUUID;
using list::Rule;
using Env = std::vector<std::pair<std::string, std::string>>;

constexpr std::uint64_t kMiB = 1024;  // in KiB

// Every domain state libvirt knows, stored out of order, with disks in a
// pool, in ESXi's bracket form and in no pool at all.
Node everyState() {
  Node node;
  NodePool fast;
  fast.name = "fast";
  fast.uuid = TestUUID(900);
  fast.targetPath = "/srv/fast";
  fast.volumes = {{"alpha.qcow2", ""}, {"echo.qcow2", ""}};
  node.pools = {fast};
  node.domains = {
      MakeDomain("hotel", 8, 0, 512 * kMiB, 1),                              // no state: Unknown
      MakeDomain("golf", 7, 7, 1536 * kMiB, 2),                              // pmsuspended: Paused
      MakeDomain("foxtrot", 6, 6, 1024 * kMiB, 1, "[datastore1] f/f.vmdk"),  // crashed: Failed
      MakeDomain("echo", 5, 5, 4096 * kMiB, 4, "/srv/fast/echo.qcow2"),      // shut off: Stopped
      MakeDomain("delta", 4, 4, 2048 * kMiB, 2),                             // in shutdown: Running
      MakeDomain("charlie", 3, 3, 64 * kMiB, 1, "/elsewhere/c.img"),         // paused: Paused
      MakeDomain("bravo", 2, 2, 2048 * kMiB + 1, 8),                         // blocked: Running
      MakeDomain("alpha", 1, 1, 8192 * kMiB, 16, "/srv/fast/alpha.qcow2"),   // running: Running
  };
  return node;
}

// Memory in whole GiB rounded up: 64 MiB and 512 MiB show 1, 1536 MiB 2,
// 2 GiB and 1 KiB 3.
// clang-format off
const std::vector<std::string> kEveryStateRows = {
    "Running  alpha    16    8       fast        ",
    "Running  bravo    8     3                   ",
    "Paused   charlie  1     1                   ",
    "Running  delta    2     2                   ",
    "Stopped  echo     4     4       fast        ",
    "Failed   foxtrot  1     1       datastore1  ",
    "Paused   golf     2     2                   ",
    "Unknown  hotel    1     1                   ",
};
// clang-format on

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

RunResult listWith(const std::string& connect, Env env = {}) {
  RunOptions options;
  options.args = {"list"};
  options.env = std::move(env);
  options.env.emplace_back("ORVO_CONNECT", connect);
  options.env.emplace_back("ORVO_TIMEOUT", std::to_string(kRoomyDeadlineSeconds));
  options.timeoutSeconds = 2 * kRoomyDeadlineSeconds;
  return RunProcess(options);
}

TEST(ListLibvirt, EveryStateOnePlainScreen) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  NodeFile node(everyState());
  RunResult r = listWith(node.URI());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            " Virtual machines  Total: 8  Run: 3 \n\n"
            "Status   Name     vCPU  Memory  Datastore   \n" +
                Rule(44) + "\n" + joinLines(kEveryStateRows));
}

TEST(ListLibvirt, ColourOnATerminal) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  Node small;
  small.domains = {NodeDomain{"b", TestUUID(2), 5, 1024 * kMiB, 0, 1, 0, {}, false},
                   NodeDomain{"a", TestUUID(1), 1, 1024 * kMiB, 0, 2, 0, {}, false}};
  NodeFile node(small);
  RunOptions options;
  options.args = {"l"};
  options.env = {{"TERM", "xterm-256color"}, {"ORVO_CONNECT", node.URI()}};
  options.stdoutTerminal = true;
  RunResult r = RunProcess(options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "\x1b[48;5;21m \x1b[0m\x1b[3;97;48;5;21mVirtual machines\x1b[0m\x1b[48;5;21m \x1b[0m"
            "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mTotal: 2\x1b[0m\x1b[48;5;238m \x1b[0m"
            "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mRun: 1\x1b[0m\x1b[48;5;238m \x1b[0m\n\n"
            "\x1b[1;92mStatus\x1b[0m   \x1b[1;92mName\x1b[0m  \x1b[1;92mvCPU\x1b[0m  "
            "\x1b[1;92mMemory\x1b[0m  \x1b[1;92mDatastore\x1b[0m  \n" +
                Rule(40) +
                "\n"
                "\x1b[92mRunning\x1b[0m  a     2     1                  \n"    // green
                "\x1b[91mStopped\x1b[0m  b     1     1                  \n");  // red
}

TEST(ListLibvirt, FittedToANarrowTerminal) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  NodeFile node(everyState());
  RunOptions options;
  options.args = {"list"};
  options.env = {{"ORVO_CONNECT", node.URI()}};
  options.stdinColumns = 36;
  RunResult r = RunProcess(options);
  EXPECT_EQ(r.status, 0) << r.err;
  // Too narrow for the datastore's heading beside the rest: that column is
  // left out, every row stays one line, and the bar is never cut.
  EXPECT_EQ(r.out,
            " Virtual machines  Total: 8  Run: 3 \n\n"
            "Status   Name     vCPU     Memory   \n" +
                Rule(36) +
                "\n"
                "Running  alpha    16       8        \n"
                "Running  bravo    8        3        \n"
                "Paused   charlie  1        1        \n"
                "Running  delta    2        2        \n"
                "Stopped  echo     4        4        \n"
                "Failed   foxtrot  1        1        \n"
                "Paused   golf     2        2        \n"
                "Unknown  hotel    1        1        \n");
}

// Node files at paths of one known length whatever TMPDIR says, so that a
// screen whose Host cells are their URIs can be written out cell by cell.
struct FixedLengthNodes {
  std::string dir = "/tmp/orvo-hosts-XXXXXX";
  FixedLengthNodes() {
    if (::mkdtemp(dir.data()) == nullptr) ADD_FAILURE() << "cannot make " << dir;
  }
  ~FixedLengthNodes() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  // test:///tmp/orvo-hosts-XXXXXX/NAME.xml
  std::string URI(const std::string& name, const Node& node) const {
    const std::string path = dir + "/" + name + ".xml";
    WriteFile(path, libvirt::NodeXML(node));
    return "test://" + path;
  }
};

TEST(ListLibvirt, TwoHostsGetAHostColumn) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  Node first;
  first.domains = {NodeDomain{"zulu", TestUUID(1), 1, 1024 * kMiB, 0, 1, 0, {}, false},
                   NodeDomain{"alpha", TestUUID(2), 5, 2048 * kMiB, 0, 2, 0, {}, false}};
  Node second;
  second.domains = {NodeDomain{"mike", TestUUID(3), 3, 1024 * kMiB, 0, 1, 0, {}, false}};
  const FixedLengthNodes nodes;
  const std::string a = nodes.URI("a", first);
  const std::string b = nodes.URI("b", second);
  ASSERT_EQ(a.size(), 35u) << a;
  // Grouped in the order named (second first), sorted within each group.
  RunResult r = listWith(b + " \t" + a);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // Local URIs have no host: each shows itself, so that the two differ. The
  // Host column is the 35 bytes of a URI and the two spaces after it.
  EXPECT_EQ(r.out,
            " Virtual machines  Total: 3  Run: 1 \n\n"
            "Status   Name   vCPU  Memory  Datastore  Host                                 \n" +
                Rule(78) + "\n" + "Paused   mike   1     1                  " + b + "  \n" +
                "Stopped  alpha  2     2                  " + a + "  \n" + "Running  zulu   1     1                  " +
                a + "  \n");
}

TEST(ListLibvirt, AHundredURIsAtOnce) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  // More helpers than run at once: the rest wait their turn, and every URI
  // gets its group, in order.
  std::vector<std::unique_ptr<NodeFile>> nodes;
  std::string connect;
  for (int i = 0; i < 100; ++i) {
    Node node;
    char name[8];
    std::snprintf(name, sizeof name, "vm%03d", 99 - i);
    node.domains = {NodeDomain{name, TestUUID(i), 1, 1024 * kMiB, 0, 1, 0, {}, false}};
    nodes.push_back(std::make_unique<NodeFile>(node));
    connect += nodes.back()->URI() + " ";
  }
  RunResult r = listWith(connect);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> lines = list::Lines(r.out);
  ASSERT_EQ(lines.size(), 4u + 100u) << r.out;
  EXPECT_EQ(lines[0], " Virtual machines  Total: 100  Run: 100 ");
  for (int i = 0; i < 100; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "vm%03d", 99 - i);
    EXPECT_TRUE(lines[4 + i].starts_with(std::string("Running  ") + name + "  ")) << lines[4 + i];
  }
}

TEST(ListLibvirt, AFailedURIKeepsTheOthersRowsAndFails) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  Node one;
  one.domains = {NodeDomain{"a", TestUUID(1), 1, 1024 * kMiB, 0, 1, 0, {}, false}};
  NodeFile good(one);
  const std::string missing = "test:///nonexistent/orvo-node.xml";
  RunResult r = listWith(missing + " " + good.URI());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" Virtual machines  Total: 1  Run: 1 \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nRunning  a     1     1                  "), std::string::npos) << r.out;
  // One line, naming the URI, with libvirt's reason; nothing else.
  ASSERT_EQ(list::Lines(r.err).size(), 1u) << r.err;
  EXPECT_TRUE(r.err.starts_with("Error: " + missing + ": ")) << r.err;
  EXPECT_NE(r.err.find("/nonexistent/orvo-node.xml"), std::string::npos) << r.err;

  // Nothing answered: no table that would pass for an empty host.
  RunResult none = listWith(missing);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_TRUE(none.err.starts_with("Error: " + missing + ": ")) << none.err;
}

TEST(ListLibvirt, LibvirtsDebugLogIsShownAndIsNoFailure) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  NodeFile node(everyState());
  RunResult r = listWith(node.URI(), {{"LIBVIRT_DEBUG", "1"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            " Virtual machines  Total: 8  Run: 3 \n\n"
            "Status   Name     vCPU  Memory  Datastore   \n" +
                Rule(44) + "\n" + joinLines(kEveryStateRows));
  const std::vector<std::string> lines = list::Lines(r.err);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_TRUE(line.starts_with(node.URI() + ": ")) << line;

  // A failure beside the log still fails, with its own line.
  const std::string missing = "test:///nonexistent/orvo-node.xml";
  RunResult failed = listWith(missing, {{"LIBVIRT_DEBUG", "1"}});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("\nError: " + missing + ": "), std::string::npos) << failed.err;
}

// A host that fails with libvirt's debug log on: the log comes out as notes
// led by the URI, never as "Error:" lines, and the helper's own reason (two
// domains of one name) is one whole error line, last. The large node makes
// the log far more than the 64 KiB of standard error kept: the reason still
// comes through, and one note says how much was left out.
TEST(ListLibvirt, AFailingHostsDebugLogNeverHidesItsReason) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  for (const int others : {0, 300}) {
    Node node;
    for (int i = 0; i < others; ++i) {
      node.domains.push_back(
          NodeDomain{"vm" + std::to_string(i), TestUUID(10 + i), 5, 1024 * kMiB, 0, 1, 0, {}, false});
    }
    node.domains.push_back(NodeDomain{"a", TestUUID(1), 5, 1024 * kMiB, 0, 1, 0, {}, false});
    node.domains.push_back(NodeDomain{"a", TestUUID(2), 5, 1024 * kMiB, 0, 1, 0, {}, false});
    NodeFile file(node);
    RunResult r = listWith(file.URI(), {{"LIBVIRT_DEBUG", "1"}});
    const std::string label = std::to_string(others) + " other domains";
    EXPECT_EQ(r.status, 1) << label;
    EXPECT_EQ(r.out, "") << label;
    const std::vector<std::string> lines = list::Lines(r.err);
    ASSERT_GT(lines.size(), 2u) << label << "\n" << r.err;
    const std::string& last = lines.back();
    EXPECT_TRUE(last.starts_with("Error: " + file.URI() + ": ")) << label << ": " << last;
    EXPECT_NE(last.find("already exists"), std::string::npos) << label << ": " << last;
    std::size_t gaps = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      EXPECT_TRUE(lines[i].starts_with(file.URI() + ": ")) << label << ": " << lines[i];
      if (lines[i].ends_with(" bytes of standard error left out here")) ++gaps;
    }
    if (others == 0) {
      EXPECT_LT(r.err.size(), 64u * 1024) << label;
      EXPECT_EQ(gaps, 0u) << label;
    } else {
      EXPECT_GT(r.err.size(), 64u * 1024) << label;
      EXPECT_EQ(gaps, 1u) << label;
    }
  }
}

TEST(ListLibvirt, BadURIsAreEscapedInTheirErrorLines) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  // ESC and a stray byte from the environment never reach the terminal raw.
  RunResult r = listWith("bogus -x \x1b[31mred \xff://h/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");  // not one of them answered
  const std::vector<std::string> lines = list::Lines(r.err);
  ASSERT_EQ(lines.size(), 4u) << r.err;
  EXPECT_TRUE(lines[0].starts_with("Error: bogus: ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("Error: -x: ")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("Error: \\x1b[31mred: ")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("Error: \\xff://h/: ")) << lines[3];
  for (unsigned char c : r.err) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << r.err;
}

// A URI of 64 KiB whose reason quotes its path: both shortened with "…"
// (U+2026), so that the reason's words fit in the line.
TEST(ListLibvirt, ALongURIsErrorLineKeepsItsReason) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  const std::string uri = "test:///" + std::string(65536, 'a');
  RunResult r = listWith(uri);
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = list::Lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err.substr(0, 400);
  const std::string shown = "test:///" + std::string(125, 'a') + "…" + std::string(66, 'a');
  EXPECT_TRUE(lines[0].starts_with("Error: " + shown + ": ")) << lines[0].substr(0, 400);
  EXPECT_NE(lines[0].find("'/" + std::string(131, 'a') + "…" + std::string(65, 'a') + "'"), std::string::npos)
      << lines[0].substr(0, 400);
  EXPECT_LT(lines[0].size(), 1000u);
}

TEST(ListLibvirt, WithoutTheVariableTheSampleScreenStays) {
  // Unset, empty or blank: the sample screen, byte for byte, and status 0.
  for (const char* value : {static_cast<const char*>(nullptr), "", " ", " \t\n\r\v\f "}) {
    RunOptions options;
    options.args = {"list"};
    if (value != nullptr) options.env = {{"ORVO_CONNECT", value}};
    RunResult r = RunProcess(options);
    EXPECT_EQ(r.out, list::kPlainScreen);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(ListLibvirt, TheVariableChangesNoOtherScreen) {
  const std::vector<std::vector<std::string>> commands = {{},
                                                          {"--help"},
                                                          {"list", "-h"},
                                                          {"help", "list"},
                                                          {"__complete", ""},
                                                          {"__complete", "l"},
                                                          {"completion", "bash"},
                                                          {"nonsense"}};
  for (const auto& args : commands) {
    RunOptions plain;
    plain.args = args;
    RunOptions connected = plain;
    connected.env = {{"ORVO_CONNECT", "test:///default"}};
    RunResult want = RunProcess(plain);
    RunResult got = RunProcess(connected);
    const std::string label = args.empty() ? "(none)" : args[0];
    EXPECT_EQ(got.out, want.out) << label;
    EXPECT_EQ(got.err, want.err) << label;
    EXPECT_EQ(got.status, want.status) << label;
  }
}

}  // namespace
}  // namespace orvo::e2e
