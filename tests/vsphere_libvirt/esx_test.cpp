// esx:// and vpx:// URIs through orvo-libvirt and orvo, against the tests'
// vSphere simulator: the machines and figures that Debian's pyVmomi reads
// from the same server (libvirt's own two choices apart: a template is a
// stopped machine, and the UUID is config.uuid), a quiet standard error
// unless libvirt's log is asked for, credentials from libvirt's auth file,
// and the server's session logged out every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/entity/vm.h"
#include "tests/e2e/needs_libvirt_helper.h"
#include "tests/support/files.h"
#include "tests/support/run_orvo.h"
#include "tests/support/vsphere_inventory.h"
#include "tests/support/vsphere_simulator.h"

namespace orvo::e2e {
namespace {

#ifdef ORVO_LIBVIRT_BINARY
const std::string kHelper = ORVO_LIBVIRT_BINARY;
#else
const std::string kHelper;
#endif

#define ORVO_NEEDS_SIMULATOR_AND_READER() \
  ORVO_NEEDS_LIBVIRT_HELPER();            \
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();  \
  ORVO_SKIP_OR_FAIL_WITHOUT_INVENTORY_READER()

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

// libvirt's credentials for the simulator at 127.0.0.1; the same entry serves
// vpx://.
struct AuthFile {
  ScratchDir dir{"orvo-esx-auth"};
  std::string path = (dir.path / "auth.conf").string();
  explicit AuthFile(const std::string& password) {
    WriteFile(path,
              "[credentials-sim]\nusername=user\npassword=" + password + "\n[auth-esx-127.0.0.1]\ncredentials=sim\n");
  }
};

// The whole environment of a run: the auth file, and a home of the test's
// own so that no file of the user's is read.
std::vector<std::pair<std::string, std::string>> environment(
    const AuthFile& auth, std::vector<std::pair<std::string, std::string>> more = {}) {
  more.push_back({"LIBVIRT_AUTH_FILE", auth.path});
  more.push_back({"HOME", auth.dir.path.string()});
  more.push_back({"XDG_CONFIG_HOME", (auth.dir.path / "config").string()});
  return more;
}

RunResult helper(const std::string& uri, const AuthFile& auth,
                 std::vector<std::pair<std::string, std::string>> more = {}) {
  RunOptions run;
  run.program = kHelper;
  run.args = {uri};
  run.env = environment(auth, std::move(more));
  run.timeoutSeconds = 60;
  return RunProcess(run);
}

RunResult list(const std::string& connect, const AuthFile& auth,
               std::vector<std::pair<std::string, std::string>> more = {}) {
  RunOptions run;
  run.args = {"list"};
  more.push_back({"ORVO_CONNECT", connect});
  more.push_back({"ORVO_TIMEOUT", std::to_string(kRoomyDeadlineSeconds)});
  run.env = environment(auth, std::move(more));
  run.timeoutSeconds = 2 * kRoomyDeadlineSeconds;
  return RunProcess(run);
}

std::string esxUri(const VsphereSimulator& sim) {
  return "esx://127.0.0.1:" + std::to_string(sim.Port()) + "/?no_verify=1";
}

std::string vpxUri(const VsphereSimulator& sim, const std::string& path) {
  return "vpx://127.0.0.1:" + std::to_string(sim.Port()) + path + "?no_verify=1";
}

// The record orvo-libvirt should write for a machine as pyVmomi read it:
// status from the power state (a template: stopped), memory in GiB rounded
// up, the datastore from the brackets of the .vmx path, config.uuid.
entity::VirtualMachineOutput expected(const InventoryMachine& m) {
  entity::VirtualMachineOutput vm;
  vm.UUID = m.uuid;
  vm.Name = m.name;
  if (m.isTemplate || m.powerState == "poweredOff") {
    vm.Status = entity::VMStatus::Stopped;
  } else if (m.powerState == "poweredOn") {
    vm.Status = entity::VMStatus::Running;
  } else if (m.powerState == "suspended") {
    vm.Status = entity::VMStatus::Paused;
  }
  vm.CPU = m.numCpu;
  vm.Memory = (m.memoryMB + 1023) / 1024;
  vm.DatastoreName = m.vmPathName.substr(1, m.vmPathName.find(']') - 1);
  return vm;
}

std::string expectedLines(const std::vector<InventoryMachine>& inventory) {
  std::vector<entity::VirtualMachineOutput> vms;
  for (const InventoryMachine& m : inventory) vms.push_back(expected(m));
  std::sort(vms.begin(), vms.end(), entity::ByNameThenUUID);
  std::string text;
  for (const auto& vm : vms) text += entity::ToJSON(vm) + "\n";
  return text;
}

std::unique_ptr<VsphereSimulator> start(const VsphereSimulatorOptions& options) {
  std::string error;
  auto sim = VsphereSimulator::Start(options, &error);
  EXPECT_NE(sim, nullptr) << error;
  return sim;
}

// Powered off with 4 vCPUs and 2052 MiB (3 GiB rounded up), suspended and
// renamed to a name with U+009B and U+0085 (C1 controls), DEL and U+202E (a
// bidi override), a template, a machine on a second datastore, two as made.
const char* const kVariedEsx = R"({"machines": [
  {"name": "ha-host_VM0", "power": "poweredOff", "cpus": 4, "memoryMB": 2052},
  {"name": "ha-host_VM1", "power": "suspended", "cpus": 2, "memoryMB": 4096,
   "rename": "web\u009b1\u0085x\u007fy\u202ez"},
  {"name": "ha-host_VM2", "template": true},
  {"name": "ha-host_VM3", "datastore": "LocalDS_1"}
]})";

