// The built orvo-vsphere against the tests' vSphere API simulator, started
// by each test on 127.0.0.1: every column against the inventory, inventory
// paths, result pages, credentials, TLS, and the session logged out whatever
// failed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_orvo.h"
#include "tests/support/vsphere_inventory.h"
#include "tests/support/vsphere_simulator.h"

namespace orvo::e2e {
namespace {

// A scratch directory with a netrc file that holds `entries`, owner-only.
struct Netrc {
  ScratchDir dir{"orvo-vsphere"};
  std::string path = (dir.path / "netrc").string();

  explicit Netrc(const std::string& entries = "machine 127.0.0.1 login user password pass\n") {
    WriteFile(path, entries);
    ::chmod(path.c_str(), 0600);
  }
};

RunResult helper(const std::string& uri, const Netrc& netrc,
                 std::vector<std::pair<std::string, std::string>> env = {}) {
  RunOptions run;
  run.program = ORVO_VSPHERE_BINARY;
  run.args = {"--", uri};
  run.env = {{"NETRC", netrc.path}, {"HOME", netrc.dir.path.string()}};
  run.env.insert(run.env.end(), env.begin(), env.end());
  run.timeoutSeconds = 60;
  return RunProcess(run);
}

std::string uriOf(const VsphereSimulator& sim, const std::string& rest = "?no_verify=1") {
  return "vsphere://127.0.0.1:" + std::to_string(sim.Port()) + rest;
}

std::unique_ptr<VsphereSimulator> start(const VsphereSimulatorOptions& options) {
  std::string error;
  auto sim = VsphereSimulator::Start(options, &error);
  EXPECT_NE(sim, nullptr) << error;
  return sim;
}

std::vector<std::string> names(const std::string& out) {
  std::vector<std::string> found;
  for (size_t at = out.find("\"name\":\""); at != std::string::npos; at = out.find("\"name\":\"", at + 1)) {
    const size_t start = at + 8;
    found.push_back(out.substr(start, out.find('"', start) - start));
  }
  return found;
}

TEST(VSphereHelper, EveryColumnFromTheInventory) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  VsphereSimulatorOptions options;
  options.machines = 7;
  options.datastores = 2;
  // A name with C1 controls (U+0085, U+009B), DEL and a bidi override
  // (U+202E), which XML 1.0 carries and the record escapes.
  options.setupJson = R"({"machines":[
    {"name":"ha-host_VM0","power":"poweredOff","cpus":4,"memoryMB":2052},
    {"name":"ha-host_VM1","power":"suspended","cpus":2,"memoryMB":1024,"datastore":"LocalDS_1"},
    {"name":"ha-host_VM2","template":true},
    {"name":"ha-host_VM3","rename":"evil\u0085\u009b2J\u007f\u202eexe.txt"},
    {"name":"ha-host_VM4","connectionState":"inaccessible"},
    {"name":"ha-host_VM5","connectionState":"orphaned","memoryMB":4096},
    {"name":"ha-host_VM6","autostart":true}]})";
  auto sim = start(options);
  ASSERT_NE(sim, nullptr);
  const Netrc netrc;
  const RunResult r = helper(uriOf(*sim), netrc);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // One line a machine, by name in byte order: poweredOff Stopped (2052 MiB
  // rounds up to 3 GiB), suspended Paused on the second datastore, the
  // template left out, the hostile name escaped, inaccessible Failed,
  // orphaned without a status; autostart is not written (no one request
  // says it).
  EXPECT_EQ(r.out,
            "{\"vm_uuid\":\"c8ea5f5f-ffc6-5de2-a6b0-9dad3f38d580\",\"status\":2,"
            "\"name\":\"evil\\u0085\\u009b2J\\u007f\\u202eexe.txt\",\"cpu\":1,\"datastore_name\":\"LocalDS_0\","
            "\"memory\":1}\n"
            "{\"vm_uuid\":\"5c6c5a36-df4d-524e-ab5d-4b1bb43ee274\",\"status\":3,\"name\":\"ha-host_VM0\",\"cpu\":4,"
            "\"datastore_name\":\"LocalDS_0\",\"memory\":3}\n"
            "{\"vm_uuid\":\"6b24e62b-3e77-5c4f-b217-3ea9008fa66b\",\"status\":5,\"name\":\"ha-host_VM1\",\"cpu\":2,"
            "\"datastore_name\":\"LocalDS_1\",\"memory\":1}\n"
            "{\"vm_uuid\":\"6488a185-afa0-5b0b-ae50-b1ec5ea3b3f0\",\"status\":4,\"name\":\"ha-host_VM4\",\"cpu\":1,"
            "\"datastore_name\":\"LocalDS_0\",\"memory\":1}\n"
            "{\"vm_uuid\":\"02b6786a-1194-54df-990b-249b4562f57d\",\"name\":\"ha-host_VM5\",\"cpu\":1,"
            "\"datastore_name\":\"LocalDS_0\",\"memory\":4}\n"
            "{\"vm_uuid\":\"dd6adf91-8566-5106-8947-71509dbe7c39\",\"status\":2,\"name\":\"ha-host_VM6\",\"cpu\":1,"
            "\"datastore_name\":\"LocalDS_0\",\"memory\":1}\n");
  EXPECT_EQ(sim->Sessions(), 0);

  // The UUIDs are the instance UUIDs another client reads (pyVmomi), of
  // every machine that is no template.
  ORVO_SKIP_OR_FAIL_WITHOUT_INVENTORY_READER();
  std::vector<InventoryMachine> machines;
  std::string error;
  ASSERT_TRUE(ReadInventory(*sim, &machines, &error)) << error;
  std::set<std::string> want, got;
  for (const InventoryMachine& m : machines)
    if (!m.isTemplate) want.insert(m.instanceUuid);
  for (size_t at = r.out.find("\"vm_uuid\":\""); at != std::string::npos; at = r.out.find("\"vm_uuid\":\"", at + 1))
    got.insert(r.out.substr(at + 11, 36));
  EXPECT_EQ(got, want);
}

