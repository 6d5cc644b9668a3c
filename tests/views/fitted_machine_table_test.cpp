// The table of real machines fitted to narrow terminals: each row one line,
// figures and status labels whole, cells apart, text cut with "…" (U+2026)
// and columns left out. "─" is U+2500; ESC is written "\x1b".
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "internal/entity/label/status.h"
#include "internal/style/color_mode_override.h"
#include "internal/text/decimal.h"
#include "internal/views/host_cells.h"
#include "internal/views/vm.h"
#include "tests/views/fit_check.h"

namespace orvo::views {
namespace {

using entity::VMStatus;

// "─" is three bytes in UTF-8, so the fill constructor of std::string, which repeats a single
// char, cannot build the rule. The width counts cells, one for each "─" appended.
std::string Rule(int width) {
  std::string line;
  for (int i = 0; i < width; ++i) line += "─";
  return line;
}

// The bar and the empty line under it are the same at every width, even at 3 columns where the bar
// itself is far wider than the terminal: the fitting tested here concerns the table. Its totals
// cover all groups, four machines of which one is Running.
const char* const kBar = " Virtual machines  Total: 4  Run: 1 \n\n";

// Long names, datastores and hosts, a 16-vCPU and a 128 GiB machine.
entity::MachineList fleet(bool twoHosts) {
  // The fields are positional. Those the table shows are the status, the name, the vCPUs, the
  // datastore and the memory, in that order; on screen the memory comes before the datastore, so
  // take care which number is which when adding a machine.
  const std::vector<entity::VirtualMachineOutput> first = {
      {"", VMStatus::Running, "web-frontend-production-01", false, 16, "ssd-pool-rack-a-primary", 128},
      {"", VMStatus::Stopped, "db", false, 2, "fast", 4}};
  // The machine without a datastore leaves an empty cell in the middle of its row when the Host
  // column follows. That cell must still be padded, or the host would slide to the left.
  const std::vector<entity::VirtualMachineOutput> second = {
      {"", VMStatus::Paused, "build-runner-7", false, 4, "", 16},
      {"", VMStatus::Failed, "mail", false, 1, "backup-archive", 1}};
  entity::MachineList machines;
  if (twoHosts) {
    // More than one group brings the Host column. The longest host has 31 characters, which with
    // two cells of padding makes a column of 33. The second host is short enough to stay whole in
    // the 30-column table, so whole and cut hosts stand side by side there.
    machines.groups = {{"kvm-node-17.dc-west.example.net", first}, {"kvm2:2222", second}};
  } else {
    // A single group has no Host column, and its URI is left empty.
    machines.groups = {{"", first}};
    // The second group's machines are appended, so both forms hold the same four machines in the
    // same row order and their tables can be compared line by line.
    machines.groups[0].machines.insert(machines.groups[0].machines.end(), second.begin(), second.end());
  }
  return machines;
}

// The table part of the screen at each width.
const std::map<int, std::string>& twoHostTables() {
  // clang-format off
  static const std::map<int, std::string> tables = {
      {3, "Na…\n" + Rule(3) +
                 "\n"
                 "we…\n"
                 "db \n"
                 "bu…\n"
                 "ma…\n"},
      {4, "Name\n" + Rule(4) +
                 "\n"
                 "web…\n"
                 "db  \n"
                 "bui…\n"
                 "mail\n"},
      {12, "Name        \n" + Rule(12) +
                 "\n"
                 "web-fronten…\n"
                 "db          \n"
                 "build-runne…\n"
                 "mail        \n"},
      {20, "Status   Name       \n" + Rule(20) +
                 "\n"
                 "Running  web-fronte…\n"
                 "Stopped  db         \n"
                 "Paused   build-runn…\n"
                 "Failed   mail       \n"},
      {30, "Status   Name       Host      \n" + Rule(30) +
                 "\n"
                 "Running  web-fron…  kvm-node-…\n"
                 "Stopped  db         kvm-node-…\n"
                 "Paused   build-ru…  kvm2:2222 \n"
                 "Failed   mail       kvm2:2222 \n"},
      {40, "Status   Name        Memory  Host       \n" + Rule(40) +
                 "\n"
                 "Running  web-front…  128     kvm-node-1…\n"
                 "Stopped  db          4       kvm-node-1…\n"
                 "Paused   build-run…  16      kvm2:2222  \n"
                 "Failed   mail        1       kvm2:2222  \n"},
      {50, "Status   Name          vCPU  Memory  Host         \n" + Rule(50) +
                 "\n"
                 "Running  web-fronten…  16    128     kvm-node-17.…\n"
                 "Stopped  db            2     4       kvm-node-17.…\n"
                 "Paused   build-runne…  4     16      kvm2:2222    \n"
                 "Failed   mail          1     1       kvm2:2222    \n"},
      {60, "Status   Name         vCPU  Memory  Datastore    Host       \n" + Rule(60) +
                 "\n"
                 "Running  web-fronte…  16    128     ssd-pool-r…  kvm-node-1…\n"
                 "Stopped  db           2     4       fast         kvm-node-1…\n"
                 "Paused   build-runn…  4     16                   kvm2:2222  \n"
                 "Failed   mail         1     1       backup-arc…  kvm2:2222  \n"},
      {80, "Status   Name               vCPU  Memory  Datastore           Host              \n" + Rule(80) +
                 "\n"
                 "Running  web-frontend-pro…  16    128     ssd-pool-rack-a-p…  kvm-node-17.dc-we…\n"
                 "Stopped  db                 2     4       fast                kvm-node-17.dc-we…\n"
                 "Paused   build-runner-7     4     16                          kvm2:2222         \n"
                 "Failed   mail               1     1       backup-archive      kvm2:2222         \n"},
      {99, "Status   Name                      vCPU  Memory  Datastore                Host                     \n" + Rule(99) +
                 "\n"
                 "Running  web-frontend-production…  16    128     ssd-pool-rack-a-primary  kvm-node-17.dc-west.exam…\n"
                 "Stopped  db                        2     4       fast                     kvm-node-17.dc-west.exam…\n"
                 "Paused   build-runner-7            4     16                               kvm2:2222                \n"
                 "Failed   mail                      1     1       backup-archive           kvm2:2222                \n"},
      // Wider than 100 columns as well: fitted to the terminal until the
      // natural width (109) fits.
      {100, "Status   Name                       vCPU  Memory  Datastore                Host                     \n" + Rule(100) +
                 "\n"
                 "Running  web-frontend-production-…  16    128     ssd-pool-rack-a-primary  kvm-node-17.dc-west.exam…\n"
                 "Stopped  db                         2     4       fast                     kvm-node-17.dc-west.exam…\n"
                 "Paused   build-runner-7             4     16                               kvm2:2222                \n"
                 "Failed   mail                       1     1       backup-archive           kvm2:2222                \n"},
      // One cell short: only the padding after the last cell gives way.
      {108, "Status   Name                        vCPU  Memory  Datastore                Host                            \n" + Rule(108) +
                 "\n"
                 "Running  web-frontend-production-01  16    128     ssd-pool-rack-a-primary  kvm-node-17.dc-west.example.net \n"
                 "Stopped  db                          2     4       fast                     kvm-node-17.dc-west.example.net \n"
                 "Paused   build-runner-7              4     16                               kvm2:2222                       \n"
                 "Failed   mail                        1     1       backup-archive           kvm2:2222                       \n"},
      {109, "Status   Name                        vCPU  Memory  Datastore                Host                             \n" + Rule(109) +
                 "\n"
                 "Running  web-frontend-production-01  16    128     ssd-pool-rack-a-primary  kvm-node-17.dc-west.example.net  \n"
                 "Stopped  db                          2     4       fast                     kvm-node-17.dc-west.example.net  \n"
                 "Paused   build-runner-7              4     16                               kvm2:2222                        \n"
                 "Failed   mail                        1     1       backup-archive           kvm2:2222                        \n"},
      {120, "Status   Name                        vCPU  Memory  Datastore                Host                             \n" + Rule(109) +
                 "\n"
                 "Running  web-frontend-production-01  16    128     ssd-pool-rack-a-primary  kvm-node-17.dc-west.example.net  \n"
                 "Stopped  db                          2     4       fast                     kvm-node-17.dc-west.example.net  \n"
                 "Paused   build-runner-7              4     16                               kvm2:2222                        \n"
                 "Failed   mail                        1     1       backup-archive           kvm2:2222                        \n"},
  };
  // clang-format on
  return tables;
}

// Without the Host column the natural width is 9 + 28 + 6 + 8 + 25 = 76 cells, each column being
// its longest text plus two. At 80 and 99 columns the table is spread over the terminal, with the
// spare cells going to Status, vCPU and Memory; at 100 and 120 it stays 76 wide, and so does its
// rule. At 20 columns and below the tables equal those for two hosts, since no more than Status
// and Name is shown.
const std::map<int, std::string>& oneHostTables() {
  // clang-format off
  static const std::map<int, std::string> tables = {
      {3, "Na…\n" + Rule(3) +
                 "\n"
                 "we…\n"
                 "db \n"
                 "bu…\n"
                 "ma…\n"},
      {4, "Name\n" + Rule(4) +
                 "\n"
                 "web…\n"
                 "db  \n"
                 "bui…\n"
                 "mail\n"},
      {12, "Name        \n" + Rule(12) +
                 "\n"
                 "web-fronten…\n"
                 "db          \n"
                 "build-runne…\n"
                 "mail        \n"},
      {20, "Status   Name       \n" + Rule(20) +
                 "\n"
                 "Running  web-fronte…\n"
                 "Stopped  db         \n"
                 "Paused   build-runn…\n"
                 "Failed   mail       \n"},
      {30, "Status   Name           Memory\n" + Rule(30) +
                 "\n"
                 "Running  web-frontend…  128   \n"
                 "Stopped  db             4     \n"
                 "Paused   build-runner…  16    \n"
                 "Failed   mail           1     \n"},
      {40, "Status   Name               vCPU  Memory\n" + Rule(40) +
                 "\n"
                 "Running  web-frontend-pro…  16    128   \n"
                 "Stopped  db                 2     4     \n"
                 "Paused   build-runner-7     4     16    \n"
                 "Failed   mail               1     1     \n"},
      {50, "Status   Name          vCPU  Memory  Datastore    \n" + Rule(50) +
                 "\n"
                 "Running  web-fronten…  16    128     ssd-pool-rac…\n"
                 "Stopped  db            2     4       fast         \n"
                 "Paused   build-runne…  4     16                   \n"
                 "Failed   mail          1     1       backup-archi…\n"},
      {60, "Status   Name               vCPU  Memory  Datastore         \n" + Rule(60) +
                 "\n"
                 "Running  web-frontend-pro…  16    128     ssd-pool-rack-a-p…\n"
                 "Stopped  db                 2     4       fast              \n"
                 "Paused   build-runner-7     4     16                        \n"
                 "Failed   mail               1     1       backup-archive    \n"},
      {80, "Status   Name                        vCPU     Memory   Datastore                \n" + Rule(80) +
                 "\n"
                 "Running  web-frontend-production-01  16       128      ssd-pool-rack-a-primary  \n"
                 "Stopped  db                          2        4        fast                     \n"
                 "Paused   build-runner-7              4        16                                \n"
                 "Failed   mail                        1        1        backup-archive           \n"},
      {99, "Status          Name                        vCPU           Memory         Datastore                \n" + Rule(99) +
                 "\n"
                 "Running         web-frontend-production-01  16             128            ssd-pool-rack-a-primary  \n"
                 "Stopped         db                          2              4              fast                     \n"
                 "Paused          build-runner-7              4              16                                      \n"
                 "Failed          mail                        1              1              backup-archive           \n"},
      {100, "Status   Name                        vCPU  Memory  Datastore                \n" + Rule(76) +
                 "\n"
                 "Running  web-frontend-production-01  16    128     ssd-pool-rack-a-primary  \n"
                 "Stopped  db                          2     4       fast                     \n"
                 "Paused   build-runner-7              4     16                               \n"
                 "Failed   mail                        1     1       backup-archive           \n"},
      {120, "Status   Name                        vCPU  Memory  Datastore                \n" + Rule(76) +
                 "\n"
                 "Running  web-frontend-production-01  16    128     ssd-pool-rack-a-primary  \n"
                 "Stopped  db                          2     4       fast                     \n"
                 "Paused   build-runner-7              4     16                               \n"
                 "Failed   mail                        1     1       backup-archive           \n"},
  };
  // clang-format on
  return tables;
}

// The comparison is exact, so the padding at the ends of lines counts as well. As the terminal
// widens, columns come back in a fixed order: with two hosts Status is there at 20, Host at 30,
// Memory at 40, vCPU at 50 and Datastore at 60. With one host Memory is there at 30, vCPU at 40
// and Datastore at 50. A change in which column gives way first shows up here.
TEST(FittedMachineTable, ScreensAtEachWidth) {
  // Must be in force before a screen is drawn and stay so until the last one, since the expected
  // tables hold no SGR sequences.
  style::ScopedColorMode plain(style::ColorMode::Plain);
  for (bool twoHosts : {true, false}) {
    // Both functions return a reference to a static map, so the loop reads the tables in place,
    // and they are built only on the first call.
    for (const auto& [width, table] : twoHosts ? twoHostTables() : oneHostTables()) {
      // The tables begin at the heading line, so the bar is put in front here.
      EXPECT_EQ(MachinesScreen(fleet(twoHosts), Layout::RealMachines, width), kBar + table)
          << width << " columns, " << (twoHosts ? "two hosts" : "one host");
    }
  }
}

// Builds the expected rows from the list itself, not from a drawn screen, so that Faults has
// something independent to compare with. The cells hold the full text; whether a shortened one is
// acceptable is for Faults to decide. Rows follow the groups in order, and the machines in order
// within each group, as the screen does.
std::vector<fitcheck::Shown> shown(const entity::MachineList& machines) {
  std::vector<std::string> uris;
  for (const entity::HostGroup& group : machines.groups) uris.push_back(group.uri);
  // HostCells is given the URIs of all groups in one call, and its answers are matched to the
  // groups by index below. The list of URIs must therefore keep one entry per group, in group
  // order, even for a group without machines.
  const std::vector<std::string> hosts = HostCells(uris);
  std::vector<fitcheck::Shown> rows;
  for (std::size_t g = 0; g < machines.groups.size(); ++g) {
    for (const entity::VirtualMachineOutput& vm : machines.groups[g].machines) {
      // The order here is that of Shown, with the memory before the datastore. The host is left
      // empty for a single group, the same condition under which the caller tells Faults that
      // there is no Host column.
      rows.push_back({entity::String(vm.Status), vm.Name, text::Decimal(vm.CPU), text::Decimal(vm.Memory),
                      vm.DatastoreName, machines.groups.size() > 1 ? hosts[g] : ""});
    }
  }
  return rows;
}

// Sweeps five lists over every width from 1 to two past the natural one and lets Faults judge each
// screen by rules, where the tables above fix the exact text for a few widths only. This is where
// a fitting that fails at one odd width is found.
TEST(FittedMachineTable, EveryWidthUpToTheNaturalOneKeepsEveryRowReadable) {
  style::ScopedColorMode plain(style::ColorMode::Plain);
  entity::MachineList extremes;  // the widest figures there are, a creating machine, no datastore at all
  // The smallest 64-bit value is written as a subtraction because 9223372036854775808 without its
  // sign does not fit a signed 64-bit literal. It takes 20 characters with the sign, and the
  // largest takes 19. Faults does not accept a figure that is cut, so columns this wide have to be
  // shown whole or left out.
  extremes.groups = {{"",
                      {{"", VMStatus::Creating, "a", false, -9223372036854775807 - 1, "", 9223372036854775807},
                       {"", VMStatus::Running, "a machine with spaces in its name", false, 128, "", 1}}}};
  entity::MachineList manyHosts;  // hosts longer than anything else, one short
  // The groups start without machines and are filled by the loop below.
  manyHosts.groups = {{"a-rather-long-host-name.cluster.internal:16514", {}}, {"b", {}}, {"[fe80::1]:22", {}}};
  // i % 3 deals the machines out in turn: vm0 and vm3 go to the first host, vm1 and vm4 to "b",
  // vm2 and vm5 to the last. The vCPUs double from 1 to 32, which mixes figures of one and two
  // digits in a column.
  for (int i = 0; i < 6; ++i) {
    manyHosts.groups[static_cast<std::size_t>(i % 3)].machines.push_back(
        {"", VMStatus::Running, "vm" + std::to_string(i), false, 1 << i, "pool", 1000 + i});
  }
  entity::MachineList nodeFiles;  // two hosts named by long node-file paths: far wider than 160 columns
  // The two paths differ in a single digit near the end, 0017 against 0018. Cut at their ends,
  // both would read the same, so this list also drives the cut at the start, which Faults accepts
  // for hosts only.
  nodeFiles.groups = {{"test:///var/lib/orvo/fixtures/datacentre-west/rack-a/hypervisor-node-0017/node.xml",
                       {{"", VMStatus::Running, "web-frontend-production-01.dc-west.example.net", false, 16,
                         "ssd-pool-rack-a-primary-replicated", 128}}},
                      {"test:///var/lib/orvo/fixtures/datacentre-west/rack-a/hypervisor-node-0018/node.xml",
                       {{"", VMStatus::Stopped, "db", false, 2, "fast", 4}}}};
  for (const entity::MachineList& machines : {fleet(true), fleet(false), extremes, manyHosts, nodeFiles}) {
    // A width of 0 gives the table at its natural width. Its heading line is then measured to set
    // where the sweep ends, and the screen is kept for the comparison below.
    const std::string natural = MachinesScreen(machines, Layout::RealMachines, 0);
    const int naturalWidth = fitcheck::NaturalWidth(natural);
    // Going two columns past the natural width also covers terminals in which the table fits with
    // cells to spare.
    for (int width = 1; width <= naturalWidth + 2; ++width) {
      const std::string screen = MachinesScreen(machines, Layout::RealMachines, width);
      // Faults returns one text for each thing wrong, so a correct screen runs the body no times
      // at all.
      for (const std::string& fault : fitcheck::Faults(screen, shown(machines), machines.groups.size() > 1, width)) {
        // Records the failure and goes on, so one run shows every width that is wrong, each with
        // its screen.
        ADD_FAILURE() << width << " columns: " << fault << "\n" << screen;
      }
      // From 100 columns, a table that fits is the table at its natural
      // width (below, the builder spreads it over the terminal).
      if (width >= 100 && width >= naturalWidth) {
        // The two-host fleet is 109 cells wide and is compared at 109, 110 and 111 columns. The
        // one-host fleet is 76 wide, so its sweep ends at 78 and never gets here; the tables for
        // 100 and 120 columns cover it instead.
        EXPECT_EQ(screen, natural) << width;
      }
    }
  }
}

// Hosts that differ only at their ends (two node files side by side, two
// ports of one long host) are cut at their starts, so that their cells still
// tell them apart; hosts that differ early keep their starts.
TEST(FittedMachineTable, HostCellsThatWouldLookAlikeAreCutAtTheirStarts) {
  style::ScopedColorMode plain(style::ColorMode::Plain);
  // One machine per host, with short names and no datastore, so that at 30 columns the host is the
  // only text that has to be cut.
  auto twoHosts = [](const std::string& a, const std::string& b) {
    entity::MachineList machines;
    machines.groups = {{a, {{"", VMStatus::Running, "web", false, 2, "", 4}}},
                       {b, {{"", VMStatus::Stopped, "db", false, 1, "", 1}}}};
    return machines;
  };
  EXPECT_EQ(MachinesScreen(twoHosts("test:///srv/nodes/rack-a/a.xml", "test:///srv/nodes/rack-a/b.xml"),
                           Layout::RealMachines, 30),
            " Virtual machines  Total: 2  Run: 1 \n\n"
            "Status   Name  Host           \n" +
                Rule(30) +
                "\n"
                "Running  web   …s/rack-a/a.xml\n"
                "Stopped  db    …s/rack-a/b.xml\n");
  // The same 15 cells, but here the first 14 characters already differ at the eleventh, 7 against
  // 8, so the hosts keep their starts.
  EXPECT_EQ(MachinesScreen(twoHosts("kvm-node-17.dc-west.example.net", "kvm-node-18.dc-west.example.net"),
                           Layout::RealMachines, 30),
            " Virtual machines  Total: 2  Run: 1 \n\n"
            "Status   Name  Host           \n" +
                Rule(30) +
                "\n"
                "Running  web   kvm-node-17.dc…\n"
                "Stopped  db    kvm-node-18.dc…\n");
}

// Faults counts one cell per character, so it cannot judge these screens, and whole tables are
// compared instead.
TEST(FittedMachineTable, WideCharactersAreCutWhole) {
  // "表" (U+8868) and the kana take two cells each, "⸻" (U+2E3B) four: a
  // character that does not fit whole is left out, and the line stays
  // inside the terminal.
  style::ScopedColorMode plain(style::ColorMode::Plain);
  entity::MachineList machines;
  // Ten ideographs make a name of 20 cells and six kana a datastore of 12, while "a⸻b" is three
  // characters but six cells. Counting characters or bytes instead of cells would break the
  // columns at once.
  machines.groups = {{"",
                      {{"", VMStatus::Running, "表表表表表表表表表表", false, 16, "データストア", 128},
                       {"", VMStatus::Stopped, "a⸻b", false, 2, "fast", 4}}}};
  // clang-format off
  const std::map<int, std::string> tables = {
      {28, "Status   Name         Memory\n" + Rule(28) +
           "\n"
           "Running  表表表表表…  128   \n"
           "Stopped  a⸻b       4     \n"},
      {39, "Status   Name             vCPU  Memory \n" + Rule(39) +
           "\n"
           "Running  表表表表表表表…  16    128    \n"
           "Stopped  a⸻b           2     4      \n"},
      {42, "Status   Name     vCPU  Memory  Datastore \n" + Rule(42) +
           "\n"
           "Running  表表表…  16    128     データス… \n"
           "Stopped  a⸻b   2     4       fast      \n"},
  };
  // clang-format on
  for (const auto& [width, table] : tables) {
    // At 39 columns seven ideographs and the "…" take 15 cells. An eighth would bring the line to
    // 40, so it is dropped and the cell left over becomes padding after Memory. At 28 columns five
    // ideographs and the "…" fill their 11 cells exactly.
    EXPECT_EQ(MachinesScreen(machines, Layout::RealMachines, width), " Virtual machines  Total: 2  Run: 1 \n\n" + table)
        << width;
  }
}

// The line without its SGR sequences, and whether every colour it opens is
// closed again before it ends.
struct Stripped {
  std::string text;
  // Stays true for a line without any sequence, such as an empty one.
  bool balanced = true;
};

// Copies everything but the sequences and remembers whether the last one opened a colour or reset
// it. Each ESC must begin a complete SGR sequence, ESC [ parameters m, because the next 'm' is
// taken as its end.
Stripped stripColour(const std::string& line) {
  Stripped out;
  bool open = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\x1b') {
      out.text += line[i];
      continue;
    }
    const std::size_t end = line.find('m', i);
    // i + 2 steps over ESC and '['. For "\x1b[92m" at i = 0 the 'm' is at 4, so 4 - 0 - 2 = 2
    // characters are taken: "92".
    const std::string params = line.substr(i + 2, end - i - 2);
    // Empty parameters mean a reset, just as 0 does. A reset ends whatever was opened before it,
    // so a flag is enough and no count is needed.
    open = !(params.empty() || params == "0");
    // Leaves i on the 'm', and the loop's own increment moves past it.
    i = end;
  }
  out.balanced = !open;
  return out;
}

