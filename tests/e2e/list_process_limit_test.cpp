// `orvo list` under a limit on processes, as on a bastion host where every
// thread of the user counts: the built orvo and orvo-libvirt run as a user
// id of the test's own with room for 20 processes beside orvo, over 60 node
// files of libvirt's test driver. "─" is U+2500.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/needs_libvirt_helper.h"
#include "tests/support/files.h"
#include "tests/support/libvirt_node.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

using libvirt::MakeDomain;
using libvirt::Node;
using libvirt::NodeXML;

constexpr int kHosts = 60;
// orvo itself and 20 to spare: far fewer than the helpers and their threads
// want at once.
constexpr long kMaxProcesses = 21;

std::string twoDigits(int n) {
  char text[3];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Each helper starts threads (its lifeline's watcher, its request threads,
// the relay of libvirt's log when that is asked for), and a thread that
// cannot start for want of a slot must cost nothing but time: every host is
// listed, whole, and the run succeeds.
TEST(ListProcessLimit, EveryHostIsListedWithFewProcessesToSpare) {
  ORVO_NEEDS_LIBVIRT_HELPER();
  // The limit binds only a user without the power to pass it, and counts
  // all that user runs: an id that nothing else runs as.
  if (::geteuid() != 0) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "needs root to run as another user";
    GTEST_SKIP() << "needs root to run as another user";
  }
  const uid_t user = static_cast<uid_t>(2'000'000'000u + static_cast<unsigned>(::getpid()));

  // Node files the user can read, each of one machine named after it.
  ScratchDir dir("orvo-limit");
  ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
  std::string connect;
  std::vector<std::string> uris;
  for (int i = 0; i < kHosts; ++i) {
    Node node;
    node.domains = {MakeDomain("vm-" + twoDigits(i), i + 1, 1, 1024 * 1024, 1)};
    const std::string path = (dir.path / ("n" + twoDigits(i) + ".xml")).string();
    WriteFile(path, NodeXML(node));
    uris.push_back("test://" + path);
    connect += (i > 0 ? " " : "") + uris.back();
  }
  // Every URI is as long as the others: the table's widths are known.
  const size_t hostWidth = uris.front().size() + 2;
  std::string rule;
  for (size_t i = 0; i < 41 + hostWidth; ++i) rule += "\u2500";
  std::string expected =
      " Virtual machines  Total: 60  Run: 60 \n\n"
      "Status   Name   vCPU  Memory  Datastore  Host" +
      std::string(hostWidth - 4, ' ') + "\n" + rule + "\n";
  for (int i = 0; i < kHosts; ++i)
    expected += "Running  vm-" + twoDigits(i) + "  1     1                  " + uris[i] + "  \n";

  // With libvirt's log asked for (errors only, of which there are none), a
  // thread relays it.
  const std::vector<std::pair<std::string, std::string>> logSettings[] = {{}, {{"LIBVIRT_DEBUG", "4"}}};
  for (const auto& log : logSettings) {
    RunOptions options;
    options.args = {"list"};
    // A sanitized build's leak check at exit needs a process of its own,
    // which the limit does not leave.
    options.env = {{"ORVO_CONNECT", connect},
                   {"ORVO_TIMEOUT", std::to_string(kRoomyDeadlineSeconds)},
                   {"HOME", dir.path.string()},
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
    options.env.insert(options.env.end(), log.begin(), log.end());
    options.user = user;
    options.maxProcesses = kMaxProcesses;
    options.timeoutSeconds = 120;
    const RunResult r = RunProcess(options);
    const std::string with = log.empty() ? "without libvirt's log" : "with LIBVIRT_DEBUG=4";
    EXPECT_FALSE(r.timedOut) << with;
    EXPECT_EQ(r.err, "") << with;
    EXPECT_EQ(r.out, expected) << with;
    EXPECT_EQ(r.status, 0) << with;
  }
}

}  // namespace
}  // namespace orvo::e2e