TEST(VSphereHelper, InventoryPathsNarrowTheListing) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  VsphereSimulatorOptions options;
  options.model = "vcenter";
  options.machines = 2;
  auto sim = start(options);
  ASSERT_NE(sim, nullptr);
  const Netrc netrc;
  const std::vector<std::string> cluster = {"DC0_C0_RP0_VM0", "DC0_C0_RP0_VM1"};
  const std::vector<std::string> standalone = {"DC0_H0_VM0", "DC0_H0_VM1"};
  std::vector<std::string> all = cluster;
  all.insert(all.end(), standalone.begin(), standalone.end());
  struct Case {
    const char* path;
    std::vector<std::string> names;
  } cases[] = {
      {"", all},
      {"/", all},
      {"/DC0", all},
      {"/DC0/vm", all},
      {"/DC0/host/DC0_C0", cluster},
      {"/DC0/host/DC0_C0/Resources", cluster},
      {"/DC0/host/DC0_H0", standalone},
  };
  for (const Case& c : cases) {
    const RunResult r = helper(uriOf(*sim, std::string(c.path) + "?no_verify=1"), netrc);
    EXPECT_EQ(names(r.out), c.names) << c.path;
    EXPECT_EQ(r.err, "") << c.path;
    EXPECT_EQ(r.status, 0) << c.path;
  }

  const std::string uri = uriOf(*sim, "/DC0/host/NoSuchCluster?no_verify=1");
  const RunResult none = helper(uri, netrc);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "Error: " + uri +
                          ": the inventory path /DC0/host/NoSuchCluster names nothing on 127.0.0.1 (name a "
                          "datacenter, folder, cluster, host or resource pool, such as /DC0 or /DC0/host/CLUSTER)\n");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(sim->Sessions(), 0);  // logged out after the failure too
}

TEST(VSphereHelper, ReadsEveryPageInAFixedNumberOfRequests) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  const Netrc netrc;
  // The requests of one listing: the same for 10 machines as for 250 apart
  // from one continuation a page.
  auto requestsFor = [&](int machines, int pageSize) {
    VsphereSimulatorOptions options;
    options.model = "vcenter";
    options.machines = machines / 2;  // one standalone host and one cluster
    options.pageSize = pageSize;
    options.logRequests = true;
    auto sim = start(options);
    if (sim == nullptr) return std::vector<std::string>{};
    const RunResult r = helper(uriOf(*sim), netrc);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(names(r.out).size(), static_cast<size_t>(machines));
    EXPECT_EQ(sim->Sessions(), 0);
    return sim->Requests();
  };
  const std::vector<std::string> head = {"RetrieveServiceContent", "Login", "CreateContainerView",
                                         "RetrievePropertiesEx"};
  const std::vector<std::string> tail = {"DestroyView", "Logout"};
  std::vector<std::string> few = head;
  few.insert(few.end(), tail.begin(), tail.end());
  EXPECT_EQ(requestsFor(10, 100), few);
  std::vector<std::string> many = head;
  many.insert(many.end(), {"ContinueRetrievePropertiesEx", "ContinueRetrievePropertiesEx"});
  many.insert(many.end(), tail.begin(), tail.end());
  EXPECT_EQ(requestsFor(250, 100), many);
}

