// The built orvo with vsphere:// URIs in ORVO_CONNECT: one table with the
// machines of libvirt URIs, Host cells told apart, a server reached by name
// with no thread to spare, and a server that never answers costing one
// deadline and leaving nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process_tree.h"
#include "tests/support/run_orvo.h"
#include "tests/support/silent_listener.h"
#include "tests/support/vsphere_simulator.h"

namespace orvo::e2e {
namespace {

struct Credentials {
  ScratchDir dir{"orvo-fleet"};
  std::string netrc = (dir.path / "netrc").string();
  std::string libvirtAuth = (dir.path / "auth.conf").string();

  Credentials() {
    WriteFile(netrc, "machine 127.0.0.1 login user password pass\n");
    ::chmod(netrc.c_str(), 0600);
    WriteFile(libvirtAuth,
              "[credentials-sim]\nusername=user\npassword=pass\n\n[auth-esx-127.0.0.1]\ncredentials=sim\n");
    ::chmod(libvirtAuth.c_str(), 0600);
  }
};

// `deadline`: ORVO_TIMEOUT's value.
RunResult list(const std::string& connect, const Credentials& credentials,
               const std::string& deadline = std::to_string(kRoomyDeadlineSeconds)) {
  RunOptions run;
  run.args = {"list"};
  run.env = {{"ORVO_CONNECT", connect},
             {"NETRC", credentials.netrc},
             {"HOME", credentials.dir.path.string()},
             {"LIBVIRT_AUTH_FILE", credentials.libvirtAuth},
             {"ORVO_TIMEOUT", deadline}};
  run.timeoutSeconds = 2 * kRoomyDeadlineSeconds;
  return RunProcess(run);
}

TEST(VSphereFleet, OneServerThroughBothHelpersShowsItsURIs) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  VsphereSimulatorOptions options;
  options.setupJson = R"({"machines":[{"name":"ha-host_VM1","power":"poweredOff","cpus":2,"memoryMB":2052}]})";
  std::string error;
  auto sim = VsphereSimulator::Start(options, &error);
  ASSERT_NE(sim, nullptr) << error;
  const Credentials credentials;
  const std::string port = std::to_string(sim->Port());
  // The same server through both helpers: one host and port, so the cells
  // are the URIs without their user.
  const std::string connect =
      "vsphere://user@127.0.0.1:" + port + "?no_verify=1 esx://127.0.0.1:" + port + "/?no_verify=1 test:///default";
  const RunResult r = list(connect, credentials);
  const std::string vsphereCell = "vsphere://127.0.0.1:" + port + "?no_verify=1";
  const std::string esxCell = "esx://127.0.0.1:" + port + "/?no_verify=1";
  // U+2500 (─) draws the rule under the header, as wide as the table.
  const std::string left = "Status   Name         vCPU  Memory  Datastore  ";
  std::string rule;
  for (size_t i = 0; i < left.size() + vsphereCell.size() + 2; ++i) rule += "\u2500";
  auto row = [&](const std::string& left, const std::string& cell) {
    return left + cell + std::string(vsphereCell.size() + 2 - cell.size(), ' ') + "\n";
  };
  EXPECT_EQ(r.out, " Virtual machines  Total: 5  Run: 3 \n\n" + left + "Host" +
                       std::string(vsphereCell.size() - 2, ' ') + "\n" + rule + "\n" +
                       row("Running  ha-host_VM0  1     1       LocalDS_0  ", vsphereCell) +
                       row("Stopped  ha-host_VM1  2     3       LocalDS_0  ", vsphereCell) +
                       row("Running  ha-host_VM0  1     1       LocalDS_0  ", esxCell) +
                       row("Stopped  ha-host_VM1  2     3       LocalDS_0  ", esxCell) +
                       row("Running  test         2     8                  ", "test:///default"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// As a user whose limit on processes leaves room for orvo and its helper
// but not for one thread more, a server named by a host name (not an
// address) is still reached: curl's lookup needs a thread of its own. The
// name is the test's, in a hosts file of its own; the user id too.
TEST(VSphereFleet, AServerByNameIsListedWithNoThreadToSpare) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  if (::geteuid() != 0) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "needs root to run as another user";
    GTEST_SKIP() << "needs root to run as another user";
  }
  const uid_t user = static_cast<uid_t>(2'000'000'000u + static_cast<unsigned>(::getpid()));
  VsphereSimulatorOptions options;
  options.setupJson = R"({"machines":[{"name":"ha-host_VM1","power":"poweredOff","cpus":2,"memoryMB":2052}]})";
  std::string error;
  auto sim = VsphereSimulator::Start(options, &error);
  ASSERT_NE(sim, nullptr) << error;
  ScratchDir dir("orvo-fleet");
  ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
  const std::string hosts = (dir.path / "hosts").string();
  WriteFile(hosts, "127.0.0.1 vsim.test\n");
  const std::string netrc = (dir.path / "netrc").string();
  WriteFile(netrc, "machine vsim.test login user password pass\n");
  ASSERT_EQ(::chown(netrc.c_str(), user, static_cast<gid_t>(user)), 0);
  ASSERT_EQ(::chmod(netrc.c_str(), 0600), 0);

  RunOptions run;
  run.args = {"list"};
  run.env = {{"ORVO_CONNECT", "vsphere://vsim.test:" + std::to_string(sim->Port()) + "?no_verify=1"},
             {"NETRC", netrc},
             {"HOME", dir.path.string()},
             // A sanitized build's leak check at exit needs a process of its
             // own, which the limit does not leave.
             {"ASAN_OPTIONS", "detect_leaks=0"},
             {"ORVO_TIMEOUT", std::to_string(kRoomyDeadlineSeconds)}};
  run.user = user;
  run.maxProcesses = 2;
  run.hostsFile = hosts;
  run.timeoutSeconds = 2 * kRoomyDeadlineSeconds;
  const RunResult r = RunProcess(run);
  // U+2500 (─) draws the rule under the header, as wide as the table.
  std::string rule;
  for (int i = 0; i < 47; ++i) rule += "\u2500";
  EXPECT_EQ(r.out,
            " Virtual machines  Total: 2  Run: 1 \n\n"
            "Status   Name         vCPU  Memory  Datastore  \n" +
                rule +
                "\n"
                "Running  ha-host_VM0  1     1       LocalDS_0  \n"
                "Stopped  ha-host_VM1  2     3       LocalDS_0  \n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(VSphereFleet, ASilentServerCostsTheDeadlineAndLeavesNothing) {
  const SilentListener silent;
  ASSERT_NE(silent.Port(), 0);
  const Credentials credentials;
  const std::string uri = "vsphere://127.0.0.1:" + std::to_string(silent.Port());
  // A deadline of its own, shorter than the default, so that the test does
  // not wait 10 s, yet ample for the other host on a loaded machine; the
  // helper is still waiting on the server when it comes.
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = list(uri + " test:///default", credentials, "7.5");
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 7.5);
  EXPECT_EQ(r.err, "Error: " + uri + ": no answer within 7.5 s (ORVO_TIMEOUT)\n");
  EXPECT_NE(r.out.find("test:///default"), std::string::npos) << r.out;  // the other host still listed
  EXPECT_EQ(r.status, 1);
  // No helper for this URI (its port is this test's alone) outlives orvo.
  std::vector<std::string> left;
  for (const ProcessEntry& p : AllProcesses()) {
    const std::string cmdline = ReadFile("/proc/" + std::to_string(p.pid) + "/cmdline");
    if (cmdline.find(uri) != std::string::npos) left.push_back(std::to_string(p.pid) + " " + p.name);
  }
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace orvo::e2e
