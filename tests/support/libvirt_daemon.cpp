/*
 * Runs a throwaway libvirt session daemon and fills it with pools, disks and machines. Start
 * checks what the host offers, makes a directory, sets a reaper on it, and only then launches the
 * daemon as an unprivileged user and populates it over its socket. Pools have to run before
 * volumes are created in them, and volumes exist before the machines that name them. A failure in
 * any of those later steps returns null, and dropping the half-built object has the reaper stop
 * the processes and remove the directory.
 */
#include "tests/support/libvirt_daemon.h"

#include <libvirt/libvirt.h>
#include <libvirt/virterror.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "tests/support/libvirt_node.h"
#include "tests/support/tools.h"

namespace orvo::e2e {
namespace {

// The daemon's user: a system account of the project's own when
// tools/install-deps.sh has made one, else the one every system has.
constexpr const char* kUsers[] = {"orvo-test", "nobody"};

// Replaces libvirt's default handler, which prints every error to stderr; failures are reported
// through `*error` instead.
void ignoreLibvirtError(void*, virErrorPtr) {}

// libvirt keeps the last error per thread, so this has to run on the thread whose call failed.
std::string lastLibvirtError() {
  const char* message = virGetLastErrorMessage();
  return message != nullptr ? message : "unknown libvirt error";
}

// An existing directory is accepted because the first one passed in comes from mkdtemp. The chown
// is needed because root creates them all and mode 0700 would shut the daemon's user out.
bool makeOwnedDirectory(const std::string& path, uid_t uid, gid_t gid, std::string* error) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "mkdir " + path + ": " + std::strerror(errno);
    return false;
  }
  if (::chown(path.c_str(), uid, gid) != 0) {
    *error = "chown " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Starts `libvirtd -d` as the user and waits for the daemonising parent,
// which exits once the daemon is listening (or has failed to start).
bool startDaemon(const std::string& dir, const struct passwd& user, std::string* error) {
  const std::string libvirtd = FindProgram("libvirtd");
  std::vector<std::string> args = {libvirtd, "-d", "-p", dir + "/libvirtd.pid"};
  // This is the daemon's entire environment; nothing of the test's is inherited. The XDG variables
  // keep its files under `dir`, and they also put the directory's name into the environment, which
  // is one of the two places ProcessesUsing looks for it.
  std::vector<std::string> env = {
      "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
      "HOME=" + dir + "/home",
      "USER=" + std::string(user.pw_name),
      "LOGNAME=" + std::string(user.pw_name),
      "LC_ALL=C",
      "XDG_RUNTIME_DIR=" + dir + "/run",
      "XDG_CONFIG_HOME=" + dir + "/config",
      "XDG_CACHE_HOME=" + dir + "/cache",
      "XDG_DATA_HOME=" + dir + "/data",
      "XDG_STATE_HOME=" + dir + "/state",
  };
  // The pointers lead into the strings of `args` and `env`, so neither vector may change from here
  // on. Both arrays are built before the fork, which leaves the child nothing to allocate.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string output = dir + "/libvirtd.out";
  const uid_t uid = user.pw_uid;
  const gid_t gid = user.pw_gid;

  pid_t pid = ::fork();
  if (pid < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) {
      ::_exit(126);
    }
    // Closes the originals of `in` and `out` along with whatever else the test had open.
    CloseDescriptorsFrom(3);
    // The order matters: once setuid has given up root, the groups and the group id can no longer
    // be changed.
    if (::chdir(dir.c_str()) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
      ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // `status` is the raw wait status: a failed exec, exit code 127, shows up in the message as
  // 32512 (127 * 256).
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = "libvirtd did not start (status " + std::to_string(status) + "); see " + output + " and " + dir +
             "/cache/libvirt/libvirtd.log";
    return false;
  }
  return true;
}

// The target directory must exist already: the pool is defined and started, never built.
std::string poolXml(const std::string& name, const std::string& path) {
  return "<pool type='dir'><name>" + libvirt::XmlEscape(name) + "</name><target><path>" + libvirt::XmlEscape(path) +
         "</path></target></pool>";
}

// `format` goes in unescaped, so it must be a plain word such as "qcow2" or "raw".
std::string volumeXml(const std::string& name, const std::string& format) {
  // 16 MiB, nothing allocated: the machines never write to their disks.
  std::string xml = "<volume><name>" + libvirt::XmlEscape(name) + "</name>";
  xml += "<capacity unit='MiB'>16</capacity><allocation unit='MiB'>0</allocation>";
  xml += "<target><format type='" + format + "'/></target></volume>";
  return xml;
}

// Only the name and the disk path are escaped; `uuid` and `format` must be free of markup
// characters.
std::string domainXml(const TestMachine& machine, const std::string& disk, const std::string& format) {
  // TCG ("qemu"), so that no access to /dev/kvm is needed; no USB controller
  // and no network, which the machines do not use and which cost start time.
  std::string xml = "<domain type='qemu'>";
  xml += "<name>" + libvirt::XmlEscape(machine.name) + "</name>";
  xml += "<uuid>" + machine.uuid + "</uuid>";
  // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) on "..." + to_string().
  xml += "<memory unit='MiB'>";
  xml += std::to_string(machine.memoryMiB);
  xml += "</memory><vcpu>";
  xml += std::to_string(machine.vcpus);
  xml += "</vcpu>";
  xml += "<os><type arch='x86_64' machine='pc'>hvm</type></os>";
  xml += "<devices>";
  xml += "<disk type='file' device='disk'><driver name='qemu' type='" + format + "'/>";
  xml += "<source file='" + libvirt::XmlEscape(disk) + "'/><target dev='vda' bus='virtio'/></disk>";
  xml += "<controller type='usb' model='none'/>";
  xml += "<memballoon model='virtio'/>";
  xml += "</devices></domain>";
  return xml;
}

// Pools, volumes and machines, through one connection. The machines are
// defined one after another and started a few at a time: a start takes about
// a second, and the daemon starts several at once.
bool populate(const std::string& uri, const std::string& dir, const LibvirtDaemonOptions& options, std::string* error) {
  virConnectPtr conn = virConnectOpen(uri.c_str());
  if (conn == nullptr) {
    *error = "connect to " + uri + ": " + lastLibvirtError();
    return false;
  }
  // Filled in the order of options.machines, so domains[i] is the machine options.machines[i]; the
  // starters below rely on that.
  std::vector<virDomainPtr> domains;
  auto fail = [&](const std::string& what) {
    *error = what + ": " + lastLibvirtError();
    for (virDomainPtr domain : domains) virDomainFree(domain);
    virConnectClose(conn);
    return false;
  };
  for (const std::string& name : options.pools) {
    std::string xml = poolXml(name, dir + "/pools/" + name);
    virStoragePoolPtr pool = virStoragePoolDefineXML(conn, xml.c_str(), 0);
    if (pool == nullptr) return fail("define pool " + name);
    int started = virStoragePoolCreate(pool, 0);
    virStoragePoolFree(pool);
    if (started != 0) return fail("start pool " + name);
  }
  for (const TestMachine& machine : options.machines) {
    const std::string volume = machine.name + "." + options.diskFormat;
    virStoragePoolPtr pool = virStoragePoolLookupByName(conn, machine.pool.c_str());
    if (pool == nullptr) return fail("pool " + machine.pool);
    std::string xml = volumeXml(volume, options.diskFormat);
    virStorageVolPtr vol = virStorageVolCreateXML(pool, xml.c_str(), 0);
    virStoragePoolFree(pool);
    if (vol == nullptr) return fail("create volume " + volume);
    virStorageVolFree(vol);

    // The path the directory pool gives the new volume: "db" in the pool "fast" with qcow2 becomes
    // <dir>/pools/fast/db.qcow2.
    const std::string disk = dir + "/pools/" + machine.pool + "/" + volume;
    xml = domainXml(machine, disk, options.diskFormat);
    virDomainPtr domain = virDomainDefineXML(conn, xml.c_str());
    if (domain == nullptr) return fail("define " + machine.name);
    domains.push_back(domain);
    // Only sets the mark: libvirt acts on it when a daemon starts, and this one is already
    // running.
    if (machine.autostart && virDomainSetAutostart(domain, 1) != 0) return fail("autostart " + machine.name);
  }

  constexpr size_t kStarters = 8;
  std::atomic<size_t> next{0};
  std::mutex failureLock;
  std::string failure;
  auto starter = [&] {
    // fetch_add hands each index to exactly one thread. Every thread stops at its first index past
    // the end, so 24 machines and 8 threads leave `next` at 32.
    for (size_t i; (i = next.fetch_add(1)) < domains.size();) {
      const TestMachine& machine = options.machines[i];
      // Stays 0 for a machine that is to remain shut off, which counts as success.
      int result = 0;
      if (machine.state == MachineState::Running) result = virDomainCreate(domains[i]);
      if (machine.state == MachineState::Paused) {
        result = virDomainCreateWithFlags(domains[i], VIR_DOMAIN_START_PAUSED);
      }
      if (result != 0) {
        std::lock_guard<std::mutex> hold(failureLock);
        // The first failure is kept and the remaining machines are still started.
        if (failure.empty()) failure = "start " + machine.name + ": " + lastLibvirtError();
      }
    }
  };
  std::vector<std::thread> starters;
  for (size_t t = 0; t < kStarters; ++t) starters.emplace_back(starter);
  // The threads use the domain handles and the connection, so they must end before those are
  // released; afterwards `failure` can be read without the lock.
  for (std::thread& t : starters) t.join();
  for (virDomainPtr domain : domains) virDomainFree(domain);
  virConnectClose(conn);
  if (!failure.empty()) {
    *error = failure;
    return false;
  }
  return true;
}

}  // namespace

LibvirtDaemonOptions ThreeMachines() {
  LibvirtDaemonOptions options;
  options.pools = {"bulk", "fast"};
  // The values follow TestMachine's field order: name, UUID, vCPUs, MiB, pool, state, autostart.
  options.machines = {
      {"web-1", "6f1d2a3e-0c4b-4e5f-9a6b-7c8d9e0f1a21", 1, 64, "fast", MachineState::Running, false},
      {"db", "2b7e4c1a-9d3f-4a8e-b5c6-d7e8f9a0b1c2", 2, 128, "fast", MachineState::Paused, false},
      {"build", "c3d4e5f6-a7b8-4c9d-8e0f-1a2b3c4d5e6f", 4, 2049, "bulk", MachineState::ShutOff, true},
  };
  return options;
}

LibvirtDaemonOptions TwentyRunning() {
  LibvirtDaemonOptions options;
  options.pools = {"bulk", "fast"};
  options.diskFormat = "raw";
  for (int i = 1; i <= 20; ++i) {
    TestMachine machine;
    // The padding keeps names and UUIDs at a fixed width. For i = 7: "busy-07", a UUID ending in
    // 000000000007, 1 + 7 % 4 = 4 vCPUs, and the pool "bulk" because 7 is odd.
    machine.name = std::string(i < 10 ? "busy-0" : "busy-") + std::to_string(i);
    machine.uuid = "00000000-0000-4000-8000-0000000000" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    machine.vcpus = 1 + i % 4;
    machine.pool = i % 2 == 0 ? "fast" : "bulk";
    machine.state = MachineState::Running;
    options.machines.push_back(machine);
  }
  for (int i = 1; i <= 4; ++i) {
    TestMachine machine;
    machine.name = "idle-" + std::to_string(i);
    // The 1 ahead of the last two digits keeps these apart from the busy ones: "idle-3" ends in
    // 000000000103, "busy-03" in 000000000003. The state is left at its default, shut off.
    machine.uuid = "00000000-0000-4000-8000-0000000001" + std::string("0") + std::to_string(i);
    machine.vcpus = i;
    machine.memoryMiB = 3000;
    machine.pool = "bulk";
    machine.autostart = i == 1;
    options.machines.push_back(machine);
  }
  return options;
}

std::string LibvirtDaemonUnavailable() {
  // Root is needed to give the directories away and to switch to the daemon's user.
  if (::geteuid() != 0) return "not root: a private daemon is started as another user";
  for (const char* program : {"libvirtd", "virtlogd", "qemu-system-x86_64", "qemu-img"}) {
    if (FindProgram(program).empty()) {
      return std::string(program) +
             " is not installed (Debian: libvirt-daemon libvirt-daemon-system "
             "libvirt-daemon-system-sysv qemu-system-x86 qemu-utils)";
    }
  }
  return "";
}

std::unique_ptr<LibvirtDaemon> LibvirtDaemon::Start(const LibvirtDaemonOptions& options, std::string* error) {
  if (std::string why = LibvirtDaemonUnavailable(); !why.empty()) {
    *error = why;
    return nullptr;
  }
  // getpwnam returns static storage that a later lookup may overwrite, and `user` is used until
  // the daemon has been started.
  struct passwd* user = nullptr;
  for (const char* name : kUsers) {
    if ((user = ::getpwnam(name)) != nullptr) break;
  }
  if (user == nullptr) {
    *error = "no user to run the daemon as (tools/install-deps.sh makes orvo-test)";
    return nullptr;
  }
  // A short path: the daemon's socket must fit a socket address (108 bytes).
  char templ[] = "/tmp/orvo-lv.XXXXXX";
  if (::mkdtemp(templ) == nullptr) {
    *error = std::string("mkdtemp: ") + std::strerror(errno);
    return nullptr;
  }
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<LibvirtDaemon> daemon(new LibvirtDaemon());
  daemon->directory_ = templ;
  // Where a session daemon puts its socket under XDG_RUNTIME_DIR, which startDaemon sets to
  // <dir>/run. The whole path comes to 44 bytes.
  daemon->socket_ = daemon->directory_ + "/run/libvirt/libvirt-sock";
  daemon->options_ = options;
  daemon->user_ = user->pw_uid;
  // Before anything runs in it, so that nothing outlives the test.
  daemon->reaper_ = std::make_unique<ProcessReaper>(daemon->directory_, user->pw_uid);

  const std::string& dir = daemon->directory_;
  // Parents come before children, as mkdir makes one level at a time.
  std::vector<std::string> dirs = {dir,           dir + "/run",   dir + "/home", dir + "/config", dir + "/cache",
                                   dir + "/data", dir + "/state", dir + "/pools"};
  for (const std::string& pool : options.pools) dirs.push_back(dir + "/pools/" + pool);
  for (const std::string& d : dirs) {
    if (!makeOwnedDirectory(d, user->pw_uid, user->pw_gid, error)) return nullptr;
  }
  // This handler applies to the whole process, not just to this daemon's connection.
  virSetErrorFunc(nullptr, ignoreLibvirtError);
  if (!startDaemon(dir, *user, error)) return nullptr;
  if (!populate(daemon->Uri(), dir, options, error)) return nullptr;
  return daemon;
}

LibvirtDaemon::~LibvirtDaemon() {
  // Blocks until the guardian has finished. The reaper's own destructor calls Stop again, which
  // then does nothing.
  if (reaper_) reaper_->Stop();
}

pid_t LibvirtDaemon::MachinePid(const std::string& name) const {
  const std::string path = directory_ + "/run/libvirt/qemu/run/" + name + ".pid";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32] = {};
  // One byte is held back so that the text stays zero-terminated for strtol.
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0;
  // Parsing ends at the first non-digit, so "4242\n" gives 4242; text without a number gives 0,
  // the same answer as a missing file.
  const long pid = std::strtol(text, nullptr, 10);
  return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// The socket is named explicitly because a plain session URI would lead to the caller's own
// session daemon.
std::string LibvirtDaemon::Uri() const { return "qemu+unix:///session?socket=" + socket_; }

}  // namespace orvo::e2e
