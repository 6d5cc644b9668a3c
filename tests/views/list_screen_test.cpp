/*
 * Renders lists of virtual machines and compares the result with literal text, down to padding and
 * escape sequences. A test first pins the colour mode with a scoped guard, then builds a machine
 * list, prints it with ListMachines and checks the two strings the fixture captures; one test
 * takes the text straight from MachinesScreen instead. The guard has to exist before the
 * rendering, since the mode decides which escapes appear. Tests that render in a loop empty the
 * captured output before each pass.
 */
#include "internal/views/vm.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "internal/output/sink.h"
#include "internal/style/color_mode_override.h"

namespace orvo::views {
namespace {

using entity::VirtualMachineOutput;
using entity::VMStatus;

// The built-in machines as the service lists them (identifiers are not
// shown).
const std::vector<VirtualMachineOutput> kSample = {
    {"8f2c7a1e-3b4d-4e5f-9a6b-7c8d9e0f1a2b", VMStatus::Creating, "Velmora VM", false, 8, "datastore", 8},
    {"1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d", VMStatus::Running, "Velmora VM2", true, 18, "datastore2", 8},
};

// Machines as the sample path lists them: one group without a URI.
entity::MachineList sample(std::vector<VirtualMachineOutput> vms) {
  // The empty URI goes with Layout::Sample, whose expected screens have no Host column. The vector
  // is taken by value and moved, so passing kSample copies it and leaves the constant untouched.
  entity::MachineList list;
  list.groups = {{"", std::move(vms)}};
  return list;
}

// Two or more groups: the machines of each with its URI.
entity::MachineList grouped(std::vector<entity::HostGroup> groups) {
  // Sets the groups and leaves the other fields at their defaults; tests that need uris, failures
  // or notes fill them in afterwards.
  entity::MachineList list;
  list.groups = std::move(groups);
  return list;
}

// Builds the line by appending, because "─" takes three bytes in UTF-8 and the fill constructor of
// std::string repeats a single char. A width of zero or less gives an empty string.
std::string rule(int width) {
  std::string line;
  for (int i = 0; i < width; ++i) line += "─";
  return line;
}

// Captures standard output, with standard input on /dev/null so that the
// table keeps its natural width wherever the test runs.
class ListViewTest : public ::testing::Test {
 protected:
  // Standard input must be duplicated before dup2 replaces it, or TearDown would have nothing to
  // restore.
  void SetUp() override {
    savedStdin_ = ::dup(0);
    int null = ::open("/dev/null", O_RDONLY);
    // A failed open returns -1; the assertion then leaves SetUp before the captures are set, and
    // the test body is skipped. TearDown still runs and puts descriptor 0 back from the saved
    // copy.
    ASSERT_GE(null, 0);
    ::dup2(null, 0);
    ::close(null);
    // The sinks get plain pointers to members of this fixture, so these hold only as long as the
    // current test object lives.
    output::Stdout().capture = &out_;
    output::Stderr().capture = &err_;
  }
  // Detaches the sinks before the fixture and its strings are destroyed; a pointer left behind
  // would dangle when the next test prints.
  void TearDown() override {
    output::Stdout().capture = nullptr;
    output::Stderr().capture = nullptr;
    ::dup2(savedStdin_, 0);
    ::close(savedStdin_);
  }

  // GoogleTest makes a new fixture object for each test, so both strings start empty without being
  // reset here.
  std::string out_;
  std::string err_;

