#pragma once

#include <sys/types.h>
#include <memory>
#include <string>

#include "tests/support/process_reaper.h"

namespace orvo::e2e {

struct SshServerOptions {
  // false: the client's known-hosts file holds no key for this server, as for
  // a host never logged into before.
  bool hostKeyKnown = true;
};

// A private ssh server on 127.0.0.1 at a free high port, for root, with its
// host key, the client's keys, authorized_keys and known-hosts file in a
// temporary directory. Nothing of the system's ssh set-up is read or written:
// clients go through a wrapper that names the known-hosts file and no
// configuration file, so ~/.ssh stays as it is, and the commands the server
// runs have the temporary directory as their home, so root's shell start-up
// files are not read either. The server offers passwords
// too (and takes none), so that a client whose key is refused would ask for
// one if it may ask. Stopped by process id.
class SshServer {
 public:
  static std::unique_ptr<SshServer> Start(std::string* error, SshServerOptions options = {});
  ~SshServer();
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  int Port() const { return port_; }
  const std::string& Directory() const { return directory_; }
  const std::string& KeyFile() const { return keyFile_; }
  // A key of the client's that authorized_keys does not hold.
  const std::string& RefusedKeyFile() const { return refusedKeyFile_; }
  const std::string& KnownHosts() const { return knownHosts_; }
  // An ssh command for this server: `ssh` with the known-hosts file, batch mode
  // and no configuration files, followed by the caller's arguments.
  const std::string& SshCommand() const { return sshCommand_; }

  // A libvirt URI that reaches, through this server, the session daemon
  // listening on `socket` on this host:
  // "qemu+ssh://root@127.0.0.1:PORT/session?socket=...&keyfile=...&command=...".
  // Its ssh is not in batch mode: it asks whatever ssh asks by default where
  // it has a terminal, unless whoever opens the URI tells it not to.
  std::string LibvirtUri(const std::string& socket) const { return LibvirtUri(socket, keyFile_); }
  std::string LibvirtUri(const std::string& socket, const std::string& keyFile) const;

  // Every ssh started for LibvirtUri's URIs adds two lines here as it starts:
  // /proc/PID/stat of itself, then of the process that started it.
  std::string StartLog() const { return directory_ + "/started"; }

 private:
  SshServer() = default;

  std::string directory_;
  std::string keyFile_;
  std::string refusedKeyFile_;
  std::string uriCommand_;
  std::string knownHosts_;
  std::string sshCommand_;
  int port_ = 0;
  pid_t sshd_ = -1;
  std::unique_ptr<ProcessReaper> reaper_;
};

// Why this machine cannot run the server ("" when it can): not root, or sshd,
// ssh, ssh-keygen or nc missing (libvirt's remote end runs nc to reach a
// socket given in the URI).
std::string SshServerUnavailable();

}  // namespace orvo::e2e
