// A host of twenty running QEMU machines and four shut off, one of whose
// hypervisor processes is stopped (SIGSTOP) and so never answers its monitor:
// the listing must not wait on it, and must send a fixed number of requests
// beside at most one per running machine.
#include <signal.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/libvirt_daemon/real_machines.h"
#include "tests/support/files.h"

namespace orvo::e2e::real {
namespace {

struct BusyDaemon {
  std::unique_ptr<LibvirtDaemon> daemon;
  std::string error;
};

BusyDaemon& Busy() {
  static BusyDaemon shared = [] {
    BusyDaemon s;
    s.daemon = LibvirtDaemon::Start(TwentyRunning(), &s.error);
    return s;
  }();
  return shared;
}

class BusyHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVO_SKIP_OR_FAIL_IF(LibvirtDaemonUnavailable());
    ORVO_SKIP_OR_FAIL_IF(HelperUnavailable());
    ASSERT_NE(Busy().daemon, nullptr) << Busy().error;
  }
  const LibvirtDaemon& daemon() { return *Busy().daemon; }
};

// A process stopped as long as this lives, resumed however the test ends.
class StoppedProcess {
 public:
  explicit StoppedProcess(pid_t pid) : pid_(pid) {
    if (pid_ > 0 && ::kill(pid_, SIGSTOP) != 0) pid_ = 0;
  }
  ~StoppedProcess() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
  }
  StoppedProcess(const StoppedProcess&) = delete;
  StoppedProcess& operator=(const StoppedProcess&) = delete;
  bool Stopped() const { return pid_ > 0; }

 private:
  pid_t pid_;
};

// The state letter of /proc/PID/stat ('T' when stopped).
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

// The machines of TwentyRunning() as orvo shows them: memory in GiB rounded
// up, the datastore the pool of the disk.
std::vector<std::vector<std::string>> expectedTable(const LibvirtDaemonOptions& options) {
  std::vector<std::vector<std::string>> table = {{"Status", "Name", "vCPU", "Memory", "Datastore"}};
  for (const TestMachine& m : options.machines) {
    table.push_back({m.state == MachineState::Running ? "Running" : "Stopped", m.name, std::to_string(m.vcpus),
                     std::to_string((m.memoryMiB + 1023) / 1024), m.pool});
  }
  return table;  // the names sort as they are listed
}

std::string expectedLines(const LibvirtDaemonOptions& options) {
  std::string lines;
  for (const TestMachine& m : options.machines) {
    lines += "{\"vm_uuid\":\"" + m.uuid + "\",\"status\":" + (m.state == MachineState::Running ? "2" : "3") +
             ",\"name\":\"" + m.name + "\"," + (m.autostart ? "\"autostart\":true," : "") +
             "\"cpu\":" + std::to_string(m.vcpus) + ",\"datastore_name\":\"" + m.pool +
             "\",\"memory\":" + std::to_string((m.memoryMiB + 1023) / 1024) + "}\n";
  }
  return lines;
}

size_t runningCount(const LibvirtDaemonOptions& options) {
  size_t n = 0;
  for (const TestMachine& m : options.machines) n += m.state == MachineState::Running;
  return n;
}

TEST_F(BusyHost, AStoppedHypervisorProcessHoldsNothingUp) {
  const pid_t pid = daemon().MachinePid("busy-07");
  ASSERT_GT(pid, 0) << "no pid file for busy-07 under " << daemon().Directory();
  StoppedProcess stopped(pid);
  ASSERT_TRUE(stopped.Stopped());
  // The signal reaches every thread of the process a moment later.
  for (int i = 0; i < 3000 && ProcessState(pid) != 'T'; ++i) ::usleep(10000);
  ASSERT_EQ(ProcessState(pid), 'T');

  // An answer within orvo's deadline for the host, complete: a listing
  // that waited on the stopped process would meet the deadline instead.
  RunResult list = ListWith(daemon().Uri());
  EXPECT_FALSE(list.timedOut);
  EXPECT_EQ(list.out, PlainScreen(expectedTable(daemon().Options()), runningCount(daemon().Options())));
  EXPECT_EQ(list.err, "");
  EXPECT_EQ(list.status, 0);

  RunOptions helper;
  helper.program = HelperPath();
  helper.args = {daemon().Uri()};
  helper.timeoutSeconds = 120;
  RunResult lines = RunProcess(helper);
  EXPECT_FALSE(lines.timedOut);
  EXPECT_EQ(lines.out, expectedLines(daemon().Options()));
  EXPECT_EQ(lines.err, "");
  EXPECT_EQ(lines.status, 0);
  EXPECT_EQ(ProcessState(pid), 'T') << "resumed during the test: it proved nothing";
}

// The calls libvirt's client sent, by remote procedure number, from its
// debug log ("RPC_CLIENT_MSG_TX_QUEUE ... proc=N type=0": a call).
std::map<int, int> callsByProcedure(const std::string& log) {
  std::map<int, int> calls;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find("RPC_CLIENT_MSG_TX_QUEUE") == std::string::npos || line.find(" type=0 ") == std::string::npos) {
      continue;
    }
    const size_t at = line.find(" proc=");
    if (at != std::string::npos) ++calls[std::atoi(line.c_str() + at + 6)];
  }
  return calls;
}

TEST_F(BusyHost, RequestsAreFixedBesideOneDescriptionPerRunningMachine) {
  constexpr int kGetXMLDesc = 14;  // REMOTE_PROC_DOMAIN_GET_XML_DESC
  // libvirt's own at open (authentication list, open, two feature checks)
  // and close; the listing's own: the state of every domain, the figures of
  // the inactive ones, the autostarting ones and the pools, then one
  // description per pool.
  const int fixed = 4 + 1 + 4 + static_cast<int>(daemon().Options().pools.size());
  ScratchDir dir("orvo-busy");
  const std::string log = (dir.path / "client.log").string();
  RunOptions helper;
  helper.program = HelperPath();
  helper.args = {daemon().Uri()};
  helper.env = {{"LIBVIRT_LOG_FILTERS", "1:rpc.netclient"}, {"LIBVIRT_LOG_OUTPUTS", "1:file:" + log}};
  helper.timeoutSeconds = 120;
  RunResult r = RunProcess(helper);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expectedLines(daemon().Options()));

  std::map<int, int> calls = callsByProcedure(ReadFile(log));
  int total = 0;
  std::string seen;
  for (const auto& [proc, count] : calls) {
    total += count;
    // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) on "..." + to_string().
    seen += ' ';
    seen += std::to_string(proc);
    seen += 'x';
    seen += std::to_string(count);
  }
  ASSERT_GT(total, 0) << "no calls found in " << log;
  const int running = static_cast<int>(runningCount(daemon().Options()));
  EXPECT_LE(calls[kGetXMLDesc], running) << "calls by procedure:" << seen;
  EXPECT_LE(total - calls[kGetXMLDesc], fixed) << "calls by procedure:" << seen;
  std::printf("requests for %zu machines, %d running: %d (%s )\n", daemon().Options().machines.size(), running, total,
              seen.c_str());
}

}  // namespace
}  // namespace orvo::e2e::real
