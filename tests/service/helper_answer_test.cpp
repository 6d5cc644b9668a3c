// What one helper run comes to: its records, its own error lines defused,
// and a line of orvo's own for each way the run went wrong unreported.
#include "internal/service/helper_answer.h"

#include "internal/text/message_line.h"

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

ChildResult ended(ChildEnd end, std::string out = "", std::string err = "") {
  ChildResult result;
  result.end = end;
  result.out = std::move(out);
  result.err = std::move(err);
  return result;
}

ChildResult exited(int code, std::string out, std::string err = "") {
  return ended(process::Exited{code}, std::move(out), std::move(err));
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
      {"killed by a signal",
       ended(process::KilledBySignal{SIGSEGV}),
       {std::string("Error: test:///x: orvo-libvirt was ended by signal 11 (") + ::strsignal(SIGSEGV) + ")"},
       false},
      {"no answer in time",
       ended(process::EndedAtDeadline{}),
       {"Error: test:///x: no answer within 10 s (ORVO_TIMEOUT)"},
       false},
      {"far too much",
       ended(process::EndedForTooMuchOutput{}),
       {"Error: test:///x: orvo-libvirt wrote more than 1024 MiB and was stopped"},
       false},
      {"not started",
       ended(process::NotStarted{ENOENT}),
       {std::string("Error: test:///x: cannot start /opt/orvo/libexec/orvo/orvo-libvirt: ") + std::strerror(ENOENT)},
       false},
      {"no way to wait for it",
       ended(process::WaitFailed{EINVAL}),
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
// same stream as the helper's reasons; they are notes led by the URI even
// when the helper failed, and a failure without a reason of its own gets
// orvo's line.
TEST(HelperAnswerTest, OtherLinesAreNotesEvenWhenTheHelperFailed) {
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
      {"a line that is someone else's",
       exited(1, "", "libvirt: error : boom\n"),
       {"Error: test:///x: orvo-libvirt failed with exit status 1 and gave no reason"},
       {"test:///x: libvirt: error : boom"}},
      {"the loader's reason for a helper that never ran",
       exited(127, "", "orvo-libvirt: error while loading shared libraries: libvirt.so.0\n"),
       {"Error: test:///x: orvo-libvirt failed with exit status 127 and gave no reason"},
       {"test:///x: orvo-libvirt: error while loading shared libraries: libvirt.so.0"}},
      {"a crash report",
       ended(process::KilledBySignal{SIGABRT}, "", "assertion failed\n"),
       {std::string("Error: test:///x: orvo-libvirt was ended by signal 6 (") + ::strsignal(SIGABRT) + ")"},
       {"test:///x: assertion failed"}},
  };
  for (const Case& c : cases) {
    HostAnswer a = read(c.result);
    EXPECT_EQ(a.errors, c.errors) << c.what;
    EXPECT_EQ(a.notes, c.notes) << c.what;
  }
}

// A failing host with libvirt's debug log on: hundreds of lines, more than
// the 64 KiB kept, and the helper's own reason last. The result is built as
// the runner builds it: the first half in `err`, the last half in `errTail`,
// the count of the bytes between in `errDropped`.
TEST(HelperAnswerTest, AFloodOfDebugLinesKeepsTheReasonWhole) {
  const std::size_t half = ChildLimits{}.maxErrorOutput / 2;
  std::vector<std::string> lines;
  for (int i = 0; i < 664; ++i)
    lines.push_back("2026-12-21 10:00:00.000+0000: 7: debug : virObjectUnref:" + std::to_string(1000 + i) +
                    " : OBJECT_UNREF: obj=0x55d0c0ffee" + std::string(i % 50, 'x'));
  const std::string reason = "Error: test:///x: operation failed: domain 'a' already exists with uuid 1";
  lines.push_back(reason);
  std::string stream;
  for (const std::string& line : lines) stream += line + "\n";
  ASSERT_GT(stream.size(), 2 * half);

  ChildResult result = exited(1, "", stream.substr(0, half));
  result.errTail = stream.substr(stream.size() - half);
  result.errDropped = stream.size() - 2 * half;

  // What can be shown: the lines wholly within either part, in order, and
  // where the gap is, one note of every byte not shown.
  Strings notes;
  std::size_t shown = 0;
  bool gapNoted = false;
  for (std::size_t i = 0, at = 0; i + 1 < lines.size(); at += lines[i].size() + 1, ++i) {
    const std::size_t end = at + lines[i].size() + 1;
    const bool inHead = end <= half;
    const bool inTail = at >= stream.size() - half;
    if (inTail && !gapNoted) {
      notes.push_back("GAP");
      gapNoted = true;
    }
    if (inHead || inTail) {
      notes.push_back("test:///x: " + lines[i]);
      shown += lines[i].size() + 1;
    }
  }
  const std::size_t leftOut = stream.size() - shown - (reason.size() + 1);
  for (std::string& note : notes)
    if (note == "GAP") note = "test:///x: " + std::to_string(leftOut) + " bytes of standard error left out here";

  HostAnswer a = read(result);
  EXPECT_EQ(a.errors, Strings{reason});
  EXPECT_EQ(a.notes, notes);
  EXPECT_GT(leftOut, result.errDropped);  // the two pieces at the joins are counted with the gap
  for (const std::string& note : a.notes) EXPECT_FALSE(note.starts_with("Error:")) << note;

  // The same flood without the helper's reason: orvo's line says none was kept.
  ChildResult silent = result;
  silent.errTail.resize(silent.errTail.size() - reason.size() - 1);
  silent.errTail.insert(0, reason.size() + 1, 'y');
  EXPECT_EQ(read(silent).errors,
            Strings{"Error: test:///x: orvo-libvirt failed with exit status 1 and no reason of its own is in what "
                    "was kept of its standard error"});
}

TEST(HelperAnswerTest, StandardErrorInTwoPartsWithNothingBetweenIsOneStream) {
  ChildResult result = exited(1, "", "debug : one\ndeb");
  result.errTail = "ug : two\nError: test:///x: gone\n";
  HostAnswer a = read(result);
  EXPECT_EQ(a.notes, (Strings{"test:///x: debug : one", "test:///x: debug : two"}));
  EXPECT_EQ(a.errors, Strings{"Error: test:///x: gone"});
}

// A URI of 64 KiB leads each of its lines in 200 characters, "…" (U+2026)
// among them, and leaves the reason room.
TEST(HelperAnswerTest, ALongURIIsShortenedInEveryLine) {
  const std::string uri = "test:///" + std::string(65536, 'a') + "/node.xml";
  const std::string shown = "test:///" + std::string(125, 'a') + "…" + std::string(57, 'a') + "/node.xml";
  HostAnswer a = read(ended(process::EndedAtDeadline{}, "", "debug : waiting\n"), uri);
  EXPECT_EQ(a.errors, Strings{"Error: " + shown + ": no answer within 10 s (ORVO_TIMEOUT)"});
  EXPECT_EQ(a.notes, Strings{shown + ": debug : waiting"});
  // Shortened after escaping: ESC becomes "\\x1b", four characters kept or
  // left out together; here the end takes the room.
  const std::string withEscape = "test:///" + std::string(124, 'a') + "\x1b" + std::string(65536, 'b');
  EXPECT_EQ(text::ErrorLine(withEscape, "r"),
            "Error: test:///" + std::string(124, 'a') + "…" + std::string(67, 'b') + ": r");
}

TEST(HelperAnswerTest, AHelperEndedBeforeItsAnswerWasCompleteGivesNoRecords) {
  // Whole lines came before the end: still none is shown, as a part of a
  // host would pass for all of it in the table and the total.
  const std::string lines = "{\"name\":\"a\"}\n{\"name\":\"b\"}\n{\"name\":\"c";
  const struct {
    process::ChildEnd end;
    const char* error;
  } cases[] = {
      {process::EndedAtDeadline{}, "Error: test:///x: no answer within 10 s (ORVO_TIMEOUT)"},
      {process::EndedForTooMuchOutput{}, "Error: test:///x: orvo-libvirt wrote more than 1024 MiB and was stopped"},
      {process::KilledBySignal{SIGKILL}, "Error: test:///x: orvo-libvirt was ended by signal 9 (Killed)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    HostAnswer a = read(ended(c.end, lines));
    EXPECT_TRUE(a.vms.empty());
    EXPECT_EQ(a.errors, Strings{c.error});
    EXPECT_FALSE(a.answered);
  }

  ChildLimits quick;
  quick.deadline = std::chrono::milliseconds(1500);
  HostAnswer b = ReadHelperAnswer("u", ended(process::EndedAtDeadline{}), "h", quick);
  EXPECT_EQ(b.errors, Strings{"Error: u: no answer within 1.5 s (ORVO_TIMEOUT)"});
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