 private:
  // Stays -1 until SetUp stores the duplicate of descriptor 0.
  int savedStdin_ = -1;
};

TEST_F(ListViewTest, SampleScreenPlain) {
  style::ScopedColorMode plain(style::ColorMode::Plain);
  ListMachines(sample(kSample), Layout::Sample);
  EXPECT_EQ(err_, "");
  // A column is as wide as its widest cell or header, plus two spaces, also after the last one.
  // Here that is 8+2, 11+2, 4+2, 6+2 and 10+2, which makes the 49 cells of the rule.
  EXPECT_EQ(out_,
            " Virtual machines  Total: 2  Run: 1 \n"
            "\n"
            "Status    Name         vCPU  Memory  Datastore   \n"
            "─────────────────────────────────────────────────\n"
            "Creating  Velmora VM   8     8       datastore   \n"
            "Running   Velmora VM2  18    8       datastore2  \n");
}

TEST_F(ListViewTest, SampleScreenInColour) {
  struct Case {
    style::ColorMode mode;
    // Holds the title line alone, the part that varies with the mode. Each badge is a padding
    // space, the text in italic bright white, and another padding space, each with its own
    // background and reset.
    const char* bar;
  } cases[] = {
      {style::ColorMode::Palette256,
       "\x1b[48;5;21m \x1b[0m\x1b[3;97;48;5;21mVirtual machines\x1b[0m\x1b[48;5;21m \x1b[0m"
       "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mTotal: 2\x1b[0m\x1b[48;5;238m \x1b[0m"
       "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mRun: 1\x1b[0m\x1b[48;5;238m \x1b[0m"},
      {style::ColorMode::TrueColor,  // palette indices only: as Palette256
       "\x1b[48;5;21m \x1b[0m\x1b[3;97;48;5;21mVirtual machines\x1b[0m\x1b[48;5;21m \x1b[0m"
       "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mTotal: 2\x1b[0m\x1b[48;5;238m \x1b[0m"
       "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mRun: 1\x1b[0m\x1b[48;5;238m \x1b[0m"},
      {style::ColorMode::Basic16,  // blue 21 becomes 12 (104), grey 238 becomes 8 (100)
       "\x1b[104m \x1b[0m\x1b[3;97;104mVirtual machines\x1b[0m\x1b[104m \x1b[0m"
       "\x1b[100m \x1b[0m\x1b[3;97;100mTotal: 2\x1b[0m\x1b[100m \x1b[0m"
       "\x1b[100m \x1b[0m\x1b[3;97;100mRun: 1\x1b[0m\x1b[100m \x1b[0m"},
  };
  for (const Case& c : cases) {
    out_.clear();
    // Declared inside the loop so that one mode's override ends before the next one starts.
    style::ScopedColorMode guard(c.mode);
    ListMachines(sample(kSample), Layout::Sample);
    // The table uses basic 16-colour codes, so its text is the same in all three modes. Padding
    // stands after the reset and is counted on visible text: "Status" gets four spaces to fill 8+2
    // cells, whatever its escapes add in bytes.
    EXPECT_EQ(out_, std::string(c.bar) +
                        "\n\n"
                        "\x1b[1;92mStatus\x1b[0m    \x1b[1;92mName\x1b[0m         \x1b[1;92mvCPU\x1b[0m  "
                        "\x1b[1;92mMemory\x1b[0m  \x1b[1;92mDatastore\x1b[0m   \n"
                        "─────────────────────────────────────────────────\n"
                        "\x1b[93mCreating\x1b[0m  Velmora VM   8     8       datastore   \n"
                        "\x1b[92mRunning\x1b[0m   Velmora VM2  18    8       datastore2  \n");
  }
}

TEST_F(ListViewTest, EmptyList) {
  style::ScopedColorMode plain(style::ColorMode::Plain);
  ListMachines(sample({}), Layout::Sample);
  std::string rule;
  // Without rows the headers alone set the widths: 6+4+4+6+9 is 29, and two spaces after each of
  // the five columns make 39.
  for (int i = 0; i < 39; ++i) rule += "─";
  EXPECT_EQ(out_, " Virtual machines  Total: 0  Run: 0 \n\nStatus  Name  vCPU  Memory  Datastore  \n" + rule + "\n");
}

TEST_F(ListViewTest, OnlyRunningMachinesCountAsRunningAndUnnamedStatesShowUnknown) {
  style::ScopedColorMode mode(style::ColorMode::Palette256);
  // VMStatus{0} and VMStatus{7} stand for values without a name of their own. The smallest 64-bit
  // number is written as a subtraction because 9223372036854775808 does not fit a signed literal
  // before the minus is applied.
  ListMachines(sample({
                   {"", VMStatus::Running, "a", false, 1, "d", 1},
                   {"", VMStatus::Paused, "b", false, -2, "d", 0},
                   {"", VMStatus::Creating, "c", false, 0, "d", 0},
                   {"", VMStatus{0}, "e", false, 0, "d", 0},
                   {"", VMStatus{7}, "f", true, 0, "d", 0},
                   {"", VMStatus::Running, "g", false, 0, "d", -9223372036854775807 - 1},
               }),
               Layout::Sample);
  // Run is 2 for "a" and "g"; Paused, Creating and the autostart flag of "f" add nothing. The
  // smallest number takes 20 cells with its sign and so widens Memory to 22, for a rule of 55.
  // Negative values are printed as they are.
  EXPECT_EQ(out_,
            "\x1b[48;5;21m \x1b[0m\x1b[3;97;48;5;21mVirtual machines\x1b[0m\x1b[48;5;21m \x1b[0m"
            "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mTotal: 6\x1b[0m\x1b[48;5;238m \x1b[0m"
            "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mRun: 2\x1b[0m\x1b[48;5;238m \x1b[0m\n"
            "\n"
            "\x1b[1;92mStatus\x1b[0m    \x1b[1;92mName\x1b[0m  \x1b[1;92mvCPU\x1b[0m  "
            "\x1b[1;92mMemory\x1b[0m                \x1b[1;92mDatastore\x1b[0m  \n"
            "───────────────────────────────────────────────────────\n"
            "\x1b[92mRunning\x1b[0m   a     1     1                     d          \n"
            "\x1b[93mPaused\x1b[0m    b     -2    0                     d          \n"
            "\x1b[93mCreating\x1b[0m  c     0     0                     d          \n"
            "Unknown   e     0     0                     d          \n"  // unnamed: no colour
            "Unknown   f     0     0                     d          \n"
            "\x1b[92mRunning\x1b[0m   g     0     -9223372036854775808  d          \n");
}

TEST_F(ListViewTest, UUIDAndAutostartAreNotShown) {
  style::ScopedColorMode plain(style::ColorMode::Plain);
  // Both hidden fields are filled in, so the comparison of the whole screen would fail if either
  // reached the output.
  ListMachines(sample({{"0b6d4c9e-8f0a-4c1e-9a55-2f1e3d4c5b6a", VMStatus::Stopped, "n", true, 1, "d", 2}}),
               Layout::Sample);
  EXPECT_EQ(out_,
            " Virtual machines  Total: 1  Run: 0 \n\n"
            "Status   Name  vCPU  Memory  Datastore  \n"
            "────────────────────────────────────────\n"
            "Stopped  n     1     2       d          \n");
}

TEST_F(ListViewTest, NamesCannotDriveTheTerminal) {
  // A hostile name would otherwise clear the screen and break the row.
  style::ScopedColorMode plain(style::ColorMode::Plain);
  ListMachines(sample({{"", VMStatus::Running, "evil\x1b[2J\nname", false, 1, "d\r", 2}}), Layout::Sample);
  // Each control character becomes one U+FFFD of one cell, and the harmless rest, "[2J", stays as
  // text. The name is thus 4+1+3+1+4 = 13 cells wide, and its column 15.
  EXPECT_EQ(out_,
            " Virtual machines  Total: 1  Run: 1 \n\n"
            "Status   Name           vCPU  Memory  Datastore  \n"
            "─────────────────────────────────────────────────\n"
            "Running  evil\uFFFD[2J\uFFFDname  1     2       d\uFFFD         \n");
}

TEST_F(ListViewTest, OverlongDataIsCutAt256Cells) {
  // Each row is padded to its column's widest cell: one huge name would
  // multiply the whole output.
  style::ScopedColorMode plain(style::ColorMode::Plain);
  // 200 characters of two cells make 400 cells, well over the limit, and show that cells are
  // counted rather than bytes or characters.
  std::string cjk;
  for (int i = 0; i < 200; ++i) cjk += "表";  // two cells each
  // The ellipsis counts towards the 256 cells, so 257 letters keep 255. With wide characters 127
  // fit: 254 cells and the ellipsis are 255, while a 128th would make 257. The factor 3 in the
  // substr is the UTF-8 length of one such character.
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {std::string(256, 'a'), std::string(256, 'a')},  // at the limit: whole
      {std::string(257, 'a'), std::string(255, 'a') + "…"},
      {std::string(1 << 20, 'a') + "\x1b[2J", std::string(255, 'a') + "…"},
      {cjk, cjk.substr(0, 127 * 3) + "…"},  // 254 cells and the ellipsis
  };
  for (const Case& c : cases) {
    out_.clear();
    ListMachines(sample({{"", VMStatus::Running, c.name, false, 1, c.name, 1}}), Layout::Sample);
    // Finds the machine's row past the title, header and rule, which grow with the column widths.
    // The assertion has to come first, since substr throws when given npos.
    const std::size_t row = out_.rfind("Running  ");
    ASSERT_NE(row, std::string::npos);
    // Name and datastore are each the widest cell of their column, so just the two separating
    // spaces follow them. The input length in the message identifies the case without printing a
    // megabyte.
    EXPECT_EQ(out_.substr(row), "Running  " + c.shown + "  1     1       " + c.shown + "  \n") << c.name.size();
  }
}

TEST_F(ListViewTest, HostColumnAfterDatastore) {
  style::ScopedColorMode plain(style::ColorMode::Plain);
  // A group without machines shows nothing of its host; a URI without an
  // authority is its own cell, defused.
  ListMachines(
      grouped({{"qemu+ssh://root@kvm1:2222/system",
                {{"", VMStatus::Running, "a", false, 2, "fast", 2}, {"", VMStatus::Stopped, "b", false, 1, "", 1}}},
               {"evil\x1b[2J\n", {}},
               {"\x1b]0;t\x07h", {{"", VMStatus::Paused, "c", false, 4, "slow", 16}}}}),
      Layout::RealMachines);
  // Total counts machines across the groups, and an empty datastore leaves its cell blank. The
  // Host column is 9+2 cells wide for "kvm1:2222"; the defused URI takes 7 and is padded with four
  // spaces.
  EXPECT_EQ(out_,
            " Virtual machines  Total: 3  Run: 1 \n\n"
            "Status   Name  vCPU  Memory  Datastore  Host       \n"
            "───────────────────────────────────────────────────\n"
            "Running  a     2     2       fast       kvm1:2222  \n"
            "Stopped  b     1     1                  kvm1:2222  \n"
            "Paused   c     4     16      slow       \uFFFD]0;t\uFFFDh    \n");  // ESC, BEL defused
  EXPECT_EQ(err_, "");
}

// The Host cells tell apart every URI named, also one that was not asked
// (its helper missing): they stay what the whole list makes them.
TEST_F(ListViewTest, HostCellsToldApartAmongEveryURINamed) {
  style::ScopedColorMode plain(style::ColorMode::Plain);
  entity::MachineList machines = grouped({{"x://root@h/b", {{"", VMStatus::Running, "a", false, 1, "d", 1}}},
                                          {"x://k/c", {{"", VMStatus::Stopped, "b", false, 1, "d", 1}}}});
  // With uris left empty, the groups' own URIs are all there is to tell apart, and the hosts "h"
  // and "k" suffice.
  const std::string alone = MachinesScreen(machines, Layout::RealMachines, 0);
  EXPECT_EQ(alone.substr(alone.find("Running")),
            "Running  a     1     1       d          h     \n"
            "Stopped  b     1     1       d          k     \n");
  machines.uris = {"vsphere://h/a", "x://root@h/b", "x://k/c"};
  const std::string named = MachinesScreen(machines, Layout::RealMachines, 0);
  EXPECT_EQ(named.substr(named.find("Running")),
            "Running  a     1     1       d          x://h/b  \n"
            "Stopped  b     1     1       d          k        \n");
}

TEST_F(ListViewTest, HostColumnInColour) {
  style::ScopedColorMode mode(style::ColorMode::Palette256);
  ListMachines(grouped({{"h1", {}}, {"h2", {{"", VMStatus::Running, "a", false, 1, "d", 1}}}}), Layout::RealMachines);
  // The first empty line separates title and table; skipping its two newlines leaves the table
  // alone to compare.
  const std::string table = out_.substr(out_.find("\n\n") + 2);
  // The rule is 7+4+4+6+9+4 = 34 cells of content plus 12 of spacing. "h1" has no machines and so
  // no row.
  EXPECT_EQ(table,
            "\x1b[1;92mStatus\x1b[0m   \x1b[1;92mName\x1b[0m  \x1b[1;92mvCPU\x1b[0m  "
            "\x1b[1;92mMemory\x1b[0m  \x1b[1;92mDatastore\x1b[0m  \x1b[1;92mHost\x1b[0m  \n" +
                rule(46) +
                "\n"
                "\x1b[92mRunning\x1b[0m  a     1     1       d          h2    \n");
}

TEST_F(ListViewTest, ErrorsFollowTheScreenOnStandardError) {
  style::ScopedColorMode plain(style::ColorMode::Plain);
  entity::MachineList machines = grouped({{"h1", {{"", VMStatus::Running, "a", false, 1, "d", 1}}}, {"h2", {}}});
  // Two kinds of failure: one carries the helper's own words, the other a time limit, whose 10,000
  // ms are expected as "10 s".
  machines.failures = {{"x://h2/system", "orvo-libvirt", entity::HelperReason{"Connection refused"}},
                       {"x://h3", "orvo-libvirt", entity::NoAnswerInTime{std::chrono::milliseconds(10'000)}}};
  machines.notes = {{"x://h1", entity::HelperLine{"debug : a log line"}}};
  ListMachines(machines, Layout::RealMachines);
  EXPECT_EQ(out_,
            " Virtual machines  Total: 1  Run: 1 \n\n"
            "Status   Name  vCPU  Memory  Datastore  Host  \n"
            "──────────────────────────────────────────────\n"
            "Running  a     1     1       d          h1    \n");
  // The note comes before the errors and has no "Error:" prefix. The failures keep their order and
  // show the URI in full, not the shortened Host cell.
  EXPECT_EQ(err_,
            "x://h1: debug : a log line\nError: x://h2/system: Connection refused\nError: x://h3: no answer within 10 "
            "s (ORVO_TIMEOUT)\n");
}

TEST_F(ListViewTest, NoTableWhenNoHostAnswered) {
  style::ScopedColorMode plain(style::ColorMode::Plain);
  entity::MachineList machines;
  // The other tests leave this at its default and get a table, even with no machines at all; false
  // suppresses title, header and rule alike.
  machines.answered = false;
  // Pairs the helper's name with the paths where it was looked for; the expected message repeats
  // both.
  machines.missingHelpers = {{"orvo-libvirt", {"/x/orvo-libvirt"}}};
  ListMachines(machines, Layout::RealMachines);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_,
            "Error: ORVO_CONNECT is set, but orvo-libvirt is not installed (looked for /x/orvo-libvirt); install the "
            "package orvo-libvirt beside orvo, or build orvo where libvirt's development files are (Debian: "
            "libvirt-dev libxml2-dev pkg-config; Homebrew: libvirt pkg-config): configure it again, then build and "
            "install it\n");
}

}  // namespace
}  // namespace orvo::views
