// The same real daemon reached over ssh: an sshd on 127.0.0.1 started by this
// program, `qemu+ssh://` URIs whose far end reaches the daemon's socket.
// Nothing of root's own ssh set-up is read or written.
#include <pwd.h>

#include "tests/libvirt_daemon/real_machines.h"
#include "tests/support/files.h"
#include "tests/support/sshd_fixture.h"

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

// libvirt's built-in ssh client takes the known-hosts file as a parameter.
TEST_F(OverSsh, LibsshTransport) {
  const SshServer& server = *Server().server;
  const std::string libssh = "qemu+libssh://root@127.0.0.1:" + std::to_string(server.Port()) +
                             "/session?socket=" + Shared().daemon->SocketPath() + "&keyfile=" + server.KeyFile() +
                             "&known_hosts=" + server.KnownHosts() + "&sshauth=privkey";
  RunResult r = Helper(libssh);
  EXPECT_EQ(r.out, kHelperLines);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST_F(OverSsh, EightUrisAtOnce) {
  RunResult r = ListWith(Repeated(uri(), 8));
  EXPECT_EQ(r.out, HostsScreen(std::vector<std::string>(8, host())));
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

// A key the server does not take: ssh's refusal as the reason, the other
// host's rows still shown.
TEST_F(OverSsh, RefusedKeyBesideAGoodHost) {
  const SshServer& server = *Server().server;
  std::string refused = uri();
  refused.replace(refused.find(server.KeyFile()), server.KeyFile().size(), server.Directory() + "/host_key");
  RunResult r = ListWith(Shared().daemon->Uri() + " " + refused);
  EXPECT_EQ(r.out, HostsScreen({Shared().daemon->Uri()}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Error: " + refused + ": ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
}  // namespace orvo::e2e::real