TEST(VSphereHelper, AFaultMidListingShowsNoPartAndLogsOut) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  VsphereSimulatorOptions options;
  options.machines = 8;
  options.pageSize = 3;
  options.faultOnPage = 2;
  options.logRequests = true;
  auto sim = start(options);
  ASSERT_NE(sim, nullptr);
  const Netrc netrc;
  const std::string uri = uriOf(*sim);
  const RunResult r = helper(uri, netrc);
  EXPECT_EQ(r.out, "");  // three of eight machines would pass for the whole
  EXPECT_EQ(r.err, "Error: " + uri +
                       ": ContinueRetrievePropertiesEx failed: result page 2 failed as the simulator was told\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(sim->Sessions(), 0);
  const std::vector<std::string> requests = sim->Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(requests.end() - 2, requests.end()),
            (std::vector<std::string>{"DestroyView", "Logout"}));
}

TEST(VSphereHelper, CredentialsFromNetrcOnly) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  auto sim = start({});
  ASSERT_NE(sim, nullptr);
  const std::string base = "vsphere://";
  const std::string at = "127.0.0.1:" + std::to_string(sim->Port()) + "?no_verify=1";
  struct Case {
    const char* what;
    std::string uri;
    const char* netrc;  // nullptr: no file
    mode_t mode;
    std::string reason;  // with the netrc path for NETRC
  } cases[] = {
      {"no file", base + at, nullptr, 0600,
       "no credentials: NETRC does not exist; create it with \"machine 127.0.0.1 login USER password PASS\" and "
       "chmod 600 it"},
      {"no entry", base + at, "machine elsewhere login user password pass\n", 0600,
       "no credentials for 127.0.0.1 in NETRC: add \"machine 127.0.0.1 login USER password PASS\""},
      {"no entry for the URI's user", base + "admin@" + at, "machine 127.0.0.1 login user password pass\n", 0600,
       "no credentials for 127.0.0.1 in NETRC: add \"machine 127.0.0.1 login admin password PASS\""},
      {"readable by others", base + at, "machine 127.0.0.1 login user password pass\n", 0644,
       "NETRC can be read or written by others than its owner; run chmod 600 NETRC"},
      {"a wrong password", base + at, "machine 127.0.0.1 login user password Wr0ng-s3cret\n", 0600,
       "the server refused the login of user: Login failure; check the login and password for 127.0.0.1 in NETRC"},
      {"a wrong user", base + "root@" + at, "machine 127.0.0.1 login root password pass\n", 0600,
       "the server refused the login of root: Login failure; check the login and password for 127.0.0.1 in NETRC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Netrc netrc(c.netrc != nullptr ? c.netrc : "");
    if (c.netrc == nullptr) std::filesystem::remove(netrc.path);
    ::chmod(netrc.path.c_str(), c.mode);
    std::string reason = c.reason;
    for (size_t p = reason.find("NETRC"); p != std::string::npos; p = reason.find("NETRC", p + netrc.path.size()))
      reason.replace(p, 5, netrc.path);
    const RunResult r = helper(c.uri, netrc, {{"ORVO_VSPHERE_DEBUG", "1"}});
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    // The error line is the last; the trace of the exchange comes before it.
    const size_t last = r.err.rfind('\n', r.err.size() - 2);
    EXPECT_EQ(r.err.substr(last == std::string::npos ? 0 : last + 1), "Error: " + c.uri + ": " + reason + "\n");
    EXPECT_EQ(r.err.find("Wr0ng-s3cret"), std::string::npos);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(sim->Sessions(), 0);
  }

  // The password that works never shows either, traced or not.
  const Netrc netrc("machine 127.0.0.1 login user password pass\n");
  const RunResult traced = helper(base + at, netrc, {{"ORVO_VSPHERE_DEBUG", "1"}});
  EXPECT_EQ(traced.status, 0);
  EXPECT_NE(traced.err.find("<password>(hidden)</password>"), std::string::npos);
  EXPECT_EQ(traced.err.find(">pass<"), std::string::npos);
  // Objects of the session are named by its key ("session[KEY]view"), which
  // is as good as the password while the session lasts.
  size_t named = 0;
  for (size_t at = traced.err.find("session["); at != std::string::npos; at = traced.err.find("session[", at + 1)) {
    ++named;
    EXPECT_EQ(traced.err.compare(at, 17, "session[(hidden)]"), 0) << traced.err.substr(at, 60);
  }
  EXPECT_GT(named, 0u);
  EXPECT_EQ(traced.out.find("pass"), std::string::npos);
}

