// What one helper run comes to: its records, its own error lines defused,
// and a line of orvo's own for each way the run went wrong unreported.
#include "internal/service/helper_answer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace orvo::service {
namespace {

using entity::VirtualMachineOutput;
using entity::VMStatus;
using Strings = std::vector<std::string>;
using process::ChildEnd;
using process::ChildLimits;
using process::ChildResult;

ChildResult exited(int code, std::string out, std::string err = "") {
  return {ChildEnd::Exited, code, std::move(out), std::move(err), "", 0};
}

HostAnswer read(const ChildResult& result, std::string_view uri = "test:///x") {
  return ReadHelperAnswer(uri, result, "/opt/orvo/libexec/orvo/orvo-libvirt", ChildLimits{});
}

TEST(HelperAnswerTest, RecordsOfASuccessfulRun) {
  HostAnswer a = read(exited(0,
                             "{\"vm_uuid\":\"u1\",\"status\":2,\"name\":\"b\",\"cpu\":2,\"memory\":1}\n"
                             "{\"name\":\"a\",\"datastore_name\":\"fast\",\"autostart\":true}\n"
                             "{}"));  // the last line may lack its line feed
  ASSERT_EQ(a.vms.size(), 3u);
  EXPECT_EQ(a.vms[0], (VirtualMachineOutput{"u1", VMStatus::Running, "b", false, 2, "", 1}));
  EXPECT_EQ(a.vms[1], (VirtualMachineOutput{"", VMStatus{0}, "a", true, 0, "fast", 0}));
  EXPECT_EQ(a.vms[2], VirtualMachineOutput{});
  EXPECT_EQ(a.errors, Strings{});
  EXPECT_TRUE(a.answered);

  HostAnswer none = read(exited(0, ""));  // a host without machines answered too
  EXPECT_TRUE(none.vms.empty());
  EXPECT_TRUE(none.errors.empty());
  EXPECT_TRUE(none.answered);
}

TEST(HelperAnswerTest, EveryFailureGivesItsLine) {
  struct Case {
    const char* what;
    ChildResult result;
    Strings errors;
    bool answered;
  } cases[] = {
      {"the helper's own reason",
       exited(1, "", "Error: test:///x: Connection refused\n"),
       {"Error: test:///x: Connection refused"},
       false},
      {"several lines, blank ones skipped",
       exited(1, "", "\nError: a\n  \nError: b\n"),
       {"Error: a", "Error: b"},
       false},
      {"failure without a word",
       exited(3, ""),
       {"Error: test:///x: orvo-libvirt failed with exit status 3 and gave no reason"},
       false},
      {"success with an error line still fails",
       exited(0, "{}\n", "Error: test:///x: partly\n"),
       {"Error: test:///x: partly"},
       true},
      {"a line that is someone else's",
       exited(1, "", "libvirt: error : boom\n"),
       {"Error: test:///x: libvirt: error : boom"},
       false},
      {"killed by a signal",
       {ChildEnd::Signalled, SIGSEGV, "", "", "", 0},
       {std::string("Error: test:///x: orvo-libvirt was ended by signal 11 (") + ::strsignal(SIGSEGV) + ")"},
       false},
      {"no answer in time", {ChildEnd::TimedOut, 0, "", "", "", 0}, {"Error: test:///x: no answer within 10 s"}, false},
      {"far too much",
       {ChildEnd::TooMuchOutput, 0, "", "", "", 0},
       {"Error: test:///x: orvo-libvirt wrote more than 1024 MiB and was stopped"},
       false},
      {"not started",
       {ChildEnd::NotStarted, ENOENT, "", "", "", 0},
       {std::string("Error: test:///x: cannot start /opt/orvo/libexec/orvo/orvo-libvirt: ") + std::strerror(ENOENT)},
       false},
      {"no way to wait for it",
       {ChildEnd::WaitFailed, EINVAL, "", "", "", 0},
       {std::string("Error: test:///x: cannot wait for orvo-libvirt: ") + std::strerror(EINVAL)},
       false},
      {"one bad line",
       exited(0, "{}\nnot json\n{}\n"),
       {"Error: test:///x: orvo-libvirt wrote 1 line that is not a machine record (line 2)"},
       true},
      {"bad lines counted once",
       exited(0, "[]\n{\"name\":1}\n\n{}\n{\n"),
       {"Error: test:///x: orvo-libvirt wrote 4 lines that are not machine records (the first is "
        "line 1)"},
       true},
  };
  for (const Case& c : cases) {
    HostAnswer a = read(c.result);
    EXPECT_EQ(a.errors, c.errors) << c.what;
    EXPECT_EQ(a.answered, c.answered) << c.what;
  }
}

// libvirt's debug log and warnings of the libraries it loads come on the
// same stream as the helper's reasons; they are failures only when the
// helper failed and gave no reason of its own.
TEST(HelperAnswerTest, OtherLinesAreNotesUnlessTheyAreTheOnlyReason) {
  struct Case {
    const char* what;
    ChildResult result;
    Strings errors;
    Strings notes;
  } cases[] = {
      {"a successful run with libvirt's debug log",
       exited(0, "{}\n", "2026-12-21 10:00:00.000+0000: 7: debug : virGlobalInit:235 : register drivers\n"),
       {},
       {"test:///x: 2026-12-21 10:00:00.000+0000: 7: debug : virGlobalInit:235 : register drivers"}},
      {"a failure the helper reported, beside a log line",
       exited(1, "", "debug : connecting\nError: test:///x: Connection refused\n"),
       {"Error: test:///x: Connection refused"},
       {"test:///x: debug : connecting"}},
      {"the loader's reason for a helper that never ran",
       exited(127, "", "orvo-libvirt: error while loading shared libraries: libvirt.so.0\n"),
       {"Error: test:///x: orvo-libvirt: error while loading shared libraries: libvirt.so.0"},
       {}},
      {"a crash report", {ChildEnd::Signalled, SIGABRT, "", "assertion failed\n", "", 0}, {}, {}},
  };
  cases[3].errors = {
      "Error: test:///x: assertion failed",
      std::string("Error: test:///x: orvo-libvirt was ended by signal 6 (") + ::strsignal(SIGABRT) + ")"};
  for (const Case& c : cases) {
    HostAnswer a = read(c.result);
    EXPECT_EQ(a.errors, c.errors) << c.what;
    EXPECT_EQ(a.notes, c.notes) << c.what;
  }
}

TEST(HelperAnswerTest, AKilledHelpersRecordsAreKeptAndItsCutLineIsNoError) {
  HostAnswer a = read({ChildEnd::TimedOut, 0, "{\"name\":\"a\"}\n{\"name\":\"b", "", "", 0});
  ASSERT_EQ(a.vms.size(), 1u);
  EXPECT_EQ(a.vms[0].Name, "a");
  EXPECT_EQ(a.errors, Strings{"Error: test:///x: no answer within 10 s"});
  EXPECT_TRUE(a.answered);  // some machines came back; the line says the rest did not

  ChildLimits quick;
  quick.deadline = std::chrono::milliseconds(1500);
  HostAnswer b = ReadHelperAnswer("u", {ChildEnd::TimedOut, 0, "", "", "", 0}, "h", quick);
  EXPECT_EQ(b.errors, Strings{"Error: u: no answer within 1500 ms"});
}

TEST(HelperAnswerTest, NoByteOfTheChildReachesALineRaw) {
  // ESC, BEL, CR, a stray byte: each shown as an escape, never sent as is;
  // a helper's own escapes ("\x1b" as four characters) stay as they are.
  HostAnswer a = read(exited(1, "",
                             "Error: test:///x: \x1b]0;owned\x07 \xff\r\n"
                             "Error: test:///x: \\x1b[2J already escaped\n"
                             "raw \x1b[2J\n"),
                      "test:///x");
  EXPECT_EQ(a.errors,
            (Strings{"Error: test:///x: \\x1b]0;owned\\a \\xff\\r", "Error: test:///x: \\x1b[2J already escaped"}));
  EXPECT_EQ(a.notes, Strings{"test:///x: raw \\x1b[2J"});
  // The URI comes from the user's environment and is escaped the same way.
  HostAnswer b = read(exited(2, ""), "test:///\x1b[31mred\tx");
  EXPECT_EQ(b.errors, Strings{"Error: test:///\\x1b[31mred\\tx: orvo-libvirt failed with exit "
                              "status 2 and gave no reason"});
}

TEST(HelperAnswerTest, HundredThousandRecords) {
  std::string out;
  for (int i = 0; i < 100000; ++i)
    out += "{\"vm_uuid\":\"" + std::to_string(i) + "\",\"status\":2,\"name\":\"vm\",\"cpu\":1}\n";
  HostAnswer a = read(exited(0, out));
  ASSERT_EQ(a.vms.size(), 100000u);
  EXPECT_EQ(a.vms[99999].UUID, "99999");
  EXPECT_TRUE(a.errors.empty());
}

// Short lines that each become a whole record: the count is bounded, the
// records before the bound are kept, and the cut is said.
TEST(HelperAnswerTest, RecordsPastTheBoundAreLeftOutAndSaid) {
  HostAnswer a = ReadHelperAnswer("test:///x", exited(0, "{\"name\":\"a\"}\n{}\n{}\n{}\n{}\n"), "orvo-libvirt", {}, 3);
  ASSERT_EQ(a.vms.size(), 3u);
  EXPECT_EQ(a.vms[0].Name, "a");
  EXPECT_EQ(a.errors, Strings{"Error: test:///x: orvo-libvirt listed more than 3 machines; the rest are left out"});
  EXPECT_TRUE(a.answered);

  // Exactly at the bound: nothing is left out.
  HostAnswer b = ReadHelperAnswer("test:///x", exited(0, "{}\n{}\n{}\n{}\n{}\n"), "orvo-libvirt", {}, 5);
  EXPECT_EQ(b.vms.size(), 5u);
  EXPECT_TRUE(b.errors.empty());
}

}  // namespace
}  // namespace orvo::service
