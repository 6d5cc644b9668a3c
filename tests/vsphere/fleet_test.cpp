// The built orvo with vsphere:// URIs in ORVO_CONNECT: one table with the
// machines of libvirt URIs, Host cells told apart, and a server that never
// answers costing one deadline and leaving nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

RunResult list(const std::string& connect, const Credentials& credentials, int timeoutSeconds = 60) {
  RunOptions run;
  run.args = {"list"};
  run.env = {{"ORVO_CONNECT", connect},
             {"NETRC", credentials.netrc},
             {"HOME", credentials.dir.path.string()},
             {"LIBVIRT_AUTH_FILE", credentials.libvirtAuth}};
  run.timeoutSeconds = timeoutSeconds;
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

TEST(VSphereFleet, ASilentServerCostsTheDeadlineAndLeavesNothing) {
  const SilentListener silent;
  ASSERT_NE(silent.Port(), 0);
  const Credentials credentials;
  const std::string uri = "vsphere://127.0.0.1:" + std::to_string(silent.Port());
  const RunResult r = list(uri + " test:///default", credentials);
  EXPECT_EQ(r.err, "Error: " + uri + ": no answer within 10 s (ORVO_TIMEOUT)\n");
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
