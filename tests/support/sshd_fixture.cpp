#include "tests/support/sshd_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

#include "tests/support/clock.h"
#include "tests/support/files.h"
#include "tests/support/run_orvo.h"
#include "tests/support/tools.h"

namespace orvo::e2e {
namespace {

bool writeFile(const std::string& path, const std::string& text, mode_t mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return false;
  }
  // chmod sets the exact mode whatever the umask; the block above has closed the stream by then,
  // so the text is flushed.
  return ::chmod(path.c_str(), mode) == 0;
}

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port that was free a moment ago; sshd may still lose it to another test,
// which Start notices and answers with another port.
int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  // Port 0 lets the kernel choose; getsockname then tells which port it took. A result of 0 means
  // failure, and Start spends an attempt on it.
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address = loopback(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::string config(const std::string& dir, int port) {
  std::string text = "ListenAddress 127.0.0.1\n";
  text += "Port ";
  text += std::to_string(port);
  text += "\nHostKey " + dir + "/host_key\n";
  text += "AuthorizedKeysFile " + dir + "/authorized_keys\n";
  text += "PidFile " + dir + "/sshd.pid\n";
  text +=
      "AllowUsers root\n"
      "PermitRootLogin prohibit-password\n"
      "PubkeyAuthentication yes\n"
      "PasswordAuthentication yes\n"
      "KbdInteractiveAuthentication no\n"
      "UsePAM no\n"
      "StrictModes no\n"
      "PrintMotd no\n"
      "MaxStartups 100\n"
      "MaxSessions 100\n"
      "PermitUserRC no\n";
  // The far end's commands run through root's shell, which reads the
  // start-up files of the home it is given: root's own may do anything (set
  // up a tool, wait on a lock that a session killed on its way left behind),
  // and none of it belongs to the machine under test.
  text += "SetEnv HOME=" + dir + "\n";
  return text;
}

// sshd writes its pid file once its listening socket is bound; before that
// a connection to the port may reach whoever else took it since freePort.
bool listeningItself(const std::string& pidFile, pid_t pid) {
  return std::atol(ReadFile(pidFile).c_str()) == static_cast<long>(pid);
}

// Runs sshd in the foreground; true once it is the one that accepts
// connections on `port`.
bool startSshd(const std::string& dir, int port, pid_t* pid) {
  std::string sshd = FindProgram("sshd");
  std::string configPath = dir + "/sshd_config";
  std::string log = dir + "/sshd.log";
  std::vector<std::string> args = {sshd, "-D", "-f", configPath, "-E", log};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char env0[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
  char* envp[] = {env0, nullptr};

  *pid = ::fork();
  if (*pid < 0) return false;
  if (*pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    CloseDescriptorsFrom(3);
    ::execve(argv[0], argv.data(), envp);
    ::_exit(127);
  }
  for (int i = 0; i < 6000; ++i) {  // up to a minute, for a loaded machine
    if (listeningItself(dir + "/sshd.pid", *pid) && accepts(port)) return true;
    int status = 0;
    if (::waitpid(*pid, &status, WNOHANG) == *pid) {
      *pid = -1;
      return false;
    }
    SleepSeconds(0.01);
  }
  return false;
}

}  // namespace

std::string SshServerUnavailable() {
  if (::geteuid() != 0) return "not root: the ssh server logs in as root";
  if (FindProgram("sshd").empty()) return "sshd is not installed (Debian: openssh-server)";
  if (FindProgram("ssh").empty() || FindProgram("ssh-keygen").empty()) {
    return "ssh is not installed (Debian: openssh-client)";
  }
  if (FindProgram("nc").empty()) return "nc is not installed (Debian: netcat-openbsd)";
  return "";
}

std::unique_ptr<SshServer> SshServer::Start(std::string* error, SshServerOptions options) {
  if (std::string why = SshServerUnavailable(); !why.empty()) {
    *error = why;
    return nullptr;
  }
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char templ[] = "/tmp/orvo-ssh.XXXXXX";
  if (::mkdtemp(templ) == nullptr) {
    *error = std::string("mkdtemp: ") + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<SshServer> server(new SshServer());
  const std::string dir = templ;
  server->directory_ = dir;
  server->reaper_ = std::make_unique<ProcessReaper>(dir, 0);
  server->keyFile_ = dir + "/client_key";
  server->refusedKeyFile_ = dir + "/refused_key";
  server->knownHosts_ = dir + "/known_hosts";
  server->sshCommand_ = dir + "/ssh";
  server->uriCommand_ = dir + "/ssh-for-libvirt";

  for (const char* key : {"host_key", "client_key", "refused_key"}) {
    RunOptions keygen;
    keygen.program = FindProgram("ssh-keygen");
    keygen.args = {"-q", "-t", "ed25519", "-N", "", "-C", "orvo-test", "-f", dir + "/" + key};
    RunResult r = RunProcess(keygen);
    // The status stays -1 when ssh-keygen is killed by a signal or times out, so this test covers
    // those cases too.
    if (r.status != 0) {
      *error = "ssh-keygen: " + r.err;
      return nullptr;
    }
  }
  if (!writeFile(dir + "/authorized_keys", ReadFile(dir + "/client_key.pub"), 0600)) {
    *error = "cannot write " + dir + "/authorized_keys";
    return nullptr;
  }
  // libvirt runs the client with no capabilities, so this must work for a
  // plain owner: the wrappers and the key files are root's own.
  const std::string ssh =
      FindProgram("ssh") +
      " -F /dev/null -o GlobalKnownHostsFile=/dev/null -o UserKnownHostsFile=" + server->knownHosts_;
  // In both wrappers exec keeps the shell's pid, so the pid that the second one logs from $$ is
  // also that of the ssh it becomes.
  const std::string batch = "#!/bin/sh\nexec " + ssh + " -o BatchMode=yes -o StrictHostKeyChecking=yes \"$@\"\n";
  // The shell's own read and echo, so that logging costs no process.
  const std::string logged =
      "#!/bin/sh\n{ read -r self < /proc/$$/stat; read -r parent < /proc/$PPID/stat;"
      " echo \"$self\"; echo \"$parent\"; } >> " +
      server->StartLog() + "\nexec " + ssh + " \"$@\"\n";
  if (!writeFile(server->sshCommand_, batch, 0700) || !writeFile(server->uriCommand_, logged, 0700)) {
    *error = "cannot write the ssh wrappers in " + dir;
    return nullptr;
  }
  // sshd insists on its privilege separation directory, which its init script
  // makes at boot; this is the same directory, empty, as the package makes it.
  if (::mkdir("/run/sshd", 0755) != 0 && errno != EEXIST) {
    *error = std::string("mkdir /run/sshd: ") + std::strerror(errno);
    return nullptr;
  }

  // Another process may take the port between freePort's close and sshd's bind, so each attempt
  // picks a new port and rewrites the configuration. A nonzero port_ marks success.
  for (int attempt = 0; attempt < 10 && server->port_ == 0; ++attempt) {
    int port = freePort();
    if (port == 0) continue;
    if (!writeFile(dir + "/sshd_config", config(dir, port), 0600)) {
      *error = "cannot write " + dir + "/sshd_config";
      return nullptr;
    }
    pid_t pid = -1;
    if (startSshd(dir, port, &pid)) {
      server->port_ = port;
      server->sshd_ = pid;
    } else if (pid > 0) {
      // StopProcesses counts a zombie as gone and does not reap it, so the waitpid after it is
      // still needed.
      StopProcesses({pid}, 1);
      ::waitpid(pid, nullptr, 0);
    }
  }
  if (server->port_ == 0) {
    *error = "sshd did not start; see " + dir + "/sshd.log:\n" + ReadFile(dir + "/sshd.log");
    return nullptr;
  }
  std::string hostKey = ReadFile(dir + "/host_key.pub");
  // The key comment holds no blank, so cutting at the last one leaves "ssh-ed25519 KEY" and drops
  // the newline too.
  hostKey = hostKey.substr(0, hostKey.rfind(' '));  // without the comment
  const std::string known = "[127.0.0.1]:" + std::to_string(server->port_) + " " + hostKey + "\n";
  if (!writeFile(server->knownHosts_, options.hostKeyKnown ? known : "", 0600)) {
    *error = "cannot write " + server->knownHosts_;
    return nullptr;
  }
  return server;
}

// The order matters: sshd runs until the reaper stops it, so waiting for it first would block. The
// guardian cannot reap it, as it is this process's child.
SshServer::~SshServer() {
  if (reaper_) reaper_->Stop();
  if (sshd_ > 0) {
    while (::waitpid(sshd_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

// Both paths go into the query unescaped, so they must not contain characters such as "&" or "#"
// that would end the value early.
std::string SshServer::LibvirtUri(const std::string& socket, const std::string& keyFile) const {
  return "qemu+ssh://root@127.0.0.1:" + std::to_string(port_) + "/session?socket=" + socket + "&keyfile=" + keyFile +
         "&command=" + uriCommand_;
}

}  // namespace orvo::e2e