TEST(EsxThroughLibvirt, TheHelperListsTheInventorysMachinesAndFigures) {
  ORVO_NEEDS_SIMULATOR_AND_READER();
  VsphereSimulatorOptions options;
  options.machines = 6;
  options.datastores = 2;
  options.setupJson = kVariedEsx;
  auto sim = start(options);
  ASSERT_NE(sim, nullptr);
  std::vector<InventoryMachine> inventory;
  std::string error;
  ASSERT_TRUE(ReadInventory(*sim, &inventory, &error)) << error;
  ASSERT_EQ(inventory.size(), 6u);

  AuthFile auth("pass");
  RunResult r = helper(esxUri(*sim), auth);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, expectedLines(inventory));
  // What the derivation above says of libvirt's two choices, spelled out.
  EXPECT_NE(r.out.find("{\"vm_uuid\":\"9868fd3b-b901-5733-b472-f2bdea4580ec\",\"status\":3,\"name\":\"ha-host_VM2\""),
            std::string::npos)
      << r.out;
  EXPECT_EQ(sim->Sessions(), 0);
}

// One vpx:// URI per host (libvirt refuses a cluster alone): together they
// list the whole vCenter once, on the datastore every host mounts.
TEST(EsxThroughLibvirt, VpxUrisOfEveryHostListTheWholeVcenter) {
  ORVO_NEEDS_SIMULATOR_AND_READER();
  VsphereSimulatorOptions options;
  options.model = "vcenter";
  options.hosts = 1;
  options.clusterHosts = 2;
  options.machines = 3;
  options.setupJson = R"({"machines": [
    {"name": "DC0_H0_VM1", "power": "poweredOff", "cpus": 2, "memoryMB": 1028},
    {"name": "DC0_C0_RP0_VM2", "power": "suspended", "cpus": 8, "memoryMB": 8192}
  ]})";
  auto sim = start(options);
  ASSERT_NE(sim, nullptr);
  std::vector<InventoryMachine> inventory;
  std::string error;
  ASSERT_TRUE(ReadInventory(*sim, &inventory, &error)) << error;
  ASSERT_EQ(inventory.size(), 6u);

  AuthFile auth("pass");
  std::vector<std::string> records;
  std::string connect;
  for (const char* path : {"/DC0/DC0_H0", "/DC0/DC0_C0/DC0_C0_H0", "/DC0/DC0_C0/DC0_C0_H1"}) {
    SCOPED_TRACE(path);
    RunResult r = helper(vpxUri(*sim, path), auth);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const std::string& line : lines(r.out)) records.push_back(line);
    connect += (connect.empty() ? "" : " ") + vpxUri(*sim, path);
  }
  std::sort(records.begin(), records.end(), [](const std::string& a, const std::string& b) {
    return entity::ByNameThenUUID(*entity::FromJSON(a), *entity::FromJSON(b));
  });
  std::string all;
  for (const std::string& record : records) all += record + "\n";
  EXPECT_EQ(all, expectedLines(inventory));

  // orvo with the three URIs: one table of the six, a quiet standard error.
  RunResult r = list(connect, auth);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with(" Virtual machines  Total: 6  Run: 4 \n")) << r.out;
  EXPECT_EQ(sim->Sessions(), 0);
}

// `orvo list` with an esx:// URI, byte for byte ("─" is U+2500).
TEST(EsxThroughLibvirt, OrvoListShowsTheMachines) {
  ORVO_NEEDS_SIMULATOR_AND_READER();
  VsphereSimulatorOptions options;
  options.machines = 4;
  options.datastores = 2;
  options.setupJson = R"({"machines": [
    {"name": "ha-host_VM0", "power": "poweredOff", "cpus": 4, "memoryMB": 2052},
    {"name": "ha-host_VM1", "power": "suspended", "rename": "db"},
    {"name": "ha-host_VM2", "template": true},
    {"name": "ha-host_VM3", "datastore": "LocalDS_1", "cpus": 16, "memoryMB": 65536}
  ]})";
  auto sim = start(options);
  ASSERT_NE(sim, nullptr);
  AuthFile auth("pass");
  RunResult r = list(esxUri(*sim), auth);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            " Virtual machines  Total: 4  Run: 1 \n"
            "\n"
            "Status   Name         vCPU  Memory  Datastore  \n"
            "───────────────────────────────────────────────\n"
            "Paused   db           1     1       LocalDS_0  \n"
            "Stopped  ha-host_VM0  4     3       LocalDS_0  \n"
            "Stopped  ha-host_VM2  1     1       LocalDS_0  \n"
            "Running  ha-host_VM3  16    64      LocalDS_1  \n");
  EXPECT_EQ(sim->Sessions(), 0);
}

