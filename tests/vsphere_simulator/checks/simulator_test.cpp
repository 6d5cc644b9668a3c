// The tests' vSphere simulator as another client sees it: Debian's pyVmomi
// reads it (tests/vsphere_simulator/checks/read_inventory.py), so that what the
// tests of orvo's own vSphere paths rely on (pages and tokens, the session
// count, the setup file, TLS with a private CA, a clean stop) is checked by a
// reader that is not orvo's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process_reaper.h"
#include "tests/support/run_orvo.h"
#include "tests/support/tools.h"
#include "tests/support/vsphere_inventory.h"
#include "tests/support/vsphere_simulator.h"

namespace orvo::e2e {
namespace {

RunResult readInventory(const VsphereSimulator& sim, int maxObjects, std::vector<std::string> extra = {}) {
  RunOptions run;
  run.program = "/usr/bin/python3";
  run.args = {SourceDir() + "/tests/vsphere_simulator/checks/read_inventory.py", std::to_string(sim.Port()),
              sim.Directory() + "/sessions", std::to_string(maxObjects)};
  run.args.insert(run.args.end(), extra.begin(), extra.end());
  run.env = {{"PATH", "/usr/bin:/bin"}, {"HOME", sim.Directory()}, {"PYTHONDONTWRITEBYTECODE", "1"}};
  run.timeoutSeconds = 300;  // pyVmomi takes a while to load, far longer on a loaded machine
  return RunProcess(run);
}

// The reader's lines from "pages" on, without the machines.
std::string pagingLines(const std::string& out) {
  std::string lines;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start + 1);
    if (line.rfind("machine ", 0) != 0) lines += line;
  }
  return lines;
}

struct PagingCase {
  const char* what;
  int pageSize;
  int maxObjects;  // 0: none asked for
  int faultOnPage;
  bool cancel;
  const char* lines;
  int continued;  // ContinueRetrievePropertiesEx requests the reader made
};

TEST(VsphereSimulator, PagesAsARealServer) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  ORVO_SKIP_OR_FAIL_WITHOUT_INVENTORY_READER();
  const PagingCase cases[] = {
      {"maxObjects below the page size", 100, 3, 0, false, "sessions 1\npages 3,3,2\nafter 0\n", 2},
      {"the page size below maxObjects", 4, 10, 0, false, "sessions 1\npages 4,4\nafter 0\n", 1},
      {"no maxObjects: the page size", 5, 0, 0, false, "sessions 1\npages 5,3\nafter 0\n", 1},
      {"everything in one page", 100, 8, 0, false, "sessions 1\npages 8\nafter 0\n", 0},
      {"a fault on the first continuation", 3, 0, 2, false,
       "sessions 1\nfault result page 2 failed as the simulator was told\npages 3\nafter 0\n", 1},
      {"a fault on the last page", 3, 0, 3, false,
       "sessions 1\nfault result page 3 failed as the simulator was told\npages 3,3\nafter 0\n", 2},
      {"a fault on the first page", 3, 0, 1, false,
       "sessions 1\nfault result page 1 failed as the simulator was told\npages \nafter 0\n", 0},
      {"cancelled after the first page", 3, 0, 0, true, "sessions 1\ncancelled\npages 3\nafter 0\n", 0},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.what);
    VsphereSimulatorOptions options;
    options.machines = 8;
    options.pageSize = c.pageSize;
    options.faultOnPage = c.faultOnPage;
    options.logRequests = true;
    std::string error;
    auto sim = VsphereSimulator::Start(options, &error);
    ASSERT_NE(sim, nullptr) << error;
    RunResult r =
        readInventory(*sim, c.maxObjects, c.cancel ? std::vector<std::string>{"--cancel"} : std::vector<std::string>{});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pagingLines(r.out), c.lines);
    // One request per page, no more: a cancelled result is not continued.
    const std::vector<std::string> requests = sim->Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "ContinueRetrievePropertiesEx"), c.continued);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "CancelRetrievePropertiesEx"), c.cancel ? 1 : 0);
  }
}

