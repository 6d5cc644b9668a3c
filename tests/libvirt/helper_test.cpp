// The built orvo-libvirt against libvirt's test driver: node files written by
// the test, the JSON lines and the error lines exactly as a caller sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/libvirt_node.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e::libvirt {
namespace {

// Runs the built helper with exactly `args` and returns its exit status and both output streams,
// which the tests compare. Nothing is added to the arguments: a caller that wants "--" before the
// URI passes it, so that CommandLine can also try the helper without it. A helper still running
// after 60 seconds counts as hung.
RunResult runHelper(std::vector<std::string> args) {
  RunOptions options;
  options.program = ORVO_LIBVIRT_BINARY;
  options.args = std::move(args);
  options.timeoutSeconds = 60;
  return RunProcess(options);
}

// Lists a node that exists just for this call. `file` has to stay in scope until the helper has
// exited, since the URI points at it; the result is complete before it is destroyed. Tests that
// need the URI again, for an error line, make their own NodeFile instead.
RunResult listNode(const Node& node) {
  NodeFile file(node);
  return runHelper({"--", file.URI()});
}

// A domain with a name and a UUID and nothing else chosen. Left like this, the tests expect it as
// status 2, cpu 1, memory 1 and no datastore_name.
NodeDomain domain(std::string name, std::uint64_t n) {
  NodeDomain d;
  d.name = std::move(name);
  d.uuid = TestUUID(n);
  return d;
}

// The output line expected for the domain made with the same `n`: both sides get their UUID from
// TestUUID(n). `rest` is the JSON after vm_uuid, byte for byte, so the order of its keys matters,
// and a datastore_name belongs between cpu and memory.
std::string line(std::uint64_t n, const std::string& rest) {
  return "{\"vm_uuid\":\"" + TestUUID(n) + "\"," + rest + "}\n";
}

// Nothing a terminal would act on: every byte printable ASCII, a line feed,
// or part of UTF-8 text that holds no C1 control.
void expectNothingRaw(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and fail the test against 0x20,
    // so UTF-8 text would be rejected.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    ASSERT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F)) << "byte " << int(c) << " at " << i;
    // U+0080 to U+009F are encoded as C2 80 to C2 9F. After a C2 byte, 0x9B is thus a control,
    // while 0xA0 (no-break space) is the first byte that passes. A failed ASSERT leaves this
    // function but not the test that called it.
    if (c == 0xC2 && i + 1 < text.size()) {
      ASSERT_GE(static_cast<unsigned char>(text[i + 1]), 0xA0) << "C1 control at " << i;
    }
  }
}

// Eight states become five statuses: 1, 2 and 4 give 2; 3 and 7 give 5; 5 gives 3; 6 gives 4; and
// 0 gives no key. The names start with s0 to s9 because the list comes out sorted by name, which
// keeps the expected lines in the order of creation.
TEST(LibvirtHelperTest, EveryDomainStateBecomesItsStatus) {
  Node node;
  // virDomainState numbers 0-7, and a domain with no state given (running).
  const char* names[] = {"s0 nostate",  "s1 running", "s2 blocked", "s3 paused",
                         "s4 shutdown", "s5 shutoff", "s6 crashed", "s7 pmsuspended"};
  for (int s = 0; s < 8; ++s) {
    // UUID numbers start at 1, so state 3 is the domain of line(4, ...).
    NodeDomain d = domain(names[s], static_cast<std::uint64_t>(s + 1));
    d.runstate = s;
    d.vcpus = 2;
    node.domains.push_back(d);
  }
  // Neither runstate nor vcpus is set here, so this line shows the defaults: status 2 and one CPU.
  NodeDomain plain = domain("s9 default", 9);
  plain.transient = true;
  node.domains.push_back(plain);

  RunResult r = listNode(node);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, line(1, R"("name":"s0 nostate","cpu":2,"memory":1)") +  // no status key: 0
                       line(2, R"("status":2,"name":"s1 running","cpu":2,"memory":1)") +
                       line(3, R"("status":2,"name":"s2 blocked","cpu":2,"memory":1)") +
                       line(4, R"("status":5,"name":"s3 paused","cpu":2,"memory":1)") +
                       line(5, R"("status":2,"name":"s4 shutdown","cpu":2,"memory":1)") +
                       line(6, R"("status":3,"name":"s5 shutoff","cpu":2,"memory":1)") +
                       line(7, R"("status":4,"name":"s6 crashed","cpu":2,"memory":1)") +
                       line(8, R"("status":5,"name":"s7 pmsuspended","cpu":2,"memory":1)") +
                       line(9, R"("status":2,"name":"s9 default","cpu":1,"memory":1)"));
}

