// The same real daemon reached over ssh: an sshd on 127.0.0.1 started by this
// program, `qemu+ssh://` URIs whose far end reaches the daemon's socket.
// Nothing of root's own ssh set-up is read or written.
#include <pwd.h>
#include <sys/stat.h>

#include "tests/libvirt_daemon/real_machines.h"
#include "tests/support/files.h"
#include "tests/support/sshd_fixture.h"
#include "tests/support/vsphere_simulator.h"

namespace orvo::e2e::real {
namespace {

struct SharedServer {
  std::unique_ptr<SshServer> server;
  std::string error;
};

SharedServer& Server() {
  static SharedServer shared = [] {
    SharedServer s;
    s.server = SshServer::Start(&s.error);
    return s;
  }();
  return shared;
}

// A server the client has never logged into: its known-hosts file is empty.
SharedServer& Stranger() {
  static SharedServer shared = [] {
    SharedServer s;
    s.server = SshServer::Start(&s.error, {.hostKeyKnown = false});
    return s;
  }();
  return shared;
}

// Root's known-hosts file as it is now: absent, or its text.
std::string RootKnownHosts() {
  struct passwd* root = ::getpwuid(0);
  std::string path = std::string(root != nullptr ? root->pw_dir : "/root") + "/.ssh/known_hosts";
  if (!Exists(path)) return path + " absent";
  return path + ":\n" + ReadFile(path);
}

class OverSsh : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVO_SKIP_OR_FAIL_IF(LibvirtDaemonUnavailable());
    ORVO_SKIP_OR_FAIL_IF(SshServerUnavailable());
    ORVO_SKIP_OR_FAIL_IF(HelperUnavailable());
    ASSERT_NE(Shared().daemon, nullptr) << Shared().error;
    ASSERT_NE(Server().server, nullptr) << Server().error;
    knownHostsBefore_ = RootKnownHosts();
  }
  void TearDown() override {
    if (!knownHostsBefore_.empty()) {
      EXPECT_EQ(RootKnownHosts(), knownHostsBefore_);
    }
  }
  std::string uri() { return Server().server->LibvirtUri(Shared().daemon->SocketPath()); }
  std::string host() { return "127.0.0.1:" + std::to_string(Server().server->Port()); }
  // libvirt's built-in ssh client takes the known-hosts file as a parameter.
  std::string libsshUri() {
    const SshServer& server = *Server().server;
    return "qemu+libssh://root@127.0.0.1:" + std::to_string(server.Port()) +
           "/session?socket=" + Shared().daemon->SocketPath() + "&keyfile=" + server.KeyFile() +
           "&known_hosts=" + server.KnownHosts() + "&sshauth=privkey";
  }

 private:
  std::string knownHostsBefore_;
};

