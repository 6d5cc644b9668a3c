// orvo-libvirt-fixture: the tests' private libvirt daemon (and optionally an
// ssh server in front of it) as a program of its own, for benchmarks and for
// trying things by hand.
//
//   orvo-libvirt-fixture [--machines N] [--running K] [--ssh]
//
// With no options it makes the tests' three machines; with --machines, N shut
// off machines of which the first K run. It prints "uri=URI" (and with --ssh
// "ssh_uri=URI") on standard output, one a line, then "ready", and keeps
// everything up until its standard input ends; then (or if it is killed) it
// stops every process it started.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/libvirt_daemon.h"
#include "tests/support/sshd_fixture.h"

namespace {

orvo::e2e::LibvirtDaemonOptions manyMachines(int count, int running) {
  orvo::e2e::LibvirtDaemonOptions options;
  options.pools = {"bulk", "fast"};
  options.diskFormat = "raw";
  for (int i = 0; i < count; ++i) {
    char name[32];
    char uuid[40];
    std::snprintf(name, sizeof name, "vm-%05d", i);
    std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012d", i);
    orvo::e2e::TestMachine machine;
    machine.name = name;
    machine.uuid = uuid;
    machine.vcpus = 1 + i % 4;
    machine.memoryMiB = 64 + 64 * (i % 3);
    machine.pool = i % 2 == 0 ? "fast" : "bulk";
    machine.state = i < running ? orvo::e2e::MachineState::Running : orvo::e2e::MachineState::ShutOff;
    machine.autostart = i % 10 == 0;
    options.machines.push_back(machine);
  }
  return options;
}

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: orvo-libvirt-fixture [--machines N] [--running K] [--ssh]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int machines = -1;
  int running = 0;
  bool ssh = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--machines") == 0 && i + 1 < argc) {
      machines = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--running") == 0 && i + 1 < argc) {
      running = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--ssh") == 0) {
      ssh = true;
    } else {
      usage();
    }
  }
  std::string error;
  auto daemon = orvo::e2e::LibvirtDaemon::Start(
      machines < 0 ? orvo::e2e::ThreeMachines() : manyMachines(machines, running), &error);
  if (!daemon) {
    std::fprintf(stderr, "orvo-libvirt-fixture: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<orvo::e2e::SshServer> server;
  if (ssh) {
    server = orvo::e2e::SshServer::Start(&error);
    if (!server) {
      std::fprintf(stderr, "orvo-libvirt-fixture: %s\n", error.c_str());
      return 1;
    }
  }
  std::printf("uri=%s\n", daemon->Uri().c_str());
  if (server) std::printf("ssh_uri=%s\n", server->LibvirtUri(daemon->SocketPath()).c_str());
  std::printf("ready\n");
  std::fflush(stdout);
  char buffer[256];
  while (::read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