// Memory is the configured size divided by 1048576 KiB and rounded up: 1048577 KiB gives 2, and 1
// KiB gives 1, not 0. The balloon's current size plays no part, so 3 GiB with 1 GiB in use stays
// 3. For CPUs it is the other way round: 3 current of 8 gives 3, and with currentVcpus 0 the full
// count is expected.
TEST(LibvirtHelperTest, MemoryIsConfiguredGiBRoundedUpAndCPUTheCurrentCount) {
  Node node;
  struct Case {
    const char* name;
    std::uint64_t kib;
    std::uint64_t currentKiB;
    int vcpus, currentVcpus;
  } cases[] = {
      {"a 512 MiB", 512 * 1024, 0, 1, 0},
      {"b 1 GiB", 1024 * 1024, 0, 4, 0},
      {"c 1 GiB + 1 KiB", 1024 * 1024 + 1, 0, 8, 3},
      {"d 3 GiB, balloon at 1", 3 * 1024 * 1024, 1024 * 1024, 16, 16},
      {"e 1 KiB", 1, 0, 1, 0},
  };
  std::uint64_t n = 0;
  for (const Case& c : cases) {
    // Incremented before use, so the first case is number 1, as in line(1, ...).
    NodeDomain d = domain(c.name, ++n);
    d.memoryKiB = c.kib;
    d.currentMemoryKiB = c.currentKiB;
    d.vcpus = c.vcpus;
    d.currentVcpus = c.currentVcpus;
    node.domains.push_back(d);
  }
  RunResult r = listNode(node);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, line(1, R"("status":2,"name":"a 512 MiB","cpu":1,"memory":1)") +
                       line(2, R"("status":2,"name":"b 1 GiB","cpu":4,"memory":1)") +
                       line(3, R"("status":2,"name":"c 1 GiB + 1 KiB","cpu":3,"memory":2)") +
                       line(4, R"("status":2,"name":"d 3 GiB, balloon at 1","cpu":16,"memory":3)") +
                       line(5, R"("status":2,"name":"e 1 KiB","cpu":1,"memory":1)"));
}

