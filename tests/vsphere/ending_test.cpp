// A listing cut short, against a simulator whose every reply takes half a
// second: at orvo's deadline, when orvo is interrupted, and when the helper
// run by hand is sent SIGTERM or SIGINT, the helper logs out before it
// goes, and nothing is left running.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process_tree.h"
#include "tests/support/run_orvo.h"
#include "tests/support/vsphere_simulator.h"

namespace orvo::e2e {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Thirty result pages of one machine each, half a second a reply: the
// login is done after about a second and the listing would take more than
// fifteen, so a deadline of six seconds falls well inside it, with seconds
// to spare on either side for a loaded machine.
VsphereSimulatorOptions slowServer() {
  VsphereSimulatorOptions options;
  options.machines = 30;
  options.pageSize = 1;
  options.delayMs = 500;
  options.logRequests = true;
  return options;
}

struct Credentials {
  ScratchDir dir{"orvo-ending"};
  std::string netrc = (dir.path / "netrc").string();

  Credentials() {
    WriteFile(netrc, "machine 127.0.0.1 login user password pass\n");
    ::chmod(netrc.c_str(), 0600);
  }
};

std::string uriOf(const VsphereSimulator& sim) {
  return "vsphere://127.0.0.1:" + std::to_string(sim.Port()) + "?no_verify=1";
}

// The server's log only shows a request once its reply has waited out the
// delay, after the helper has gone: waits, generously, for the session to
// be logged out and that to be the last request.
void expectLoggedOut(const VsphereSimulator& sim) {
  const Clock::time_point start = Clock::now();
  auto done = [&] {
    const std::vector<std::string> requests = sim.Requests();
    return sim.Sessions() == 0 && !requests.empty() && requests.back() == "Logout";
  };
  while (!done() && secondsSince(start) < 20) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::vector<std::string> requests = sim.Requests();
  std::string log;
  for (const std::string& request : requests) log += request + " ";
  EXPECT_EQ(sim.Sessions(), 0) << log;
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back(), "Logout") << log;
  // Cut short mid-listing, not before the login nor after the whole.
  EXPECT_NE(std::find(requests.begin(), requests.end(), "RetrievePropertiesEx"), requests.end()) << log;
  EXPECT_EQ(std::find(requests.begin(), requests.end(), "DestroyView"), requests.end()) << log;
}

// No process with this server's URI (its port is this test's alone) is left.
void expectNothingRunningFor(const std::string& uri) {
  std::vector<std::string> left;
  for (const ProcessEntry& p : AllProcesses()) {
    const std::string cmdline = ReadFile("/proc/" + std::to_string(p.pid) + "/cmdline");
    if (cmdline.find(uri) != std::string::npos && p.state != 'Z') left.push_back(std::to_string(p.pid) + " " + p.name);
  }
  EXPECT_TRUE(left.empty()) << left.front();
}

TEST(VSphereEnding, AtTheDeadlineTheSessionIsLoggedOut) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  std::string error;
  auto sim = VsphereSimulator::Start(slowServer(), &error);
  ASSERT_NE(sim, nullptr) << error;
  const Credentials credentials;
  const std::string uri = uriOf(*sim);
  RunOptions run;
  run.args = {"list"};
  run.env = {{"ORVO_CONNECT", uri},
             {"NETRC", credentials.netrc},
             {"HOME", credentials.dir.path.string()},
             {"ORVO_TIMEOUT", "6"}};
  run.timeoutSeconds = 60;
  const RunResult r = RunProcess(run);
  EXPECT_EQ(r.err, "Error: " + uri + ": no answer within 6 s (ORVO_TIMEOUT)\n");
  EXPECT_EQ(r.status, 1);
  expectNothingRunningFor(uri);
  expectLoggedOut(*sim);
}

// A program started in the background, its output in files, sent a signal
// once the listing is under way.
struct Interrupted {
  int status = -1;
  std::string out;
  bool ended = false;
};

Interrupted interrupt(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const VsphereSimulator& sim, int signal, const ScratchDir& dir) {
  Interrupted result;
  const std::string out = (dir.path / "out").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open("/dev/null", O_WRONLY), 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  auto ended = [&] { return ::waitpid(pid, &result.status, WNOHANG) == pid; };
  // Once the first page has come, the helper is logged in and waits for
  // the next.
  const Clock::time_point start = Clock::now();
  auto listing = [&] {
    const std::vector<std::string> requests = sim.Requests();
    return std::find(requests.begin(), requests.end(), "RetrievePropertiesEx") != requests.end();
  };
  bool gone = false;
  while (!(gone = ended()) && !listing() && secondsSince(start) < 30)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!gone) {
    ::kill(pid, signal);
    const Clock::time_point sent = Clock::now();
    while (!(gone = ended()) && secondsSince(sent) < 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!gone) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &result.status, 0);
  }
  result.ended = gone;
  result.out = ReadFile(out);
  return result;
}

TEST(VSphereEnding, InterruptedMidListingTheSessionIsLoggedOut) {
  ORVO_SKIP_OR_FAIL_WITHOUT_SIMULATOR();
  struct Case {
    const char* what;
    bool byHand;  // the helper itself, else orvo
    int signal;
  };
  for (const Case& c : {Case{"orvo interrupted", false, SIGINT}, Case{"orvo ended", false, SIGTERM},
                        Case{"the helper ended", true, SIGTERM}, Case{"the helper interrupted", true, SIGINT}}) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto sim = VsphereSimulator::Start(slowServer(), &error);
    ASSERT_NE(sim, nullptr) << error;
    const Credentials credentials;
    const std::string uri = uriOf(*sim);
    const std::vector<std::string> argv = c.byHand ? std::vector<std::string>{ORVO_VSPHERE_BINARY, "--", uri}
                                                   : std::vector<std::string>{ORVO_BINARY, "list"};
    const Interrupted r = interrupt(argv,
                                    {"ORVO_CONNECT=" + uri, "NETRC=" + credentials.netrc,
                                     "HOME=" + credentials.dir.path.string(), "ORVO_TIMEOUT=60"},
                                    *sim, c.signal, credentials.dir);
    ASSERT_TRUE(r.ended) << "still running 10 s after the signal";
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status;
    EXPECT_EQ(WTERMSIG(r.status), c.signal);
    EXPECT_EQ(r.out, "");
    expectNothingRunningFor(uri);
    expectLoggedOut(*sim);
  }
}

}  // namespace
}  // namespace orvo::e2e
