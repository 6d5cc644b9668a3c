#include "orvo-libvirt/log_relay.h"

#include <libvirt/libvirt.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "orvo-libvirt/log_notes.h"

namespace orvo::libvirt {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

void writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

struct Relay {
  int log[2] = {-1, -1};  // libvirt writes to (its own opening of) [1]
  std::mutex lock;        // whoever holds it reads the pipe and shows
  NoteCollapser notes;
  bool finished = false;  // from then on what comes is read and dropped

  // What the pipe holds now, taken without waiting; the caller holds `lock`.
  std::string drain() {
    std::string shown;
    char buffer[16384];
    while (true) {
      const ssize_t n = ::read(log[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return shown;
      if (!finished) shown += notes.Take(std::string_view(buffer, static_cast<size_t>(n)));
    }
  }

  // For as long as the process runs: libvirt may still log after Finish
  // (closing the connection), and must never block on a full pipe.
  [[noreturn]] void read() {
    while (true) {
      pollfd fd = {log[0], POLLIN, 0};
      if (::poll(&fd, 1, -1) < 0 && errno != EINTR) {
        while (true) ::pause();  // the pipe is broken: nothing more to show
      }
      std::lock_guard<std::mutex> hold(lock);
      writeAll(STDERR_FILENO, drain());
    }
  }
};

// Never freed: its thread runs until the process ends.
Relay* relay = nullptr;

// False when no thread could be had (a limit on processes counts threads):
// then nothing would drain the pipe.
bool startRelay(const int log[2]) {
  relay = new Relay;
  relay->log[0] = log[0];
  relay->log[1] = log[1];
  try {
    std::thread([r = relay] { r->read(); }).detach();
    return true;
  } catch (const std::system_error&) {
    delete relay;
    relay = nullptr;
    return false;
  }
}

}  // namespace

bool InitializeWithLogRelay() {
  const char* given = std::getenv("LIBVIRT_LOG_OUTPUTS");
  const std::optional<std::string> before = given != nullptr ? std::optional<std::string>(given) : std::nullopt;
  const LogSettings settings{variable("LIBVIRT_DEBUG"), variable("LIBVIRT_LOG_FILTERS"),
                             variable("LIBVIRT_LOG_OUTPUTS")};
  int log[2] = {-1, -1};
  std::optional<LogRouting> routing;
  if (::pipe2(log, O_CLOEXEC) == 0 && ::fcntl(log[0], F_SETFL, O_NONBLOCK) == 0) {
    // libvirt opens the name as a file of its own: the same pipe.
    routing = RouteLibvirtLog(settings, "/dev/fd/" + std::to_string(log[1]));
  }
  // Without a pipe or a thread to read it, libvirt's log goes where the
  // settings say, unrelayed. The thread starts before libvirt opens the pipe.
  if (routing && routing->relayed && !startRelay(log)) routing.reset();
  if (routing) ::setenv("LIBVIRT_LOG_OUTPUTS", routing->outputs.c_str(), 1);
  const bool initialised = virInitialize() == 0;
  if (before) {
    ::setenv("LIBVIRT_LOG_OUTPUTS", before->c_str(), 1);
  } else {
    ::unsetenv("LIBVIRT_LOG_OUTPUTS");
  }
  if (relay == nullptr) {
    for (int fd : log) {
      if (fd >= 0) ::close(fd);
    }
  }
  return initialised;
}

void FinishLogRelay() {
  if (relay == nullptr) return;
  std::lock_guard<std::mutex> hold(relay->lock);
  if (relay->finished) return;
  // Everything libvirt logged so far is in the pipe: its writes are done by
  // the time its calls return.
  std::string shown = relay->drain();
  shown += relay->notes.Finish();
  relay->finished = true;
  writeAll(STDERR_FILENO, shown);
}

}  // namespace orvo::libvirt
