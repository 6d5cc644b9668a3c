// `orvo list` over real libvirt fitted to the terminal, narrow or wide: the
// built binary runs the built orvo-libvirt against node files of libvirt's
// test driver, with standard input a pseudo-terminal of the width under test.
// "…" is U+2026, "─" U+2500; ESC is written "\x1b".
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/list_screens.h"
#include "tests/e2e/needs_libvirt_helper.h"
#include "tests/support/libvirt_node.h"
#include "tests/support/run_orvo.h"
#include "tests/views/fit_check.h"

namespace orvo::e2e {
namespace {

using libvirt::MakeDomain;
using libvirt::Node;
using libvirt::NodeDomain;
using libvirt::NodeFile;
using libvirt::NodePool;
using libvirt::TestUUID;
using list::Rule;

// libvirt counts memory in KiB, so 128 * kGiB is 134217728 KiB, which the screen shows as 128.
constexpr std::uint64_t kGiB = 1024 * 1024;  // in KiB

// Builds a pool with a single volume. A machine's Datastore cell shows the pool's name when its
// disk path is the pool's path, a slash and the volume's name: "/srv/ssd" with "web.qcow2" matches
// the disk "/srv/ssd/web.qcow2". Change one side alone and the cell no longer has a pool to name.
// The strings are taken by value and moved in.
NodePool pool(std::string name, int uuid, std::string path, std::string volume) {
  NodePool p;
  p.name = std::move(name);
  p.uuid = TestUUID(uuid);
  p.targetPath = std::move(path);
  p.volumes = {{std::move(volume), ""}};
  return p;
}

// Long names and datastores, a 16-vCPU and a 128 GiB machine.
Node fleet() {
  Node node;
  // Pool numbers start at 900 and machine numbers at 1, so no two UUIDs in the node are made from
  // the same number.
  node.pools = {pool("ssd-pool-rack-a-primary", 900, "/srv/ssd", "web.qcow2"),
                pool("fast", 901, "/srv/fast", "db.qcow2"), pool("backup-archive", 902, "/srv/backup", "mail.qcow2")};
  // Stored out of name order, so the expected tables also prove the sorting. build-runner-7 has no
  // disk and must show a blank Datastore cell. A change here has to be repeated in kShown, kBar
  // and every table in tables().
  node.domains = {
      MakeDomain("web-frontend-production-01", 1, 1, 128 * kGiB, 16, "/srv/ssd/web.qcow2"),  // running
      MakeDomain("db", 2, 5, 4 * kGiB, 2, "/srv/fast/db.qcow2"),                             // shut off
      MakeDomain("build-runner-7", 3, 3, 16 * kGiB, 4, ""),                                  // paused
      MakeDomain("mail", 4, 6, 1 * kGiB, 1, "/srv/backup/mail.qcow2"),                       // crashed
  };
  return node;
}

// The same machines as the table shows them, in its order (by name).
const std::vector<fitcheck::Shown> kShown = {
    {"Paused", "build-runner-7", "4", "16", "", ""},
    {"Stopped", "db", "2", "4", "fast", ""},
    {"Failed", "mail", "1", "1", "backup-archive", ""},
    {"Running", "web-frontend-production-01", "16", "128", "ssd-pool-rack-a-primary", ""},
};

// The bar is 36 columns wide and is expected whole even on a terminal of 3 columns: only the table
// below it is fitted. Run counts the running machine alone, not the paused one.
const char* const kBar = " Virtual machines  Total: 4  Run: 1 \n\n";

// Runs `orvo list` against the URIs in connect, which are separated by spaces. The width is given
// through standard input, so output that is not a terminal is still fitted. A columns of 0 stands
// for no terminal at all and yields the table at its natural width.
RunResult listAt(const std::string& connect, int columns, bool colour = false) {
  RunOptions options;
  options.args = {"list"};
  options.env = {{"ORVO_CONNECT", connect}, {"ORVO_TIMEOUT", std::to_string(kRoomyDeadlineSeconds)}};
  // Colour needs both halves: a TERM that has colours and, below, a standard output that is a
  // terminal.
  if (colour) options.env.emplace_back("TERM", "xterm-256color");
  options.stdoutTerminal = colour;
  options.stdinColumns = columns;
  return RunProcess(options);
}

// The table part of the screen at each width.
const std::map<int, std::string>& tables() {
  // clang-format off
  static const std::map<int, std::string> tables = {
      {3, "Na…\n" + Rule(3) +
                 "\n"
                 "bu…\n"
                 "db \n"
                 "ma…\n"
                 "we…\n"},
      {12, "Name        \n" + Rule(12) +
                 "\n"
                 "build-runne…\n"
                 "db          \n"
                 "mail        \n"
                 "web-fronten…\n"},
      {20, "Status   Name       \n" + Rule(20) +
                 "\n"
                 "Paused   build-runn…\n"
                 "Stopped  db         \n"
                 "Failed   mail       \n"
                 "Running  web-fronte…\n"},
      {30, "Status   Name           Memory\n" + Rule(30) +
                 "\n"
                 "Paused   build-runner…  16    \n"
                 "Stopped  db             4     \n"
                 "Failed   mail           1     \n"
                 "Running  web-frontend…  128   \n"},
      {40, "Status   Name               vCPU  Memory\n" + Rule(40) +
                 "\n"
                 "Paused   build-runner-7     4     16    \n"
                 "Stopped  db                 2     4     \n"
                 "Failed   mail               1     1     \n"
                 "Running  web-frontend-pro…  16    128   \n"},
      {50, "Status   Name          vCPU  Memory  Datastore    \n" + Rule(50) +
                 "\n"
                 "Paused   build-runne…  4     16                   \n"
                 "Stopped  db            2     4       fast         \n"
                 "Failed   mail          1     1       backup-archi…\n"
                 "Running  web-fronten…  16    128     ssd-pool-rac…\n"},
      {60, "Status   Name               vCPU  Memory  Datastore         \n" + Rule(60) +
                 "\n"
                 "Paused   build-runner-7     4     16                        \n"
                 "Stopped  db                 2     4       fast              \n"
                 "Failed   mail               1     1       backup-archive    \n"
                 "Running  web-frontend-pro…  16    128     ssd-pool-rack-a-p…\n"},
      {80, "Status   Name                        vCPU     Memory   Datastore                \n" + Rule(80) +
                 "\n"
                 "Paused   build-runner-7              4        16                                \n"
                 "Stopped  db                          2        4        fast                     \n"
                 "Failed   mail                        1        1        backup-archive           \n"
                 "Running  web-frontend-production-01  16       128      ssd-pool-rack-a-primary  \n"},
      {99, "Status          Name                        vCPU           Memory         Datastore                \n" + Rule(99) +
                 "\n"
                 "Paused          build-runner-7              4              16                                      \n"
                 "Stopped         db                          2              4              fast                     \n"
                 "Failed          mail                        1              1              backup-archive           \n"
                 "Running         web-frontend-production-01  16             128            ssd-pool-rack-a-primary  \n"},
      {100, "Status   Name                        vCPU  Memory  Datastore                \n" + Rule(76) +
                 "\n"
                 "Paused   build-runner-7              4     16                               \n"
                 "Stopped  db                          2     4       fast                     \n"
                 "Failed   mail                        1     1       backup-archive           \n"
                 "Running  web-frontend-production-01  16    128     ssd-pool-rack-a-primary  \n"},
      {120, "Status   Name                        vCPU  Memory  Datastore                \n" + Rule(76) +
                 "\n"
                 "Paused   build-runner-7              4     16                               \n"
                 "Stopped  db                          2     4       fast                     \n"
                 "Failed   mail                        1     1       backup-archive           \n"
                 "Running  web-frontend-production-01  16    128     ssd-pool-rack-a-primary  \n"},
  };
  // clang-format on
  return tables;
}

// Compares whole screens, so padding and trailing spaces count too. As the width grows, Name comes
// first, then Status at 20, Memory at 30, vCPU at 40 and Datastore at 50. Uncut, the table takes 9
// + 28 + 6 + 8 + 25 = 76 columns, gaps included. At 80 and 99 it is stretched to fill the
// terminal, but from 100 on it stays at 76.
TEST(ListLibvirtFit, OneHostAtEachWidth) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  NodeFile node(fleet());
  for (const auto& [columns, table] : tables()) {
    RunResult r = listAt(node.URI(), columns);
    // EXPECT rather than ASSERT lets the loop go on, so one run reports each width that differs.
    EXPECT_EQ(r.out, kBar + table) << columns << " columns";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// Escape sequences take up no columns: with them removed, the expected text is the 40-column entry
// of tables(). Padding stands after the reset, so "Paused" is closed first and then followed by
// three spaces to fill its column.
TEST(ListLibvirtFit, InColourOnATerminal) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  NodeFile node(fleet());
  // Whole labels in their colours, each closed; the name cut with "…".
  RunResult r = listAt(node.URI(), 40, true);
  EXPECT_EQ(r.status, 0) << r.err;
  // The bar ends in the first blank line, so this drops it and leaves its colours out of the
  // comparison.
  const std::string table = r.out.substr(r.out.find("\n\n") + 2);
  EXPECT_EQ(table,
            "\x1b[1;92mStatus\x1b[0m   \x1b[1;92mName\x1b[0m               \x1b[1;92mvCPU\x1b[0m  "
            "\x1b[1;92mMemory\x1b[0m\n" +
                Rule(40) +
                "\n"
                "\x1b[93mPaused\x1b[0m   build-runner-7     4     16    \n"    // yellow
                "\x1b[91mStopped\x1b[0m  db                 2     4     \n"    // red
                "\x1b[91mFailed\x1b[0m   mail               1     1     \n"    // red
                "\x1b[92mRunning\x1b[0m  web-frontend-pro…  16    128   \n");  // green
}

// Rows wider than terminals of 100 columns and more: the same rules fit them.
TEST(ListLibvirtFit, WideTerminalsFitRowsWiderThanThem) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  Node node;
  // This name has 59 characters and the first machine's has 83, which makes the natural width 9 +
  // 85 + 6 + 8 + 61 = 169, wider than the widest terminal below. Status, vCPU, Memory and the gaps
  // take 25 columns and the two long columns share the rest. At 100 that is 75, split 37 and 38;
  // at 160 it is 135, where Datastore gets its full 59 and Name is cut to 76.
  node.pools = {pool("ssd-pool-rack-a-primary-replicated-across-three-datacentres", 900, "/srv/ssd", "web.qcow2")};
  node.domains = {
      MakeDomain("web-frontend-production-01.dc-west.example.net-blue-green-canary-with-a-long-suffix", 1, 1,
                 128 * kGiB, 16, "/srv/ssd/web.qcow2"),
      MakeDomain("db", 2, 5, 4 * kGiB, 2, ""),
  };
  NodeFile file(node);
  // clang-format off
  const std::map<int, std::string> screens = {
      {100, "Status   Name                                   vCPU  Memory  Datastore                             \n" + Rule(100) +
                 "\n"
                 "Stopped  db                                     2     4                                             \n"
                 "Running  web-frontend-production-01.dc-west.e…  16    128     ssd-pool-rack-a-primary-replicated-ac…\n"},
      {120, "Status   Name                                             vCPU  Memory  Datastore                                       \n" + Rule(120) +
                 "\n"
                 "Stopped  db                                               2     4                                                       \n"
                 "Running  web-frontend-production-01.dc-west.example.net…  16    128     ssd-pool-rack-a-primary-replicated-across-three…\n"},
      {160, "Status   Name                                                                          vCPU  Memory  Datastore                                                  \n" + Rule(160) +
                 "\n"
                 "Stopped  db                                                                            2     4                                                                  \n"
                 "Running  web-frontend-production-01.dc-west.example.net-blue-green-canary-with-a-lon…  16    128     ssd-pool-rack-a-primary-replicated-across-three-datacentres\n"},
  };
  // clang-format on
  for (const auto& [columns, table] : screens) {
    RunResult r = listAt(file.URI(), columns);
    EXPECT_EQ(r.out, " Virtual machines  Total: 2  Run: 1 \n\n" + table) << columns << " columns";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// Takes the Host cells from a run without a terminal, then checks the screen at each width against
// the same list of cells.
TEST(ListLibvirtFit, TwoHostsAtEveryWidth) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  Node second;
  // Number 7 keeps this UUID apart from the fleet's 1 to 4.
  second.domains = {MakeDomain("a-second-host-machine-with-a-long-name", 7, 1, 64 * kGiB, 32, "")};
  NodeFile a(fleet());
  NodeFile b(second);
  // Rows are grouped by URI in this order, so the second host's machine comes last although its
  // name would sort first. That is why it is appended to the end of shown below.
  const std::string connect = a.URI() + " " + b.URI();

  // Whatever the Host cells say, they are read from the natural screen.
  RunResult wide = listAt(connect, 0);
  ASSERT_EQ(wide.status, 0) << wide.err;
  const std::vector<std::string> lines = fitcheck::SplitLines(wide.out);
  ASSERT_EQ(lines.size(), 9u) << wide.out;
  const std::size_t hostAt = lines[2].find("Host");
  ASSERT_NE(hostAt, std::string::npos) << wide.out;
  // A copy, because the host fields are filled in below and kShown is constant.
  std::vector<fitcheck::Shown> shown = kShown;
  shown.push_back({"Running", "a-second-host-machine-with-a-long-name", "32", "64", "", ""});
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Every character before the Host column is one byte but the rule's.
    std::string host = lines[4 + i].substr(hostAt);
    while (!host.empty() && host.back() == ' ') host.pop_back();
    shown[i].host = host;
  }

