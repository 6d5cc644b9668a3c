// Where libvirt's log goes, how its repeated lines are shown once, and which
// connections end a session when closed.
#include <gtest/gtest.h>

#include <string>

#include "orvo-libvirt/log_notes.h"
#include "orvo-libvirt/session_uri.h"

namespace orvo::libvirt {
namespace {

// Each stderr output is replaced by a file output at the relay path, with its own level; other
// outputs keep their text and place, and two spaces between them become one. Without outputs the
// level comes from the debug setting, as a number or a name ("info" gives 2), or is 3 if there are
// just filters. The relay path is used as text here, so descriptor 9 need not be open.
TEST(RouteLibvirtLogTest, OnlyWhatWouldReachStandardErrorIsRelayed) {
  const std::string relay = "/dev/fd/9";
  // clang-format off
  struct Case {
    // In the order debug, filters, outputs, as the trace below names them.
    LogSettings settings;
    const char* outputs;  // nullptr: LIBVIRT_LOG_OUTPUTS left as it is
    bool relayed;
  } cases[] = {
      {{"", "", ""}, "4:file:/dev/null", false},                        // nobody asked: nowhere
      {{"1", "", ""}, "1:file:/dev/fd/9", true},                        // LIBVIRT_DEBUG's level
      {{"debug", "", ""}, "1:file:/dev/fd/9", true},
      {{"info", "", ""}, "2:file:/dev/fd/9", true},
      {{"4", "", ""}, "4:file:/dev/fd/9", true},
      {{"", "3:esx", ""}, "3:file:/dev/fd/9", true},                    // filters alone: libvirt's default, warnings
      {{"1", "", "2:stderr"}, "2:file:/dev/fd/9", true},                // the output's own level
      {{"", "", "1:file:/tmp/log"}, nullptr, false},                    // the user's file, untouched
      {{"", "", "1:file:/tmp/log 3:stderr"}, "1:file:/tmp/log 3:file:/dev/fd/9", true},
      {{"", "", "3:syslog:orvo  4:stderr"}, "3:syslog:orvo 4:file:/dev/fd/9", true},
      {{"", "", "1:journald"}, nullptr, false},
      {{"", "", "1:stderrx"}, nullptr, false},                          // no such output: libvirt's to refuse
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("debug=" + c.settings.debug + " filters=" + c.settings.filters + " outputs=" + c.settings.outputs);
    const std::optional<LogRouting> routing = RouteLibvirtLog(c.settings, relay);
    if (c.outputs == nullptr) {
      // The message is built only if the expectation fails, which is when `routing` holds a value,
      // so reading it there is valid.
      EXPECT_FALSE(routing.has_value()) << routing->outputs;
      continue;
    }
    ASSERT_TRUE(routing.has_value());
    EXPECT_EQ(routing->outputs, c.outputs);
    EXPECT_EQ(routing->relayed, c.relayed);
  }
}

// Lines count as the same when the text after time and thread matches: threads 4500, 4501 and 4502
// and the -0100 offset make no difference, which gives 3. Lines without that lead are not counted,
// so the second "</domain>" is shown again.
TEST(NoteCollapserTest, RepeatedLinesShownOnceWithTheirCountAtTheEnd) {
  NoteCollapser notes;
  // The same warning from two threads at three times, split mid-line
  // between reads; a message over two lines; a line of another source.
  std::string shown = notes.Take(
      "2026-12-21 20:26:49.493+0000: 4500: warning : esxVI_UserSession_Deserialize:7089 : Unexpected 'callCount' "
      "property\n"
      "2026-12-21 20:26:49.501+0000: 4501: warning : esxVI_UserSession_Deserialize:7089 : Unexpected 'callCount' ");
  // The first read ended inside a line. That part was held back and is completed by "property"
  // here; had it been judged alone, it would have looked like a new message.
  shown += notes.Take(
      "property\n"
      "2026-12-21 20:26:49.600+0000: 4500: debug : virDomainGetXMLDesc:2698 : xml=<domain>\n"
      "</domain>\n"
      "</domain>\n"
      "ssh: connect to host a port 22: Connection refused\n"
      "2026-12-21 20:26:50.002-0100: 4502: warning : esxVI_UserSession_Deserialize:7089 : Unexpected 'callCount' "
      "property\n"
      "2026-12-21 20:26:50.010+0000: 4502: info : hostname: vm");
  // The hostname line is absent because its line feed has not arrived yet.
  EXPECT_EQ(shown,
            "2026-12-21 20:26:49.493+0000: 4500: warning : esxVI_UserSession_Deserialize:7089 : Unexpected "
            "'callCount' property\n"
            "2026-12-21 20:26:49.600+0000: 4500: debug : virDomainGetXMLDesc:2698 : xml=<domain>\n"
            "</domain>\n"
            "</domain>\n"
            "ssh: connect to host a port 22: Connection refused\n");
  // Finish first gives out the held line, with a line feed added, then the totals. Messages seen
  // once get no total.
  EXPECT_EQ(notes.Finish(),
            "2026-12-21 20:26:50.010+0000: 4502: info : hostname: vm\n"
            "warning : esxVI_UserSession_Deserialize:7089 : Unexpected 'callCount' property (3 times in all)\n");
}

TEST(NoteCollapserTest, BeyondTheCountedLinesEveryLineIsShown) {
  NoteCollapser notes;
  std::string log;
  for (size_t i = 0; i <= kMaxCountedNotes; ++i) {
    log += "2026-12-21 20:26:49.493+0000: 1: debug : line " + std::to_string(i) + "\n";
  }
  const std::string last = "2026-12-21 20:26:49.493+0000: 1: debug : line " + std::to_string(kMaxCountedNotes) + "\n";
  EXPECT_EQ(notes.Take(log), log);
  EXPECT_EQ(notes.Take(last), last);  // not counted, so shown again
  EXPECT_EQ(notes.Take(log.substr(0, log.find('\n') + 1)), "");
  EXPECT_EQ(notes.Finish(), "debug : line 0 (2 times in all)\n");
}

// An empty result and no result differ: a full lead with nothing after it gives "", while a line
// without the lead gives nullopt and can be treated as another source's text.
TEST(AfterTimeAndThreadTest, OnlyLibvirtsLeadIsTaken) {
  EXPECT_EQ(AfterTimeAndThread("2026-12-21 20:26:49.493+0000: 4500: warning : x"), "warning : x");
  EXPECT_EQ(AfterTimeAndThread("2026-12-21 20:26:49.493+0000: 4500: "), "");
  // Each of these misses one part of the lead: all of it, the thread, the sign of the offset, the
  // space after the date, the milliseconds, or a thread made of digits alone; the last is empty.
  for (const char* line : {"warning : x", "2026-12-21 20:26:49.493+0000: warning : x",
                           "2026-12-21 20:26:49.493 0000: 4500: x", "2026-12-21T20:26:49.493+0000: 4500: x",
                           "2026-12-21 20:26:49+0000: 4500: x", "2026-12-21 20:26:49.493+0000: 45a0: x", ""}) {
    EXPECT_FALSE(AfterTimeAndThread(line).has_value()) << line;
  }
}

// The scheme decides, without regard to case and without a "+tcp" transport. It must match whole,
// so "esxx" does not count, nor does a host called esx in a qemu URI, nor "esx" with no "://"
// after it.
TEST(ClosingEndsASessionTest, TheEsxDriversSchemes) {
  for (const char* uri : {"esx://h/?no_verify=1", "vpx://h/DC0/DC0_H0", "gsx://h", "ESX://h", "esx+tcp://h"}) {
    EXPECT_TRUE(ClosingEndsASession(uri)) << uri;
  }
  for (const char* uri :
       {"qemu+ssh://root@esx/system", "qemu:///system", "test:///default", "hyperv://h", "esxx://h", "esx", ""}) {
    EXPECT_FALSE(ClosingEndsASession(uri)) << uri;
  }
}

}  // namespace
}  // namespace orvo::libvirt
