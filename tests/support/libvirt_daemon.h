#pragma once

#include <sys/types.h>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process_reaper.h"

namespace orvo::e2e {

enum class MachineState { Running, Paused, ShutOff };

// One small QEMU machine (TCG, no network) whose disk is a volume of a pool.
struct TestMachine {
  std::string name;
  std::string uuid;
  int vcpus = 1;
  int memoryMiB = 64;
  std::string pool;  // the pool that holds its disk, "<name>.<format>"
  MachineState state = MachineState::ShutOff;
  bool autostart = false;
};

struct LibvirtDaemonOptions {
  std::vector<std::string> pools;  // directory pools, each in a directory of its own
  std::vector<TestMachine> machines;
  // "qcow2" runs qemu-img for every disk; "raw" makes sparse files, which is
  // what a thousand machines need to be defined in seconds.
  std::string diskFormat = "qcow2";
};

// Three machines in two pools: "build" shut off with autostart (4 vCPUs,
// 2049 MiB), "db" paused (2 vCPUs, 128 MiB) and "web-1" running (1 vCPU,
// 64 MiB), the last two in the pool "fast", "build" in "bulk".
LibvirtDaemonOptions ThreeMachines();

// Twenty running machines (1-4 vCPUs, 64 MiB: "busy-01" ... "busy-20") and
// four shut off ("idle-1" ... "idle-4", 3000 MiB, "idle-1" with autostart),
// in the pools "fast" and "bulk": a host whose listing must not depend on
// any one hypervisor process.
LibvirtDaemonOptions TwentyRunning();

// A private libvirt daemon with QEMU: a session daemon run as an unprivileged
// user, in a temporary directory of its own (runtime, configuration, cache,
// pools), so that it leaves the system's daemon, files and machines alone and
// any number can run side by side. Root reaches it through its socket.
// Destroying it stops the daemon, its log daemon and its QEMU processes by
// process id and removes the directory; so does its reaper if the test dies.
class LibvirtDaemon {
 public:
  // Null, and `*error` set, when the daemon or one of its machines could not
  // be made.
  static std::unique_ptr<LibvirtDaemon> Start(const LibvirtDaemonOptions& options, std::string* error);
  ~LibvirtDaemon();
  LibvirtDaemon(const LibvirtDaemon&) = delete;
  LibvirtDaemon& operator=(const LibvirtDaemon&) = delete;

  const std::string& Directory() const { return directory_; }
  const std::string& SocketPath() const { return socket_; }
  // "qemu+unix:///session?socket=<SocketPath()>"
  std::string Uri() const;
  const LibvirtDaemonOptions& Options() const { return options_; }
  // The process id of a running machine's QEMU, from the pid file the daemon
  // keeps for it; 0 when there is none.
  pid_t MachinePid(const std::string& name) const;

 private:
  LibvirtDaemon() = default;

  std::string directory_;
  std::string socket_;
  LibvirtDaemonOptions options_;
  uid_t user_ = 0;
  std::unique_ptr<ProcessReaper> reaper_;
};

// Why this machine cannot run such a daemon ("" when it can): not root, or
// libvirtd, QEMU or qemu-img missing.
std::string LibvirtDaemonUnavailable();

}  // namespace orvo::e2e
