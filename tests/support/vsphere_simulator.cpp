/*
 * Runs the simulator as a child process in a fresh temporary directory and learns its state from
 * files there. Start makes the directory, forks, and polls the url file until the address is
 * complete; Sessions, Requests and Log read their files anew on each call. Once the object exists,
 * a failing Start returns null and the destructor's Stop cleans up whatever had been set up by
 * then.
 */
#include "tests/support/vsphere_simulator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <gtest/gtest.h>

#include "tests/support/clock.h"
#include "tests/support/files.h"

namespace orvo::e2e {
namespace {

// The path is fixed at build time; an empty one means the build had no simulator, which
// VsphereSimulatorUnavailable turns into a reason to skip.
std::string binary() {
#ifdef ORVO_VSPHERE_SIMULATOR_BINARY
  return ORVO_VSPHERE_SIMULATOR_BINARY;
#else
  return "";
#endif
}

// Waits up to `seconds` for `pid` to end; true once it has been reaped.
bool reaped(pid_t pid, double seconds) {
  const double deadline = MonotonicSeconds() + seconds;
  while (true) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // ECHILD means that there is no such child left to wait for, so it counts as ended. Any other
    // error is tried again until the deadline.
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (MonotonicSeconds() >= deadline) return false;
    SleepSeconds(0.01);
  }
}

std::vector<std::string> arguments(const VsphereSimulatorOptions& o, const std::string& dir) {
  std::vector<std::string> args = {
      binary(),
      "--url-file",
      dir + "/url",
      "--sessions-file",
      dir + "/sessions",
      "--tmpdir",
      dir + "/tmp",
      "--model",
      o.model,
      "--machines",
      std::to_string(o.machines),
      "--hosts",
      std::to_string(o.hosts),
      "--cluster-hosts",
      std::to_string(o.clusterHosts),
      "--clusters",
      std::to_string(o.clusters),
      "--datastores",
      std::to_string(o.datastores),
      "--pools",
      std::to_string(o.pools),
      "--page-size",
      std::to_string(o.pageSize),
      "--fault-on-page",
      std::to_string(o.faultOnPage),
      "--delay-ms",
      std::to_string(o.delayMs),
      "--user",
      o.user,
      "--password",
      o.password,
  };
  if (!o.certFile.empty()) {
    args.insert(args.end(), {"--cert", o.certFile, "--key", o.keyFile});
  }
  // The same name under which Start writes the JSON before the fork.
  if (!o.setupJson.empty()) args.insert(args.end(), {"--setup", dir + "/setup.json"});
  // Without this flag no request log is asked for, and Requests finds nothing to list.
  if (o.logRequests) args.insert(args.end(), {"--request-log", dir + "/requests"});
  return args;
}

// "https://127.0.0.1:PORT/sdk" -> PORT; 0 when it is not of that form.
int portOf(const std::string& url) {
  const size_t colon = url.rfind(':');
  if (colon == std::string::npos) return 0;
  return std::atoi(url.c_str() + colon + 1);
}

}  // namespace

std::string VsphereSimulatorUnavailable() {
  const std::string path = binary();
  if (path.empty()) {
    return "the vSphere simulator is not built (Debian: golang-go golang-github-vmware-govmomi-dev)";
  }
  if (::access(path.c_str(), X_OK) != 0) return "the vSphere simulator is not built at " + path;
  return "";
}

