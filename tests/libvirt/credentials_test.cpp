// Hosts that want a user name and password (esx:// and vpx:// URIs) take them
// from libvirt's credentials file, since the helper never asks: without an
// entry for the host, the error line says where they go; with one, the
// connection gets past credentials and fails only at connecting, to a port
// of the test's own that refuses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e::libvirt {
namespace {

// A port on 127.0.0.1 held but not listened on: a connection is refused.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

const char kHint[] =
    " (nothing is ever asked for: libvirt takes user names and passwords from its credentials file, "
    "$LIBVIRT_AUTH_FILE if set, else the URI's authfile parameter, else "
    "$XDG_CONFIG_HOME/libvirt/auth.conf (~/.config/libvirt/auth.conf) if it exists, else "
    "/etc/libvirt/auth.conf; see orvo-libvirt(1))";

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string credentials(const std::string& host) {
  return "[credentials-vcenter]\nusername=administrator\npassword=secret\n\n[auth-esx-" + host +
         "]\ncredentials=vcenter\n";
}

// The helper with a home and configuration directory of the test's own, so
// that no credentials file of this machine's users is read.
RunResult runHelper(const ScratchDir& dir, const std::string& uri,
                    std::vector<std::pair<std::string, std::string>> env = {}) {
  RunOptions options;
  options.program = ORVO_LIBVIRT_BINARY;
  options.args = {"--", uri};
  options.env = std::move(env);
  options.env.emplace_back("HOME", (dir.path / "home").string());
  // The first of a name is the one a program sees.
  options.env.emplace_back("XDG_CONFIG_HOME", (dir.path / "config").string());
  options.timeoutSeconds = 30;
  return RunProcess(options);
}

std::vector<std::string> uris(int port) {
  const std::string at = "127.0.0.1:" + std::to_string(port);
  return {"esx://" + at + "/?no_verify=1", "vpx://" + at + "/dc/host?no_verify=1"};
}

TEST(LibvirtCredentialsTest, WithoutAnEntryTheErrorSaysWhereCredentialsGo) {
  RefusingPort port;
  ASSERT_NE(port.Port(), 0);
  ScratchDir dir("orvo-auth");
  // An entry for another host only.
  writeFile(dir.path / "config/libvirt/auth.conf", credentials("192.0.2.1"));
  for (const std::string& uri : uris(port.Port())) {
    for (const bool withFile : {false, true}) {
      if (!withFile) std::filesystem::remove(dir.path / "config/libvirt/auth.conf");
      RunResult r = runHelper(dir, uri);
      EXPECT_EQ(r.status, 1) << uri;
      EXPECT_EQ(r.out, "") << uri;
      EXPECT_EQ(r.err, "Error: " + uri + ": invalid argument: Missing authentication credentials" + kHint + "\n");
    }
  }
}

// Each place libvirt looks, with an entry for the host: the connection gets
// as far as the host's port.
TEST(LibvirtCredentialsTest, AnEntryForTheHostGetsAsFarAsConnecting) {
  RefusingPort port;
  ASSERT_NE(port.Port(), 0);
  ScratchDir dir("orvo-auth");
  const std::string file = (dir.path / "elsewhere/auth.conf").string();
  writeFile(file, credentials("127.0.0.1"));
  writeFile(dir.path / "xdg/libvirt/auth.conf", credentials("127.0.0.1"));
  struct Case {
    const char* where;
    std::string query;  // appended to the URI's query
    std::vector<std::pair<std::string, std::string>> env;
  } cases[] = {
      {"LIBVIRT_AUTH_FILE", "", {{"LIBVIRT_AUTH_FILE", file}}},
      {"authfile parameter", "&authfile=" + file, {}},
      {"XDG_CONFIG_HOME", "", {{"XDG_CONFIG_HOME", (dir.path / "xdg").string()}}},
  };
  for (const Case& c : cases) {
    for (const std::string& base : uris(port.Port())) {
      const std::string uri = base + c.query;
      RunResult r = runHelper(dir, uri, c.env);
      EXPECT_EQ(r.status, 1) << c.where << " " << uri;
      EXPECT_EQ(r.out, "");
      // The esx driver warns of a parameter it does not know itself (authfile)
      // in a line of libvirt's log before the helper's own.
      ASSERT_FALSE(r.err.empty());
      const size_t last = r.err.rfind('\n', r.err.size() - 2);
      const std::string line = r.err.substr(last == std::string::npos ? 0 : last + 1);
      const std::string want =
          "Error: " + uri + ": internal error: curl_easy_perform() returned an error: Couldn't connect to server";
      EXPECT_EQ(line.substr(0, want.size()), want) << c.where;
      EXPECT_NE(line.find("127.0.0.1 port " + std::to_string(port.Port())), std::string::npos) << line;
      if (c.query.empty()) {
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
      }
    }
  }
}

}  // namespace
}  // namespace orvo::e2e::libvirt