// Three ways lead to a datastore name: the disk lies below a pool's target path, it is the path of
// a pool's volume, or it has the "[name] path" form, which needs no pool. A disk that fits none of
// them leaves the key out.
TEST(LibvirtHelperTest, FirstDiskNamesItsDatastore) {
  Node node;
  NodePool fast{"fast", TestUUID(101), "/srv/fast", {{"a.qcow2", ""}, {"deep.qcow2", ""}}};
  // The volume's path does not start with /dev/vg0, so comparing target paths cannot find this
  // pool; "b by volume" needs the lookup by volume.
  NodePool lvm{"lvm", TestUUID(102), "/dev/vg0", {{"b", "/dev/mapper/vg0-b"}}};  // outside its target path
  // Has no volumes and is there for "f similar prefix": /srv/vm2/x.qcow2 starts with /srv/vm as
  // text but lies in another directory.
  NodePool vm{"vm", TestUUID(103), "/srv/vm", {}};
  // These characters pass through XML on the way in and JSON on the way out. In the expected line
  // the double quote alone is escaped; a leftover entity such as &amp; would show up as a
  // difference.
  NodePool quoted{"q \"&' <pool>", TestUUID(104), "/srv/q<&>", {{"c.img", ""}}};
  node.pools = {fast, lvm, vm, quoted};
  auto add = [&](std::string name, std::uint64_t n, std::vector<NodeDisk> disks) {
    NodeDomain d = domain(std::move(name), n);
    d.disks = std::move(disks);
    node.domains.push_back(d);
  };
  add("a by target path", 1, {{"/srv/fast/a.qcow2"}});
  add("b by volume", 2, {{"/dev/mapper/vg0-b"}});
  add("c esx", 3, {{"[datastore1] dir/disk.vmdk"}});
  add("d in no pool", 4, {{"/elsewhere/x.img"}});
  add("e no disk", 5, {});
  add("f similar prefix", 6, {{"/srv/vm2/x.qcow2"}});
  // The empty drive has no source and is passed over, so the second disk decides.
  add("g empty cdrom first", 7, {{"", "cdrom", "sda"}, {"/srv/fast/a.qcow2", "disk", "vda"}});
  // The first disk with a source decides even when no pool holds it; the search does not go on to
  // the second, which is in "fast".
  add("h second disk elsewhere", 8, {{"/elsewhere/y.img"}, {"/srv/fast/a.qcow2", "disk", "vdb"}});
  add("i quoted pool", 9, {{"/srv/q<&>/c.img"}});

  RunResult r = listNode(node);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            line(1, R"("status":2,"name":"a by target path","cpu":1,"datastore_name":"fast","memory":1)") +
                line(2, R"("status":2,"name":"b by volume","cpu":1,"datastore_name":"lvm","memory":1)") +
                line(3, R"("status":2,"name":"c esx","cpu":1,"datastore_name":"datastore1","memory":1)") +
                line(4, R"("status":2,"name":"d in no pool","cpu":1,"memory":1)") +
                line(5, R"("status":2,"name":"e no disk","cpu":1,"memory":1)") +
                line(6, R"("status":2,"name":"f similar prefix","cpu":1,"memory":1)") +
                line(7, R"("status":2,"name":"g empty cdrom first","cpu":1,"datastore_name":"fast","memory":1)") +
                line(8, R"("status":2,"name":"h second disk elsewhere","cpu":1,"memory":1)") +
                line(9, R"("status":2,"name":"i quoted pool","cpu":1,"datastore_name":"q \"&' <pool>","memory":1)"));
}

// The list is sorted by the raw bytes of the names, not by their escaped form, so the domains come
// out as 2, 4, 6, 3, 5, 1.
TEST(LibvirtHelperTest, HostileNamesComeOutEscaped) {
  Node node;
  node.domains = {
      domain("\u009b31mred\u009b0m", 1),         // C1 CSI
      domain("evil\u202etxt.exe\u2066", 2),      // bidi override and isolate
      domain("q\"'\\\\z", 3),                    // quotes and backslashes
      domain("line\nfeed\rreturn\ttab", 4),      // libvirt takes these in names
      domain("\u0085next \u00a0 \u2028sep", 5),  // NEL, no-break space, line separator
      domain(std::string(1 << 20, 'n'), 6),      // a 1 MiB name
  };
  RunResult r = listNode(node);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  expectNothingRaw(r.out);
  // Compared whole without printing it: the output holds a 1 MiB line.
  const std::string want = line(2, R"("status":2,"name":"evil\u202etxt.exe\u2066","cpu":1,"memory":1)") +
                           line(4, R"("status":2,"name":"line\nfeed\rreturn\ttab","cpu":1,"memory":1)") +
                           line(6, R"("status":2,"name":")" + std::string(1 << 20, 'n') + R"(","cpu":1,"memory":1)") +
                           line(3, R"("status":2,"name":"q\"'\\\\z","cpu":1,"memory":1)") +
                           // Byte order: U+0085 (C2 85) before U+009B (C2 9B), both after ASCII.
                           line(5, R"("status":2,"name":"\u0085next )"
                                   "\u00a0"
                                   R"( \u2028sep","cpu":1,"memory":1)") +
                           line(1, R"("status":2,"name":"\u009b31mred\u009b0m","cpu":1,"memory":1)");
  EXPECT_TRUE(r.out == want) << r.out.substr(0, 400);
}