  // Every width up to the natural one (two node-file paths make it wider
  // than a terminal of 120 columns), and one past it.
  const int natural = fitcheck::NaturalWidth(wide.out);
  // The loop below needs this bound twice. It must reach 120, the widest key in tables(), or some
  // coloured runs would be skipped. And a table narrower than 100 would be stretched on a terminal
  // slightly wider than itself, so the comparison with wide.out at natural + 1 would not hold.
  ASSERT_GT(natural, 120) << wide.out;
  // Starts at 1, as 0 would mean no terminal.
  for (int columns = 1; columns <= natural + 1; ++columns) {
    for (bool colour : {false, true}) {
      // Plain output is checked at each width, coloured output only at the eleven widths of
      // tables(), which makes natural + 12 runs in all.
      if (colour && tables().count(columns) == 0) continue;
      RunResult r = listAt(connect, columns, colour);
      ASSERT_EQ(r.status, 0) << r.err;
      if (colour) {
        // Every line closes what it opens, and every label shows whole.
        for (const std::string& line : fitcheck::SplitLines(r.out)) {
          // The last escape sequence in a line has to be the reset. If cutting a line lost it, the
          // colour would run on into the following rows. Lines without colour have nothing to
          // close.
          const std::size_t open = line.rfind("\x1b[");
          if (open != std::string::npos) {
            EXPECT_EQ(line.compare(open, 4, "\x1b[0m"), 0) << columns << ": " << line;
          }
        }
        for (const char* label : {"\x1b[93mPaused\x1b[0m  ", "\x1b[92mRunning\x1b[0m  "}) {
          // Below 20 columns there may be no Status column to look for: the fleet's table at 12
          // shows names alone.
          if (columns >= 20) {
            EXPECT_NE(r.out.find(label), std::string::npos) << columns << ": " << r.out;
          }
        }
        // The cells in shown hold plain text, so the checks below are for uncoloured output.
        continue;
      }
      // Each fault becomes a failure of its own, printed with the screen it was found in; an empty
      // list passes.
      for (const std::string& fault : fitcheck::Faults(r.out, shown, true, columns)) {
        ADD_FAILURE() << columns << " columns: " << fault << "\n" << r.out;
      }
      // A table that fits is the one without a terminal.
      if (columns >= natural) {
        // Reached at natural and natural + 1: the extra column must change nothing.
        EXPECT_EQ(r.out, wide.out) << columns;
      }
    }
  }
}

}  // namespace
}  // namespace orvo::e2e
