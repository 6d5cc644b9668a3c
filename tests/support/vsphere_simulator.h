#pragma once

// A vSphere API server for end-to-end tests: tests/vsphere_simulator (a Go
// launcher over the simulator of the vSphere Go library), started on
// 127.0.0.1 at a free port and stopped by process id.
//
//   ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();      // first, in each test
//   VsphereSimulatorOptions options;            // ESX, machines ha-host_VM0, ha-host_VM1
//   options.setupJson = R"({"machines":[{"name":"ha-host_VM0","power":"poweredOff"}]})";
//   std::string error;
//   auto sim = VsphereSimulator::Start(options, &error);
//   ASSERT_NE(sim, nullptr) << error;
//   sim->Url();       // "https://127.0.0.1:PORT/sdk" (login: options.user / options.password)
//   sim->Port(); sim->Pid(); sim->Directory();
//   sim->Sessions();  // live sessions (0 once every client logged out)
//   sim->Requests();  // with options.logRequests: the SOAP methods so far, in order
//   sim.reset();      // or sim->Stop(): SIGTERM, wait, directory removed
//
// The simulator's inventory (fixed names and UUIDs, the same on every run):
//   esx:     host "ha-host", datastore "LocalDS_0" ("LocalDS_1"... with
//            `datastores`), machines "ha-host_VM0".. (`machines` of them).
//   vcenter: datacenter "DC0"; standalone hosts "DC0_H0".. (`hosts`), each with
//            `machines` machines "DC0_H0_VM0"..; clusters "DC0_C0".. with hosts
//            "DC0_C0_H0".. (`clusterHosts`) and `machines` machines per
//            cluster "DC0_C0_RP0_VM0".., spread over its hosts.
// Every machine starts powered on, 1 vCPU, 32 MiB, on LocalDS_0.
// `setupJson` changes machines after the model is made; one entry per machine,
// applied in order (see tests/vsphere_simulator/main.go):
//   {"machines": [{"name": "ha-host_VM0",
//     "power": "poweredOff" | "suspended" | "poweredOn",
//     "cpus": 4, "memoryMB": 2052,            // memory: a multiple of 4
//     "rename": "new name",                   // name and config.name
//     "template": true,                       // powered off first
//     "connectionState": "inaccessible" | "invalid" | "orphaned" | "disconnected",
//     "datastore": "LocalDS_1",               // needs datastores >= 2
//     "autostart": true}]}
// Names travel as XML 1.0: C1 controls, DEL and bidi controls do, ESC does not.
//
// TLS: the simulator's own certificate is RSA-1024, which verification refuses
// before it looks at the issuer; MakeTestCertificates makes a CA and an
// RSA-2048 certificate for 127.0.0.1 that it signed, to give as
// options.certFile / options.keyFile, the CA being what a client trusts.

#include <sys/types.h>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process_reaper.h"
#include "tests/support/skip_or_fail.h"

namespace orvo::e2e {

struct VsphereSimulatorOptions {
  std::string model = "esx";  // or "vcenter"
  int machines = 2;           // per host (esx), per standalone host and per cluster (vcenter)
  int hosts = 1;              // standalone hosts (vcenter)
  int clusterHosts = 3;       // hosts in each cluster (vcenter)
  int clusters = 1;           // (vcenter)
  int datastores = 1;         // LocalDS_0..., mounted on every host
  int pools = 0;              // child resource pools per cluster (vcenter)
  // The most objects in one result page; a request's maxObjects, when
  // smaller, wins. Pages beyond the first are had with
  // ContinueRetrievePropertiesEx and the token.
  int pageSize = 100;
  // Result page K (1: RetrievePropertiesEx's own reply, 2: the first
  // continuation ...) is a SOAP fault instead; 0: none.
  int faultOnPage = 0;
  int delayMs = 0;                               // every reply waits this long first
  std::string certFile, keyFile;                 // PEM; empty: the simulator's own (RSA-1024)
  std::string user = "user", password = "pass";  // the one login accepted
  std::string setupJson;                         // "" for none
  bool logRequests = false;
  // Where the simulator's directory is made ("" for the test's temporary
  // directory); its datastores and logs go inside.
  std::string parentDirectory;
  // How long the model may take to be made and listen: about 0.7 s for 500
  // machines on an idle machine.
  int startSeconds = 120;
};

class VsphereSimulator {
 public:
  // Null, and `*error` set (with the simulator's own output), when it could
  // not be started.
  static std::unique_ptr<VsphereSimulator> Start(const VsphereSimulatorOptions& options, std::string* error);
  ~VsphereSimulator();  // Stop()
  VsphereSimulator(const VsphereSimulator&) = delete;
  VsphereSimulator& operator=(const VsphereSimulator&) = delete;

  const std::string& Url() const { return url_; }  // "https://127.0.0.1:PORT/sdk"
  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  const std::string& Directory() const { return directory_; }
  const VsphereSimulatorOptions& Options() const { return options_; }
  // The sessions logged in and not yet logged out, as the simulator counted
  // them before it sent its last reply; -1 when unreadable.
  int Sessions() const;
  // With logRequests: one entry per request so far, in order: the SOAP
  // method ("Login", "RetrievePropertiesEx" ...), or "GET /path" for a file.
  std::vector<std::string> Requests() const;
  // What the simulator wrote to its standard output and error.
  std::string Log() const;
  // SIGTERM, then waits for it to end (SIGKILL after 10 s), and removes the
  // directory. Idempotent.
  void Stop();

 private:
  VsphereSimulator() = default;

  VsphereSimulatorOptions options_;
  std::string directory_;
  std::string url_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::unique_ptr<ProcessReaper> reaper_;
};

// Why the simulator cannot run here ("" when it can): not built, for want of
// Go or the simulator's package.
std::string VsphereSimulatorUnavailable();

// Skips the test with the reason, or fails it under CI=true.
#define ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR() ORVO_SKIP_OR_FAIL_IF(::orvo::e2e::VsphereSimulatorUnavailable())

// A private CA and a server certificate it signed, in `directory`: RSA-2048,
// for 127.0.0.1 and localhost, valid for two days from now.
struct TestCertificates {
  std::string caFile;    // the CA's certificate (PEM): what a client trusts
  std::string certFile;  // the server's certificate (PEM)
  std::string keyFile;   // the server's key (PEM, unencrypted)
};

// False, and `*error` set, when openssl is missing or fails. Files are named
// "<prefix>ca.pem", "<prefix>server.pem", "<prefix>server.key", so that one
// directory can hold several sets.
bool MakeTestCertificates(const std::string& directory, TestCertificates* out, std::string* error,
                          const std::string& prefix = "");

}  // namespace orvo::e2e