TEST(LibvirtHelperTest, ANodeFileLibvirtRefusesIsOneErrorLine) {
  Node node;
  node.domains = {domain("a/b", 1)};  // libvirt forbids "/" in names
  // Made here and not through listNode, because the error line repeats the URI.
  NodeFile file(node);
  RunResult r = runHelper({"--", file.URI()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: " + file.URI() + ": XML error: name a/b cannot contain '/'\n");
}

TEST(LibvirtHelperTest, AFailedConnectionIsOneEscapedErrorLine) {
  struct Case {
    std::string uri;
    std::string shown;   // the URI as the error line gives it
    std::string reason;  // the start of libvirt's reason
  } cases[] = {
      {"test:///nonexistent/node.xml", "test:///nonexistent/node.xml",
       "XML error: failed to parse xml document '/nonexistent/node.xml'"},
      {"qemu+unix:///system?socket=/nonexistent/sock", "qemu+unix:///system?socket=/nonexistent/sock",
       "Failed to connect socket to '/nonexistent/sock'"},
      {"test:///a b\x1b]0;title\x07\u009b", "test:///a b\\x1b]0;title\\a\\u009b",
       "internal error: Unable to parse URI test:///a b\\x1b]0;title\\a\\u009b"},
      {"test:///\xff\xfe/\u202e", "test:///\\xff\\xfe/\\u202e", "internal error: Unable to parse URI"},
      {"-h", "-h", ""},  // after "--" an operand, not an option
  };
  for (const Case& c : cases) {
    RunResult r = runHelper({"--", c.uri});
    EXPECT_EQ(r.status, 1) << c.shown;
    EXPECT_EQ(r.out, "") << c.shown;
    // Compared as a prefix, as `reason` is just the start of libvirt's text. For "-h" it is empty,
    // so whatever reason follows "Error: -h: " is accepted.
    const std::string prefix = "Error: " + c.shown + ": " + c.reason;
    EXPECT_EQ(r.err.substr(0, prefix.size()), prefix);
    // The first line feed must also be the last byte. An empty text would pass, since size() - 1
    // wraps round to npos, but it has already failed the prefix check.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    expectNothingRaw(r.err);
  }
}

TEST(LibvirtHelperTest, CommandLine) {
  const std::string usage = "Usage: orvo-libvirt [--] URI\n";
  // Help that was asked for goes to standard output with status 0; the mistakes below put the same
  // usage line on standard error, after the error, with status 1.
  for (const char* flag : {"-h", "--help"}) {
    RunResult r = runHelper({flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, usage.size()), usage);
    EXPECT_NE(r.out.find("\"Error: URI: reason\""), std::string::npos);
  }
  // A missing URI and an empty one are different errors, and "--" alone counts as missing. The
  // unknown option is quoted with its ESC byte escaped.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "Error: a connection URI is needed\n"},
      {{"--"}, "Error: a connection URI is needed\n"},
      {{"test:///default", "test:///default"}, "Error: one connection URI only, not 2\n"},
      {{"-x", "test:///default"}, "Error: unknown option \"-x\"\n"},
      {{"--uri=\x1b[2J"}, "Error: unknown option \"--uri=\\x1b[2J\"\n"},
      {{""}, "Error: the connection URI is empty\n"},
  };
  for (const Case& c : cases) {
    RunResult r = runHelper(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err + usage);
  }
  // Without "--" a URI that does not start with "-" is taken as well.
  RunResult r = runHelper({"test:///default"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\"name\":\"test\""), std::string::npos);
}

// Two failures to write, told apart: a reader that has gone ends the helper with status 1 and no
// message, while a full device is reported. The 2000 lines come to about 190 KB, more than the 64
// KiB a Linux pipe holds by default.
TEST(LibvirtHelperTest, AReaderThatGoesAwayEndsQuietly) {
  Node node;
  for (std::uint64_t i = 0; i < 2000; ++i)
    node.domains.push_back(domain(std::string("m").append(std::to_string(i)), i + 1));
  NodeFile file(node);
  RunOptions options;
  options.program = ORVO_LIBVIRT_BINARY;
  options.args = {"--", file.URI()};
  options.stdoutBrokenPipe = true;
  options.timeoutSeconds = 300;  // 2000 domains: well under a second here, far more on a loaded machine
  RunResult r = RunProcess(options);
  // No signal means that SIGPIPE did not kill the helper: it saw the failed write and exited by
  // itself.
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  RunOptions full = options;
  // The copy keeps the program, arguments and timeout, but the broken pipe has to be switched off
  // for stdoutPath to be what is tested. Writing to /dev/full fails with ENOSPC.
  full.stdoutBrokenPipe = false;
  full.stdoutPath = "/dev/full";
  r = RunProcess(full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: " + file.URI() + ": cannot write the list: No space left on device\n");
}

}  // namespace
}  // namespace orvo::e2e::libvirt
