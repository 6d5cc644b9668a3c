// The words of standard error: a line for each kind of failure, the
// missing helpers, the notes, and their order.
#include "internal/views/error_lines.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace orvo::views {
namespace {

using std::chrono::milliseconds;

// The table varies only the kind of failure; the URI and the helper's name stay the same. Wording
// that depends on a number is tried on both sides: 1 and 4 lines for singular and plural, and 2^30
// and 1000 bytes for a limit given in MiB (2^30 / 2^20 = 1024) and one given in bytes.
TEST(ErrorLinesTest, EachFailureHasItsLine) {
  const std::string program = "/opt/orvo/libexec/orvo/orvo-libvirt";
  // Texts for signals and errno values are taken from strsignal and strerror, since their wording
  // belongs to the C library and can differ between systems.
  const struct {
    // Takes any of the structs used below; which one it is, and what its fields hold, decides the
    // wording.
    entity::FailureKind kind;
    std::string line;
  } cases[] = {
      {entity::HelperReason{"Connection refused"}, "Error: test:///x: Connection refused"},
      {entity::HelperReason{"a", false}, "Error: a"},  // not led by its URI: as it came
      {entity::FailedWithoutReason{3, false},
       "Error: test:///x: orvo-libvirt failed with exit status 3 and gave no reason"},
      {entity::FailedWithoutReason{1, true},
       "Error: test:///x: orvo-libvirt failed with exit status 1 and no reason of its own is in what was kept of its "
       "standard error"},
      {entity::EndedBySignal{SIGSEGV},
       std::string("Error: test:///x: orvo-libvirt was ended by signal 11 (") + ::strsignal(SIGSEGV) + ")"},
      {entity::NoAnswerInTime{milliseconds(10'000)}, "Error: test:///x: no answer within 10 s (ORVO_TIMEOUT)"},
      {entity::NoAnswerInTime{milliseconds(1'500)}, "Error: test:///x: no answer within 1.5 s (ORVO_TIMEOUT)"},
      {entity::TooMuchOutput{std::size_t{1} << 30},
       "Error: test:///x: orvo-libvirt wrote more than 1024 MiB and was stopped"},
      {entity::TooMuchOutput{1000}, "Error: test:///x: orvo-libvirt wrote more than 1000 bytes and was stopped"},
      {entity::CannotStart{program, ENOENT},
       "Error: test:///x: cannot start " + program + ": " + std::strerror(ENOENT)},
      // A path with a tab (\t) and ESC: escaped.
      {entity::CannotStart{"/opt/a\tb\x1b", EACCES},
       std::string("Error: test:///x: cannot start /opt/a\\tb\\x1b: ") + std::strerror(EACCES)},
      {entity::CannotWait{EINVAL},
       std::string("Error: test:///x: cannot wait for orvo-libvirt: ") + std::strerror(EINVAL)},
      {entity::TooManyRecords{3}, "Error: test:///x: orvo-libvirt listed more than 3 machines; the rest are left out"},
      {entity::NotRecords{1, 2}, "Error: test:///x: orvo-libvirt wrote 1 line that is not a machine record (line 2)"},
      {entity::NotRecords{4, 1},
       "Error: test:///x: orvo-libvirt wrote 4 lines that are not machine records (the first is line 1)"},
  };
  // The line comes without a line feed; in the joined text that ErrorLines returns, each line has
  // one.
  for (const auto& c : cases) EXPECT_EQ(FailureLine({"test:///x", "orvo-libvirt", c.kind}), c.line);
  // The helper's name is the failure's own.
  EXPECT_EQ(FailureLine({"vsphere://vc", "orvo-vsphere", entity::FailedWithoutReason{2, false}}),
            "Error: vsphere://vc: orvo-vsphere failed with exit status 2 and gave no reason");
}

// A URI of 64 KiB, or one with controls, leads each of its lines escaped and
// in 200 characters, "…" (U+2026) among them, and leaves the reason room.
TEST(ErrorLinesTest, TheURIIsEscapedAndShortenedInEveryLead) {
  // 8 + 65536 + 9 characters, so the URI has a recognisable start and end to look for after the
  // cut.
  const std::string uri = "test:///" + std::string(65536, 'a') + "/node.xml";
  // 8 + 125 = 133 characters from the front, one "…", and 57 + 9 = 66 from the back make 200. The
  // file name at the end therefore survives.
  const std::string shown = "test:///" + std::string(125, 'a') + "…" + std::string(57, 'a') + "/node.xml";
  EXPECT_EQ(FailureLine({uri, "orvo-libvirt", entity::NoAnswerInTime{milliseconds(10'000)}}),
            "Error: " + shown + ": no answer within 10 s (ORVO_TIMEOUT)");
  // A note is led by the same shortened URI, but without "Error: " before it.
  EXPECT_EQ(NoteLine({uri, entity::HelperLine{"debug : waiting"}}), shown + ": debug : waiting");
  // A short URI is escaped all the same: ESC and the tab become visible text and nothing is cut.
  EXPECT_EQ(FailureLine({"test:///\x1b[31mred\tx", "orvo-libvirt", entity::FailedWithoutReason{2, false}}),
            "Error: test:///\\x1b[31mred\\tx: orvo-libvirt failed with exit status 2 and gave no reason");
}

// The advice depends on the helper: orvo-libvirt asks for libvirt's development files,
// orvo-vsphere for those of libcurl and libxml2, each with its own package names.
TEST(ErrorLinesTest, AMissingHelperSaysWhatToInstall) {
  // Two places are joined with "and", and the ".." in the second is printed as given rather than
  // resolved.
  EXPECT_EQ(
      MissingHelperLine({"orvo-libvirt", {"/o/bin/libexec/orvo/orvo-libvirt", "/o/bin/../libexec/orvo/orvo-libvirt"}}),
      "Error: ORVO_CONNECT is set, but orvo-libvirt is not installed (looked for "
      "/o/bin/libexec/orvo/orvo-libvirt and /o/bin/../libexec/orvo/orvo-libvirt); install the package "
      "orvo-libvirt beside orvo, or build orvo where libvirt's development files are (Debian: libvirt-dev "
      "libxml2-dev pkg-config; Homebrew: libvirt pkg-config): configure it again, then build and install it");
  EXPECT_EQ(MissingHelperLine({"orvo-vsphere", {"/o/libexec/orvo/orvo-vsphere"}}),
            "Error: ORVO_CONNECT is set, but orvo-vsphere is not installed (looked for "
            "/o/libexec/orvo/orvo-vsphere); install the package orvo-vsphere beside orvo, or build orvo where "
            "libcurl's and libxml2's development files are (Debian: libcurl4-openssl-dev libxml2-dev pkg-config; "
            "Homebrew: curl libxml2 pkg-config): configure it again, then build and install it");
  // A path from the user's tree, with ESC, is escaped.
  const std::string line = MissingHelperLine({"orvo-libvirt", {"/o\x1b/orvo-libvirt"}});
  // Only the part before the first semicolon is compared, as the install advice after it is
  // checked in full above.
  EXPECT_EQ(line.substr(0, line.find(';')),
            "Error: ORVO_CONNECT is set, but orvo-libvirt is not installed (looked for /o\\x1b/orvo-libvirt)");
}

// Notes before errors, the limit on open files first of them, and the
// missing helpers before the failures of the URIs that were asked.
TEST(ErrorLinesTest, NotesThenMissingHelpersThenFailures) {
  entity::MachineList list;
  // With nothing to report the text is empty, without even a line feed.
  EXPECT_EQ(ErrorLines(list), "");
  // The fields are filled in the reverse of the order in which their lines must appear, which
  // makes it plain that the order comes from the kind of message.
  list.failures = {{"x://b", "orvo-libvirt", entity::HelperReason{"down"}}};
  // With no places listed, the "(looked for ...)" part is left out altogether.
  list.missingHelpers = {{"orvo-vsphere", {}}};
  // Notes keep the order of the list, so the mention of 4096 bytes left out stays between the
  // lines it was recorded between.
  list.notes = {{"x://a", entity::HelperLine{"debug : one"}},
                {"x://a", entity::LeftOutOfStandardError{4096}},
                {"x://b", entity::HelperLine{"warning"}}};
  // Left unset, as in the empty list above, this adds no line.
  list.heldToByOpenFiles = 12;
  EXPECT_EQ(ErrorLines(list),
            "orvo: the limit on open files lets 12 hosts be asked at once; the others wait their turn\n"
            "x://a: debug : one\n"
            "x://a: 4096 bytes of standard error left out here\n"
            "x://b: warning\n"
            "Error: ORVO_CONNECT is set, but orvo-vsphere is not installed; install the package orvo-vsphere beside "
            "orvo, or build orvo where libcurl's and libxml2's development files are (Debian: libcurl4-openssl-dev "
            "libxml2-dev pkg-config; Homebrew: curl libxml2 pkg-config): configure it again, then build and install "
            "it\n"
            "Error: x://b: down\n");
}

}  // namespace
}  // namespace orvo::views