// Draws each screen twice, in 256 colours and plain, and requires the two to be equal once the SGR
// sequences are removed. Colour bytes counted as cells would shift the padding or the cuts and
// show up as a difference. Each line is also checked by itself, so that no colour runs on into the
// next.
TEST(FittedMachineTable, InColourLabelsStayWholeAndEveryColourIsClosed) {
  for (bool twoHosts : {true, false}) {
    for (int width : {12, 20, 30, 40, 50, 60, 80, 99}) {
      std::string coloured;
      std::string plainScreen;
      {
        // Each mode holds for its own block only, which is why the two strings are declared
        // outside and the plain mode is set after this one has ended.
        style::ScopedColorMode mode(style::ColorMode::Palette256);
        coloured = MachinesScreen(fleet(twoHosts), Layout::RealMachines, width);
      }
      {
        style::ScopedColorMode mode(style::ColorMode::Plain);
        plainScreen = MachinesScreen(fleet(twoHosts), Layout::RealMachines, width);
      }
      // SplitLines drops the line feed at the end of the screen. The loop puts one after every
      // line, so the rebuilt text ends as the plain screen does.
      const std::vector<std::string> lines = fitcheck::SplitLines(coloured);
      std::string stripped;
      for (const std::string& line : lines) {
        const Stripped s = stripColour(line);
        EXPECT_TRUE(s.balanced) << width << ": " << line;
        stripped += s.text + "\n";
      }
      // The same screen, colour aside.
      EXPECT_EQ(stripped, plainScreen) << width;
      // The bar, the empty line, the heading, the rule and four machines make 8 lines. The test
      // has to stop here if the count is wrong, since rows 4 to 7 are indexed below.
      ASSERT_EQ(lines.size(), 8u) << coloured;
      if (width < 20) continue;                                                   // the name alone
      // The reset comes straight after the label and before the padding, so the spaces carry no
      // colour. The label and its padding fill 9 cells: 7 + 2 for Running and Stopped, 6 + 3 for
      // Paused and Failed.
      EXPECT_TRUE(lines[4].starts_with("\x1b[92mRunning\x1b[0m  ")) << lines[4];  // green
      EXPECT_TRUE(lines[5].starts_with("\x1b[91mStopped\x1b[0m  ")) << lines[5];  // red
      EXPECT_TRUE(lines[6].starts_with("\x1b[93mPaused\x1b[0m   ")) << lines[6];  // yellow
      EXPECT_TRUE(lines[7].starts_with("\x1b[91mFailed\x1b[0m   ")) << lines[7];  // red
    }
  }
}