// A password written into the URI is refused, and neither the helper's line
// nor orvo's shows it: logs keep what standard error says.
TEST(VSphereHelper, APasswordInTheURIIsRefusedUnshown) {
  const Netrc netrc;
  const std::string given = "vsphere://admin:topsecret@127.0.0.1:1/DC0?no_verify=1";
  const std::string line =
      "Error: vsphere://admin:***@127.0.0.1:1/DC0?no_verify=1: the URI holds a password; put "
      "it in the netrc file instead (machine HOST login USER password PASS)\n";
  const RunResult byHand = helper(given, netrc);
  EXPECT_EQ(byHand.err, line);
  EXPECT_EQ(byHand.status, 1);

  RunOptions run;
  run.args = {"list"};
  run.env = {{"ORVO_CONNECT", given + " test:///default"}, {"NETRC", netrc.path}};
  const RunResult listed = RunProcess(run);
  EXPECT_EQ(listed.err, line);
  EXPECT_EQ(listed.out.find("topsecret"), std::string::npos) << listed.out;
  // Its Host cell, where rows of the other URI are told apart from it.
  EXPECT_NE(listed.out.find("test:///default"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.status, 1);
}

TEST(VSphereHelper, VerifiesTheServersCertificate) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  const Netrc netrc;
  TestCertificates certificates, other;
  std::string error;
  ASSERT_TRUE(MakeTestCertificates(netrc.dir.path.string(), &certificates, &error)) << error;
  ASSERT_TRUE(MakeTestCertificates(netrc.dir.path.string(), &other, &error, "other-")) << error;
  VsphereSimulatorOptions options;
  options.certFile = certificates.certFile;
  options.keyFile = certificates.keyFile;
  auto sim = start(options);
  ASSERT_NE(sim, nullptr);

  const RunResult trusted = helper(uriOf(*sim, "?cacert=" + certificates.caFile), netrc);
  EXPECT_EQ(trusted.err, "");
  EXPECT_EQ(names(trusted.out), (std::vector<std::string>{"ha-host_VM0", "ha-host_VM1"}));

  const std::string where = "127.0.0.1:" + std::to_string(sim->Port());
  const std::string system = uriOf(*sim, "");
  const RunResult untrusted = helper(system, netrc);
  EXPECT_EQ(untrusted.out, "");
  EXPECT_EQ(untrusted.err, "Error: " + system + ": the certificate of " + where +
                               " could not be verified (SSL certificate problem: unable to get local issuer "
                               "certificate); for a private CA give its certificate with cacert=PATH in the URI, or "
                               "turn verification off with no_verify=1\n");
  EXPECT_EQ(untrusted.status, 1);

  const std::string wrongCA = uriOf(*sim, "?cacert=" + other.caFile);
  const RunResult wrong = helper(wrongCA, netrc);
  EXPECT_EQ(wrong.err, "Error: " + wrongCA + ": the certificate of " + where +
                           " could not be verified (SSL certificate problem: unable to get local issuer "
                           "certificate); is " +
                           other.caFile + " the CA that signed it? (no_verify=1 turns verification off)\n");

  // A CA file that cannot be read is said to be so, before anything is sent.
  const std::string missing = netrc.dir.path.string() + "/no-such-ca.pem";
  const std::string missingCA = uriOf(*sim, "?cacert=" + missing);
  const RunResult unread = helper(missingCA, netrc);
  EXPECT_EQ(unread.err, "Error: " + missingCA + ": cacert=" + missing + " cannot be read: No such file or directory\n");
  EXPECT_EQ(unread.status, 1);

  const RunResult unchecked = helper(uriOf(*sim), netrc);
  EXPECT_EQ(unchecked.status, 0) << unchecked.err;
  EXPECT_EQ(sim->Sessions(), 0);
}

}  // namespace
}  // namespace orvo::e2e