std::unique_ptr<VsphereSimulator> VsphereSimulator::Start(const VsphereSimulatorOptions& options, std::string* error) {
  if (std::string why = VsphereSimulatorUnavailable(); !why.empty()) {
    *error = why;
    return nullptr;
  }
  std::string parent = options.parentDirectory.empty() ? ::testing::TempDir() : options.parentDirectory;
  if (!parent.empty() && parent.back() != '/') parent += '/';
  std::string pattern = parent + "orvo-vsim.XXXXXX";
  // mkdtemp replaces the X's in place, so from here on `pattern` is the real directory name.
  if (::mkdtemp(pattern.data()) == nullptr) {
    *error = "mkdtemp " + pattern + ": " + std::strerror(errno);
    return nullptr;
  }
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<VsphereSimulator> sim(new VsphereSimulator());
  sim->options_ = options;
  sim->directory_ = pattern;
  const std::string& dir = sim->directory_;
  // Before the simulator runs, so that it cannot outlive the test; it names
  // the directory in its command line.
  sim->reaper_ = std::make_unique<ProcessReaper>(dir, ::geteuid());
  if (::mkdir((dir + "/tmp").c_str(), 0700) != 0) {
    *error = "mkdir " + dir + "/tmp: " + std::strerror(errno);
    return nullptr;
  }
  if (!options.setupJson.empty()) WriteFile(dir + "/setup.json", options.setupJson);

  std::vector<std::string> args = arguments(options, dir);
  // These pointers lead into the strings of `args`, which must therefore stay unchanged until
  // execve. Both lists are made before the fork, so the child finds them ready.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir, "TMPDIR=" + dir + "/tmp"};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string log = dir + "/simulator.log";

  const pid_t pid = ::fork();
  if (pid < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    return nullptr;
  }
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(126);
    // The simulator must not inherit the test's open files and pipes, or it would hold them open
    // for as long as it runs.
    CloseDescriptorsFrom(3);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // Stored at once: from here on an early return makes the destructor end the child.
  sim->pid_ = pid;

  const double deadline = MonotonicSeconds() + options.startSeconds;
  while (true) {
    const std::string url = ReadFile(dir + "/url");
    // The line feed marks the address as complete; a file that is missing or half written is read
    // again on the next round.
    if (!url.empty() && url.back() == '\n') {
      sim->url_ = url.substr(0, url.size() - 1);
      sim->port_ = portOf(sim->url_);
      break;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      // The child has been reaped and its number may be given to another process, so Stop must not
      // signal it. The status reported is the raw one from waitpid: an exit with 127, when execve
      // failed, shows as 32512 (127 * 256).
      sim->pid_ = -1;
      *error = "the vSphere simulator ended (status " + std::to_string(status) + "):\n" + ReadFile(log);
      return nullptr;
    }
    // Checked after the file and the child, so that even a limit of 0 seconds allows one look at
    // each.
    if (MonotonicSeconds() >= deadline) {
      *error = "the vSphere simulator did not listen within " + std::to_string(options.startSeconds) + " s:\n" +
               ReadFile(log);
      return nullptr;
    }
    SleepSeconds(0.01);
  }
  if (sim->port_ <= 0) {
    *error = "the vSphere simulator wrote no port: " + sim->url_;
    return nullptr;
  }
  return sim;
}

VsphereSimulator::~VsphereSimulator() { Stop(); }

void VsphereSimulator::Stop() {
  // The guard matters beyond a second call: kill with -1 would signal every process this user may
  // signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    if (!reaped(pid_, 10)) {
      ::kill(pid_, SIGKILL);
      reaped(pid_, 10);
    }
    pid_ = -1;
  }
  // Released only after the child has been dealt with, so the reaper stands by for as long as the
  // simulator may run.
  if (reaper_) {
    reaper_->Stop();
    reaper_.reset();
  }
}

int VsphereSimulator::Sessions() const {
  const std::string text = ReadFile(directory_ + "/sessions");
  // A missing, empty or half-written file gives -1, which keeps it apart from a true count of 0.
  if (text.empty() || text.back() != '\n') return -1;
  return std::atoi(text.c_str());
}

std::vector<std::string> VsphereSimulator::Requests() const {
  std::vector<std::string> lines;
  const std::string text = ReadFile(directory_ + "/requests");
  size_t start = 0;
  // Only finished lines count: "Login\nLog" gives just "Login", as the rest may still be in the
  // writing.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string VsphereSimulator::Log() const { return ReadFile(directory_ + "/simulator.log"); }

}  // namespace orvo::e2e