// libvirt's ESX driver warns about every property it does not know, on every
// call. Asked for (here with a filter that lets the driver's warnings
// through), each line comes once, as libvirt wrote it, and the repeated ones
// once more at the end with their count; through orvo they are notes led by
// the URI, and no failure.
TEST(EsxThroughLibvirt, LibvirtsLogOnlyWhenAskedEachLineOnce) {
  ORVO_NEEDS_SIMULATOR_AND_READER();
  VsphereSimulatorOptions options;
  options.machines = 8;
  auto sim = start(options);
  ASSERT_NE(sim, nullptr);
  AuthFile auth("pass");
  for (const char* variable : {"LIBVIRT_LOG_FILTERS", "LIBVIRT_DEBUG", "LIBVIRT_LOG_OUTPUTS"}) {
    SCOPED_TRACE(variable);
    const std::string value = std::string(variable) == "LIBVIRT_LOG_FILTERS"   ? "3:esx"
                              : std::string(variable) == "LIBVIRT_LOG_OUTPUTS" ? "3:stderr"
                                                                               : "warning";
    RunResult r = helper(esxUri(*sim), auth, {{variable, value}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 8u);
    std::set<std::string> seen;
    size_t counted = 0;
    for (const std::string& line : lines(r.err)) {
      // Its text after the time and thread ("2026-12-21 20:26:49.493+0000: 4500: ").
      const size_t lead = line.find(": ", line.find(": ") + 2);
      const std::string text = line.ends_with(" times in all)") ? line : line.substr(lead + 2);
      EXPECT_TRUE(seen.insert(text).second) << "shown twice: " << line;
      if (line.ends_with(" times in all)")) ++counted;
    }
    EXPECT_NE(seen.count("warning : esxVI_UserSession_Deserialize:7089 : Unexpected 'callCount' property"), 0u)
        << r.err;
    EXPECT_GT(counted, 0u) << r.err;
  }

  RunResult quiet = list(esxUri(*sim), auth);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  RunResult noted = list(esxUri(*sim), auth, {{"LIBVIRT_LOG_FILTERS", "3:esx"}});
  EXPECT_EQ(noted.status, 0) << noted.err;
  EXPECT_EQ(noted.out, quiet.out);
  ASSERT_FALSE(noted.err.empty());
  for (const std::string& line : lines(noted.err)) EXPECT_TRUE(line.starts_with(esxUri(*sim) + ": ")) << line;
  EXPECT_EQ(sim->Sessions(), 0);
}

// A password the server refuses, and no entry for the host: one error line
// each with libvirt's reason, and the password in no output.
TEST(EsxThroughLibvirt, CredentialsComeFromLibvirtsAuthFile) {
  ORVO_NEEDS_SIMULATOR_AND_READER();
  auto sim = start({});
  ASSERT_NE(sim, nullptr);
  const std::string uri = esxUri(*sim);

  AuthFile wrong("Wr0ng-secret");
  RunResult refused = helper(uri, wrong);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  ASSERT_EQ(lines(refused.err).size(), 1u) << refused.err;
  EXPECT_TRUE(refused.err.starts_with("Error: " + uri + ": ")) << refused.err;
  EXPECT_NE(refused.err.find("Login failure"), std::string::npos) << refused.err;
  RunResult logged = helper(uri, wrong, {{"LIBVIRT_DEBUG", "1"}});
  EXPECT_EQ(logged.status, 1);
  EXPECT_EQ(logged.err.find("Wr0ng-secret"), std::string::npos) << logged.err;

  AuthFile none("pass");
  WriteFile(none.path, "[credentials-other]\nusername=user\npassword=pass\n[auth-esx-192.0.2.1]\ncredentials=other\n");
  RunResult missing = helper(uri, none);
  EXPECT_EQ(missing.status, 1);
  ASSERT_EQ(lines(missing.err).size(), 1u) << missing.err;
  EXPECT_NE(missing.err.find("libvirt takes user names and passwords from its credentials file"), std::string::npos)
      << missing.err;
  EXPECT_EQ(sim->Sessions(), 0);
}

}  // namespace
}  // namespace orvo::e2e