TEST_F(OverSsh, ListShowsTheSameMachines) {
  RunResult r = ListWith(uri());
  EXPECT_EQ(r.out, kOneHostScreen);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST_F(OverSsh, HelperWritesTheSameLines) {
  RunResult r = Helper(uri());
  EXPECT_EQ(r.out, kHelperLines);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST_F(OverSsh, LibsshTransport) {
  RunResult r = Helper(libsshUri());
  EXPECT_EQ(r.out, kHelperLines);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Over libvirt's libssh client a reply that came while another request was
// being written was lost, and the helper waited for it for good: now and
// then (more often on a busy machine) a host had no answer within the
// deadline. Eight hosts at once make that likely enough to see.
TEST_F(OverSsh, LibsshTransportEightAtOnce) {
  const std::vector<std::string> uris = Distinct(libsshUri(), 8);
  std::vector<std::string> cells;
  for (const std::string& u : uris) cells.push_back("qemu+libssh://" + u.substr(u.find('@') + 1));
  RunResult r = ListWith(Joined(uris));
  EXPECT_EQ(r.out, HostsScreen(cells));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST_F(OverSsh, EightUrisAtOnce) {
  const std::vector<std::string> uris = Distinct(uri(), 8);
  // One host and port for all: each cell is its URI without the user.
  std::vector<std::string> cells;
  for (const std::string& u : uris) cells.push_back("qemu+ssh://" + u.substr(u.find('@') + 1));
  RunResult r = ListWith(Joined(uris));
  EXPECT_EQ(r.out, HostsScreen(cells));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Rows follow the order of the URIs, not of the hosts' names.
TEST_F(OverSsh, RemoteAndLocalInUriOrder) {
  RunResult r = ListWith(uri() + " " + Shared().daemon->Uri());
  EXPECT_EQ(r.out, HostsScreen({host(), Shared().daemon->Uri()}));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A fleet of three kinds: a vSphere server through orvo-vsphere, an ESXi
// model through libvirt's ESX driver, and this daemon over ssh, in one table
// whose Host cells tell the three apart.
TEST_F(OverSsh, MixedFleetWithVSphereServers) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  VsphereSimulatorOptions options;
  options.setupJson = R"({"machines":[{"name":"ha-host_VM1","power":"poweredOff","cpus":2,"memoryMB":2052}]})";
  std::string error;
  auto vcenter = VsphereSimulator::Start(options, &error);
  ASSERT_NE(vcenter, nullptr) << error;
  auto esxi = VsphereSimulator::Start(options, &error);
  ASSERT_NE(esxi, nullptr) << error;
  ScratchDir dir("orvo-fleet");
  const std::string netrc = (dir.path / "netrc").string();
  const std::string auth = (dir.path / "auth.conf").string();
  WriteFile(netrc, "machine 127.0.0.1 login user password pass\n");
  WriteFile(auth, "[credentials-sim]\nusername=user\npassword=pass\n\n[auth-esx-127.0.0.1]\ncredentials=sim\n");
  ASSERT_EQ(::chmod(netrc.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(auth.c_str(), 0600), 0);

  const std::string vsphereHost = "127.0.0.1:" + std::to_string(vcenter->Port());
  const std::string esxHost = "127.0.0.1:" + std::to_string(esxi->Port());
  RunOptions run;
  run.args = {"list"};
  run.env = {{"ORVO_CONNECT", "vsphere://" + vsphereHost + "?no_verify=1 esx://" + esxHost + "/?no_verify=1 " + uri()},
             {"ORVO_TIMEOUT", std::to_string(kRoomyDeadlineSeconds)},
             {"NETRC", netrc},
             {"LIBVIRT_AUTH_FILE", auth}};
  run.timeoutSeconds = 2 * kRoomyDeadlineSeconds;
  const RunResult r = RunProcess(run);
  std::vector<std::vector<std::string>> table = {{"Status", "Name", "vCPU", "Memory", "Datastore", "Host"}};
  for (const std::string& host : {vsphereHost, esxHost}) {
    table.push_back({"Running", "ha-host_VM0", "1", "1", "LocalDS_0", host});
    table.push_back({"Stopped", "ha-host_VM1", "2", "3", "LocalDS_0", host});  // 2052 MiB: 3 GiB
  }
  for (auto row : kRows) {
    row.push_back(host());
    table.push_back(row);
  }
  EXPECT_EQ(r.out, PlainScreen(table, 3));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(vcenter->Sessions(), 0);
}

// Hosts that would ask (a host key the client does not know; a key the
// server refuses, where it would take a password) fail at once with ssh's
// reason in their own line, and the good host's rows are still shown. ssh
// without a terminal still asks through an askpass program where a display
// is set, and must not even then.
TEST_F(OverSsh, HostsThatWouldAskFailWithSshsReason) {
  ASSERT_NE(Stranger().server, nullptr) << Stranger().error;
  const std::string socket = Shared().daemon->SocketPath();
  const std::string unknownHost = Stranger().server->LibvirtUri(socket);
  const std::string refusedKey = Server().server->LibvirtUri(socket, Server().server->RefusedKeyFile());
  ScratchDir dir("orvo-askpass");
  const std::string askpass = (dir.path / "askpass").string();
  const std::string asked = (dir.path / "asked").string();
  WriteFile(askpass, "#!/bin/sh\necho \"$1\" >> " + asked + "\nexit 1\n");
  ASSERT_EQ(::chmod(askpass.c_str(), 0700), 0);

  RunOptions options;
  options.args = {"list"};
  options.env = {{"ORVO_CONNECT", Shared().daemon->Uri() + " " + unknownHost + " " + refusedKey},
                 {"ORVO_TIMEOUT", std::to_string(kRoomyDeadlineSeconds)},
                 {"DISPLAY", ":0"},
                 {"SSH_ASKPASS", askpass},
                 {"SSH_ASKPASS_REQUIRE", "force"}};
  options.timeoutSeconds = 2 * kRoomyDeadlineSeconds;
  RunResult r = RunProcess(options);
  EXPECT_FALSE(r.timedOut);
  EXPECT_FALSE(Exists(asked)) << "ssh asked:\n" << ReadFile(asked);
  EXPECT_EQ(r.out, HostsScreen({Shared().daemon->Uri()}));
  EXPECT_EQ(r.err, "Error: " + unknownHost +
                       ": Cannot recv data: Host key verification failed.: Connection reset by peer\n"
                       "Error: " +
                       refusedKey +
                       ": Cannot recv data: root@127.0.0.1: Permission denied (publickey,password).: Connection "
                       "reset by peer\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace orvo::e2e::real
