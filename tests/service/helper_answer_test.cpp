// What one helper run comes to: its records, its own reasons and other
// lines escaped, and a failure of orvo's own for each way the run went
// wrong unreported.
#include "internal/service/helper_answer.h"

#include "internal/text/message_line.h"

#include <gtest/gtest.h>

#include <csignal>

namespace orvo::service {
namespace {

using entity::VirtualMachineOutput;
using entity::VMStatus;
using Failures = std::vector<entity::FailureKind>;
using Notes = std::vector<entity::NoteKind>;
using entity::HelperLine;
using entity::HelperReason;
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
  EXPECT_EQ(a.failures, Failures{});
  EXPECT_TRUE(a.answered);

  HostAnswer none = read(exited(0, ""));  // a host without machines answered too
  EXPECT_TRUE(none.vms.empty());
  EXPECT_TRUE(none.failures.empty());
  EXPECT_TRUE(none.answered);
}

TEST(HelperAnswerTest, EveryFailureIsTold) {
  struct Case {
    const char* what;
    ChildResult result;
    Failures failures;
    bool answered;
  } cases[] = {
      {"the helper's own reason, led by its URI",
       exited(1, "", "Error: test:///x: Connection refused\n"),
       {HelperReason{"Connection refused"}},
       false},
      {"several lines, blank ones skipped, some not led by the URI",
       exited(1, "", "\nError: a\n  \nError: test:///x: b\nError: test:///y: c\n"),
       {HelperReason{"a", false}, HelperReason{"b"}, HelperReason{"test:///y: c", false}},
       false},
      {"failure without a word", exited(3, ""), {entity::FailedWithoutReason{3, false}}, false},
      {"success with an error line still fails",
       exited(0, "{}\n", "Error: test:///x: partly\n"),
       {HelperReason{"partly"}},
       true},
      {"killed by a signal", ended(process::KilledBySignal{SIGSEGV}), {entity::EndedBySignal{SIGSEGV}}, false},
      {"no answer in time",
       ended(process::EndedAtDeadline{}),
       {entity::NoAnswerInTime{std::chrono::milliseconds(10'000)}},
       false},
      {"far too much", ended(process::EndedForTooMuchOutput{}), {entity::TooMuchOutput{std::size_t{1} << 30}}, false},
      {"not started",
       ended(process::NotStarted{ENOENT}),
       {entity::CannotStart{"/opt/orvo/libexec/orvo/orvo-libvirt", ENOENT}},
       false},
      {"no way to wait for it", ended(process::WaitFailed{EINVAL}), {entity::CannotWait{EINVAL}}, false},
      {"one bad line", exited(0, "{}\nnot json\n{}\n"), {entity::NotRecords{1, 2}}, true},
      {"bad lines counted once", exited(0, "[]\n{\"name\":1}\n\n{}\n{\n"), {entity::NotRecords{4, 1}}, true},
  };
  for (const Case& c : cases) {
    HostAnswer a = read(c.result);
    EXPECT_EQ(a.failures, c.failures) << c.what;
    EXPECT_EQ(a.answered, c.answered) << c.what;
  }
}

// libvirt's debug log and warnings of the libraries it loads come on the
// same stream as the helper's reasons; they are notes even when the helper
// failed, and a failure without a reason of its own is orvo's.
TEST(HelperAnswerTest, OtherLinesAreNotesEvenWhenTheHelperFailed) {
  struct Case {
    const char* what;
    ChildResult result;
    Failures failures;
    Notes notes;
  } cases[] = {
      {"a successful run with libvirt's debug log",
       exited(0, "{}\n", "2026-12-21 10:00:00.000+0000: 7: debug : virGlobalInit:235 : register drivers\n"),
       {},
       {HelperLine{"2026-12-21 10:00:00.000+0000: 7: debug : virGlobalInit:235 : register drivers"}}},
      {"a failure the helper reported, beside a log line",
       exited(1, "", "debug : connecting\nError: test:///x: Connection refused\n"),
       {HelperReason{"Connection refused"}},
       {HelperLine{"debug : connecting"}}},
      {"a line that is someone else's",
       exited(1, "", "libvirt: error : boom\n"),
       {entity::FailedWithoutReason{1, false}},
       {HelperLine{"libvirt: error : boom"}}},
      {"the loader's reason for a helper that never ran",
       exited(127, "", "orvo-libvirt: error while loading shared libraries: libvirt.so.0\n"),
       {entity::FailedWithoutReason{127, false}},
       {HelperLine{"orvo-libvirt: error while loading shared libraries: libvirt.so.0"}}},
      {"a crash report",
       ended(process::KilledBySignal{SIGABRT}, "", "assertion failed\n"),
       {entity::EndedBySignal{SIGABRT}},
       {HelperLine{"assertion failed"}}},
  };
  for (const Case& c : cases) {
    HostAnswer a = read(c.result);
    EXPECT_EQ(a.failures, c.failures) << c.what;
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
  const std::string reason = "operation failed: domain 'a' already exists with uuid 1";
  lines.push_back("Error: test:///x: " + reason);
  std::string stream;
  for (const std::string& line : lines) stream += line + "\n";
  ASSERT_GT(stream.size(), 2 * half);

  ChildResult result = exited(1, "", stream.substr(0, half));
  result.errTail = stream.substr(stream.size() - half);
  result.errDropped = stream.size() - 2 * half;

  // What can be shown: the lines wholly within either part, in order, and
  // where the gap is, one note of every byte not shown.
  Notes notes;
  std::size_t gapAt = 0;
  std::size_t shown = 0;
  bool gapNoted = false;
  for (std::size_t i = 0, at = 0; i + 1 < lines.size(); at += lines[i].size() + 1, ++i) {
    const std::size_t end = at + lines[i].size() + 1;
    const bool inHead = end <= half;
    const bool inTail = at >= stream.size() - half;
    if (inTail && !gapNoted) {
      gapAt = notes.size();
      gapNoted = true;
    }
    if (inHead || inTail) {
      notes.emplace_back(std::in_place_type<HelperLine>, HelperLine{lines[i]});
      shown += lines[i].size() + 1;
    }
  }
  ASSERT_TRUE(gapNoted);
  const std::size_t leftOut = stream.size() - shown - (lines.back().size() + 1);
  notes.insert(notes.begin() + static_cast<std::ptrdiff_t>(gapAt), entity::LeftOutOfStandardError{leftOut});

  HostAnswer a = read(result);
  EXPECT_EQ(a.failures, Failures{HelperReason{reason}});
  EXPECT_EQ(a.notes, notes);
  EXPECT_GT(leftOut, result.errDropped);  // the two pieces at the joins are counted with the gap

  // The same flood without the helper's reason: orvo's failure says one may
  // have been lost.
  ChildResult silent = result;
  silent.errTail.resize(silent.errTail.size() - lines.back().size() - 1);
  silent.errTail.insert(0, lines.back().size() + 1, 'y');
  EXPECT_EQ(read(silent).failures, (Failures{entity::FailedWithoutReason{1, true}}));
}

TEST(HelperAnswerTest, StandardErrorInTwoPartsWithNothingBetweenIsOneStream) {
  ChildResult result = exited(1, "", "debug : one\ndeb");
  result.errTail = "ug : two\nError: test:///x: gone\n";
  HostAnswer a = read(result);
  EXPECT_EQ(a.notes, (Notes{HelperLine{"debug : one"}, HelperLine{"debug : two"}}));
  EXPECT_EQ(a.failures, Failures{HelperReason{"gone"}});
}

// A helper leads its lines with the URI shortened (to 200 characters, "…"
// U+2026 among them) after escaping; its reason is still told from the lead.
TEST(HelperAnswerTest, AReasonIsToldFromTheLeadOfALongURI) {
  const std::string uri = "test:///" + std::string(65536, 'a') + "\x1b/node.xml";
  const std::string lead = "test:///" + std::string(125, 'a') + "…" + std::string(53, 'a') + "\\x1b/node.xml";
  ASSERT_EQ(text::MessageURI(uri), lead);
  HostAnswer a = read(exited(1, "", "Error: " + lead + ": refused\n"), uri);
  EXPECT_EQ(a.failures, Failures{HelperReason{"refused"}});
}

TEST(HelperAnswerTest, AHelperEndedBeforeItsAnswerWasCompleteGivesNoRecords) {
  // Whole lines came before the end: still none is shown, as a part of a
  // host would pass for all of it in the table and the total.
  const std::string lines = "{\"name\":\"a\"}\n{\"name\":\"b\"}\n{\"name\":\"c";
  const struct {
    process::ChildEnd end;
    entity::FailureKind failure;
  } cases[] = {
      {process::EndedAtDeadline{}, entity::NoAnswerInTime{std::chrono::milliseconds(10'000)}},
      {process::EndedForTooMuchOutput{}, entity::TooMuchOutput{std::size_t{1} << 30}},
      {process::KilledBySignal{SIGKILL}, entity::EndedBySignal{SIGKILL}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure.index());
    HostAnswer a = read(ended(c.end, lines));
    EXPECT_TRUE(a.vms.empty());
    EXPECT_EQ(a.failures, Failures{c.failure});
    EXPECT_FALSE(a.answered);
  }

  // The deadline and the output limit are the ones the helper ran under.
  ChildLimits quick;
  quick.deadline = std::chrono::milliseconds(1500);
  quick.maxOutput = 4096;
  EXPECT_EQ(ReadHelperAnswer("u", ended(process::EndedAtDeadline{}), "h", quick).failures,
            Failures{entity::NoAnswerInTime{std::chrono::milliseconds(1500)}});
  EXPECT_EQ(ReadHelperAnswer("u", ended(process::EndedForTooMuchOutput{}), "h", quick).failures,
            Failures{entity::TooMuchOutput{4096}});
}

TEST(HelperAnswerTest, NoByteOfTheChildIsKeptRaw) {
  // ESC, BEL, CR, a stray byte: each kept as an escape, never as is; a
  // helper's own escapes ("\x1b" as four characters) stay as they are.
  HostAnswer a = read(exited(1, "",
                             "Error: test:///x: \x1b]0;owned\x07 \xff\r\n"
                             "Error: test:///x: \\x1b[2J already escaped\n"
                             "raw \x1b[2J\n"),
                      "test:///x");
  EXPECT_EQ(a.failures,
            (Failures{HelperReason{"\\x1b]0;owned\\a \\xff\\r"}, HelperReason{"\\x1b[2J already escaped"}}));
  EXPECT_EQ(a.notes, Notes{HelperLine{"raw \\x1b[2J"}});
  // A URI with controls: the helper's lead is the escaped URI.
  HostAnswer b = read(exited(2, "", "Error: test:///\\x1b[31mred\\tx: gone\n"), "test:///\x1b[31mred\tx");
  EXPECT_EQ(b.failures, Failures{HelperReason{"gone"}});
}

TEST(HelperAnswerTest, HundredThousandRecords) {
  std::string out;
  for (int i = 0; i < 100000; ++i)
    out += "{\"vm_uuid\":\"" + std::to_string(i) + "\",\"status\":2,\"name\":\"vm\",\"cpu\":1}\n";
  HostAnswer a = read(exited(0, out));
  ASSERT_EQ(a.vms.size(), 100000u);
  EXPECT_EQ(a.vms[99999].UUID, "99999");
  EXPECT_TRUE(a.failures.empty());
}

// Short lines that each become a whole record: the count is bounded, the
// records before the bound are kept, and the cut is said.
TEST(HelperAnswerTest, RecordsPastTheBoundAreLeftOutAndSaid) {
  HostAnswer a = ReadHelperAnswer("test:///x", exited(0, "{\"name\":\"a\"}\n{}\n{}\n{}\n{}\n"), "orvo-libvirt", {}, 3);
  ASSERT_EQ(a.vms.size(), 3u);
  EXPECT_EQ(a.vms[0].Name, "a");
  EXPECT_EQ(a.failures, Failures{entity::TooManyRecords{3}});
  EXPECT_TRUE(a.answered);

  // Exactly at the bound: nothing is left out.
  HostAnswer b = ReadHelperAnswer("test:///x", exited(0, "{}\n{}\n{}\n{}\n{}\n"), "orvo-libvirt", {}, 5);
  EXPECT_EQ(b.vms.size(), 5u);
  EXPECT_TRUE(b.failures.empty());
}

}  // namespace
}  // namespace orvo::service