// Every change the setup file can make, as the API shows it afterwards (the
// UUIDs are the simulator's, the same on every run). The new name carries
// U+009B and U+0085 (C1 controls), DEL and U+202E (a bidi override); the
// template is powered off first; a renamed machine keeps its files' paths.
TEST(VsphereSimulator, SetupFileChangesTheMachines) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  ORVO_SKIP_OR_FAIL_WITHOUT_INVENTORY_READER();
  VsphereSimulatorOptions options;
  options.machines = 6;
  options.datastores = 2;
  options.setupJson = R"({"machines": [
    {"name": "ha-host_VM0", "power": "poweredOff", "cpus": 4, "memoryMB": 2052},
    {"name": "ha-host_VM1", "power": "suspended", "rename": "web\u009b1\u0085x\u007fy\u202ez"},
    {"name": "ha-host_VM2", "template": true},
    {"name": "ha-host_VM3", "datastore": "LocalDS_1"},
    {"name": "ha-host_VM4", "connectionState": "inaccessible"}
  ]})";
  std::string error;
  auto sim = VsphereSimulator::Start(options, &error);
  ASSERT_NE(sim, nullptr) << error;
  RunResult r = readInventory(*sim, 100);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "sessions 1\n"
            "pages 6\n"
            "machine 'ha-host_VM0'|poweredOff|connected|4|2052|False|[LocalDS_0] ha-host_VM0/ha-host_VM0.vmx|"
            "b03b24de-847f-5b0d-85f4-221b300038a8|5c6c5a36-df4d-524e-ab5d-4b1bb43ee274\n"
            "machine 'ha-host_VM2'|poweredOff|connected|1|32|True|[LocalDS_0] ha-host_VM2/ha-host_VM2.vmx|"
            "9868fd3b-b901-5733-b472-f2bdea4580ec|163a90fe-98b1-5da4-8d0c-655c88a93406\n"
            "machine 'ha-host_VM3'|poweredOn|connected|1|32|False|[LocalDS_1] ha-host_VM3/ha-host_VM3.vmx|"
            "4c77759a-58a7-5345-a587-94dd5a182fa2|c8ea5f5f-ffc6-5de2-a6b0-9dad3f38d580\n"
            "machine 'ha-host_VM4'|poweredOn|inaccessible|1|32|False|[LocalDS_0] ha-host_VM4/ha-host_VM4.vmx|"
            "f381f505-6d0d-5549-b520-8b3b16725c49|6488a185-afa0-5b0b-ae50-b1ec5ea3b3f0\n"
            "machine 'ha-host_VM5'|poweredOn|connected|1|32|False|[LocalDS_0] ha-host_VM5/ha-host_VM5.vmx|"
            "80b2b8bf-dc79-5f6b-8753-7ea9190ddf09|02b6786a-1194-54df-990b-249b4562f57d\n"
            "machine 'web\\x9b1\\x85x\\x7fy\\u202ez'|suspended|connected|1|32|False|"
            "[LocalDS_0] "
            "ha-host_VM1/ha-host_VM1.vmx|50ee41db-9de7-51cb-896c-c26bea7bd6ff|6b24e62b-3e77-5c4f-b217-3ea9008fa66b\n"
            "after 0\n");
}

TEST(VsphereSimulator, SetupFileErrorsSayWhich) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  const struct {
    const char* setup;
    const char* message;
  } cases[] = {
      {R"({"machines": [{"name": "nobody"}]})", "machines[0] (\"nobody\"): no machine \"nobody\""},
      {R"({"machines": [{"name": "ha-host_VM0", "memoryMB": 2050}]})",
       "machines[0] (\"ha-host_VM0\"): memoryMB: 2050 is not a multiple of 4"},
      {R"({"machines": [{"name": "ha-host_VM0", "datastore": "LocalDS_9"}]})",
       "machines[0] (\"ha-host_VM0\"): no datastore \"LocalDS_9\""},
      {R"({"machines": [{"name": "ha-host_VM0", "colour": "red"}]})", "unknown field \"colour\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    VsphereSimulatorOptions options;
    options.setupJson = c.setup;
    std::string error;
    auto sim = VsphereSimulator::Start(options, &error);
    EXPECT_EQ(sim, nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The private CA's certificate verifies the simulator; another CA's does not.
TEST(VsphereSimulator, ServesTheTestCertificate) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  ORVO_SKIP_OR_FAIL_WITHOUT_INVENTORY_READER();
  ScratchDir dir("orvo-certs");
  TestCertificates certs, other;
  std::string error;
  ASSERT_TRUE(MakeTestCertificates(dir.path.string(), &certs, &error)) << error;
  ASSERT_TRUE(MakeTestCertificates(dir.path.string(), &other, &error, "other-")) << error;
  VsphereSimulatorOptions options;
  options.certFile = certs.certFile;
  options.keyFile = certs.keyFile;
  auto sim = VsphereSimulator::Start(options, &error);
  ASSERT_NE(sim, nullptr) << error;

  RunResult trusted = readInventory(*sim, 100, {"--cafile", certs.caFile});
  EXPECT_EQ(trusted.status, 0) << trusted.err;
  EXPECT_EQ(pagingLines(trusted.out), "sessions 1\npages 2\nafter 0\n");

  RunResult stranger = readInventory(*sim, 100, {"--cafile", other.caFile});
  EXPECT_NE(stranger.status, 0);
  EXPECT_NE(stranger.err.find("CERTIFICATE_VERIFY_FAILED"), std::string::npos) << stranger.err;
  EXPECT_EQ(sim->Sessions(), 0);
}

// Stopping ends the process and removes its directory, datastores included.
TEST(VsphereSimulator, StopLeavesNothing) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  std::string error;
  auto sim = VsphereSimulator::Start({}, &error);
  ASSERT_NE(sim, nullptr) << error;
  const pid_t pid = sim->Pid();
  const std::string dir = sim->Directory();
  EXPECT_TRUE(ProcessAlive(pid));
  EXPECT_EQ(sim->Url(), "https://127.0.0.1:" + std::to_string(sim->Port()) + "/sdk");
  EXPECT_EQ(sim->Sessions(), 0);
  size_t datastores = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/tmp")) {
    datastores += entry.path().filename().string().rfind("govcsim-", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(datastores, 1u);
  sim->Stop();
  EXPECT_FALSE(ProcessAlive(pid));
  EXPECT_FALSE(Exists(dir));
}

}  // namespace
}  // namespace orvo::e2e
