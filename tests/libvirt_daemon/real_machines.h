// What the tests' private daemon holds (tests/support/libvirt_daemon.h,
// ThreeMachines) as `orvo list` and `orvo-libvirt` show it, and the rules for
// skipping where no daemon can run. "─" is U+2500.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/libvirt_daemon.h"
#include "tests/support/run_orvo.h"
#include "tests/support/skip_or_fail.h"

namespace orvo::e2e::real {

inline std::string HelperUnavailable() {
#ifdef ORVO_LIBVIRT_BINARY
  if (::access(ORVO_LIBVIRT_BINARY, X_OK) == 0) return "";
  return std::string("orvo-libvirt is not built at ") + ORVO_LIBVIRT_BINARY;
#else
  return "orvo-libvirt is not built (Debian: libvirt-dev libxml2-dev pkg-config)";
#endif
}

inline std::string HelperPath() {
#ifdef ORVO_LIBVIRT_BINARY
  return ORVO_LIBVIRT_BINARY;
#else
  return "";
#endif
}

// One daemon for the whole test program, started by the first test that asks
// and stopped when the program ends.
struct SharedDaemon {
  std::unique_ptr<LibvirtDaemon> daemon;
  std::string error;
};

inline SharedDaemon& Shared() {
  static SharedDaemon shared = [] {
    SharedDaemon s;
    s.daemon = LibvirtDaemon::Start(ThreeMachines(), &s.error);
    return s;
  }();
  return shared;
}

// The deadline of a run: ORVO_TIMEOUT at kRoomyDeadlineSeconds, or unset for
// orvo's default.
enum class Deadline { Roomy, Default };

// `orvo list` with ORVO_CONNECT, ORVO_TIMEOUT as `deadline` says and nothing
// else in the environment.
inline RunResult ListWith(const std::string& connect, Deadline deadline = Deadline::Roomy) {
  RunOptions options;
  options.args = {"list"};
  options.env = {{"ORVO_CONNECT", connect}};
  if (deadline == Deadline::Roomy) options.env.emplace_back("ORVO_TIMEOUT", std::to_string(kRoomyDeadlineSeconds));
  options.timeoutSeconds = 2 * kRoomyDeadlineSeconds;
  return RunProcess(options);
}

inline RunResult Helper(const std::string& uri) {
  RunOptions options;
  options.program = HelperPath();
  options.args = {uri};
  options.timeoutSeconds = 60;
  return RunProcess(options);
}

// `times` URIs that reach the one daemon of `uri` (whose query names its
// socket) by different paths to the socket ("dir/./sock", "dir/././sock"
// ...), so that each is a host of its own, as a fleet of daemons would be.
inline std::vector<std::string> Distinct(const std::string& uri, int times) {
  const std::size_t socket = uri.find("socket=");
  const std::size_t name = uri.rfind('/', uri.find('&', socket)) + 1;
  std::vector<std::string> uris;
  for (int i = 0; i < times; ++i) {
    std::string dots;
    for (int k = 0; k < i; ++k) dots += "./";
    uris.push_back(uri.substr(0, name) + dots + uri.substr(name));
  }
  return uris;
}

// The URIs separated by spaces, as ORVO_CONNECT takes them.
inline std::string Joined(const std::vector<std::string>& uris) {
  std::string text;
  for (const std::string& uri : uris) text += (text.empty() ? "" : " ") + uri;
  return text;
}

// The machines in the order orvo shows them (by name), as plain table cells.
inline const std::vector<std::vector<std::string>> kRows = {
    {"Stopped", "build", "4", "3", "bulk"},  // 2049 MiB: 3 GiB, rounded up
    {"Paused", "db", "2", "1", "fast"},
    {"Running", "web-1", "1", "1", "fast"},
};

// The screen with one URI, byte for byte.
inline const std::string kOneHostScreen =
    " Virtual machines  Total: 3  Run: 1 \n"
    "\n"
    "Status   Name   vCPU  Memory  Datastore  \n"
    "─────────────────────────────────────────\n"
    "Stopped  build  4     3       bulk       \n"
    "Paused   db     2     1       fast       \n"
    "Running  web-1  1     1       fast       \n";

// The plain screen of `table` (a header row, then the machines), byte for
// byte: every column as wide as its widest cell and two spaces.
inline std::string PlainScreen(const std::vector<std::vector<std::string>>& table, size_t running) {
  std::vector<size_t> widths(table[0].size(), 0);
  for (const auto& row : table) {
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size() + 2);
  }
  auto line = [&](const std::vector<std::string>& row) {
    std::string text;
    for (size_t i = 0; i < row.size(); ++i) text += row[i] + std::string(widths[i] - row[i].size(), ' ');
    return text + "\n";
  };
  size_t total = 0;
  for (size_t w : widths) total += w;
  std::string rule;
  for (size_t i = 0; i < total; ++i) rule += "─";
  std::string screen =
      " Virtual machines  Total: " + std::to_string(table.size() - 1) + "  Run: " + std::to_string(running) + " \n\n";
  screen += line(table[0]) + rule + "\n";
  for (size_t i = 1; i < table.size(); ++i) screen += line(table[i]);
  return screen;
}

// The plain screen with the Host column: the machines once for each host, in
// the order given.
inline std::string HostsScreen(const std::vector<std::string>& hosts) {
  std::vector<std::vector<std::string>> table = {{"Status", "Name", "vCPU", "Memory", "Datastore", "Host"}};
  for (const std::string& host : hosts) {
    for (auto row : kRows) {
      row.push_back(host);
      table.push_back(row);
    }
  }
  return PlainScreen(table, hosts.size());
}

// orvo-libvirt's lines for the three machines, by name; "autostart" appears
// only where it is true.
inline const std::string kHelperLines =
    "{\"vm_uuid\":\"c3d4e5f6-a7b8-4c9d-8e0f-1a2b3c4d5e6f\",\"status\":3,\"name\":\"build\","
    "\"autostart\":true,\"cpu\":4,\"datastore_name\":\"bulk\",\"memory\":3}\n"
    "{\"vm_uuid\":\"2b7e4c1a-9d3f-4a8e-b5c6-d7e8f9a0b1c2\",\"status\":5,\"name\":\"db\","
    "\"cpu\":2,\"datastore_name\":\"fast\",\"memory\":1}\n"
    "{\"vm_uuid\":\"6f1d2a3e-0c4b-4e5f-9a6b-7c8d9e0f1a21\",\"status\":2,\"name\":\"web-1\","
    "\"cpu\":1,\"datastore_name\":\"fast\",\"memory\":1}\n";

}  // namespace orvo::e2e::real