// Guards the Sample layout against changes made for real machines. Here a row may take several
// lines and figures may be broken, both of which Faults would report.
TEST(FittedMachineTable, TheSampleKeepsItsOwnFitting) {
  // The built-in machines are fitted as they always were, rows broken and
  // all; only real machines get the fitting above.
  style::ScopedColorMode plain(style::ColorMode::Plain);
  entity::MachineList sample;
  // Chosen to overflow at 40 columns: "Creating" has one letter more than its cell holds, "Velmora
  // VM2" one character more than the ten cells of its column, and 18 two digits where there is
  // room for one.
  sample.groups = {{"",
                    {{"", VMStatus::Creating, "Velmora VM", false, 8, "datastore", 8},
                     {"", VMStatus::Running, "Velmora VM2", true, 18, "datastore2", 8}}}};
  // The columns take 9 + 12 + 3 + 4 + 12 = 40 cells. With one cell for the vCPUs, 18 is written as
  // 1 with 8 on the line below, "Creating" breaks after seven letters, and "Velmora VM2" breaks at
  // its space. The headings are cut without a "…", to "v" and "Me".
  EXPECT_EQ(MachinesScreen(sample, Layout::Sample, 40),
            " Virtual machines  Total: 2  Run: 1 \n\n"
            "Status   Name        v  Me  Datastore   \n" +
                Rule(40) +
                "\n"
                "Creatin  Velmora VM  8  8   datastore   \n"
                "g                                       \n"
                "Running  Velmora     1  8   datastore2  \n"
                "         VM2         8                  \n");
}

}  // namespace
}  // namespace orvo::views
