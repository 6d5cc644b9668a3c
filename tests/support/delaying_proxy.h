#pragma once

// A Unix socket in front of another that passes bytes both ways, but only
// once `delay` has passed since each connection came in: a far host whose
// login is slow, with the real daemon behind it. Connections are served one
// after another on a thread of its own, which the destructor stops.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace orvo::e2e {

class DelayingProxy {
 public:
  DelayingProxy(std::string path, std::string target, std::chrono::milliseconds delay)
      : path_(std::move(path)), target_(std::move(target)), delay_(delay) {
    if (::pipe2(stop_, O_CLOEXEC) != 0) return;
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);  // orvo's children must not hold it
    const sockaddr_un address = addressOf(path_);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
      return;
    ready_ = true;
    thread_ = std::thread([this] { serve(); });
  }
  ~DelayingProxy() {
    if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (int fd : {listener_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
    ::unlink(path_.c_str());
  }
  DelayingProxy(const DelayingProxy&) = delete;
  DelayingProxy& operator=(const DelayingProxy&) = delete;

  bool Ready() const { return ready_; }

 private:
  static sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
  }

  // Waits for `fd` to be readable for up to `timeout` (-1: for ever); false
  // once the proxy is being stopped.
  bool waitFor(int fd, int timeout) {
    pollfd fds[2] = {{stop_[0], POLLIN, 0}, {fd, POLLIN, 0}};
    ::poll(fds, fd < 0 ? 1 : 2, timeout);
    return (fds[0].revents & POLLIN) == 0;
  }

  void serve() {
    while (waitFor(listener_, -1)) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // The stop pipe alone, so the wait ends early only when stopped.
      if (waitFor(-1, static_cast<int>(delay_.count()))) relay(client);
      ::close(client);
    }
  }

  void relay(int client) {
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(target_);
    if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      char buffer[65536];
      for (bool open = true; open;) {
        pollfd fds[3] = {{stop_[0], POLLIN, 0}, {client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0 || fds[0].revents != 0) break;
        for (int i : {1, 2}) {
          if (fds[i].revents == 0) continue;
          const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
          if (got <= 0 || ::send(fds[3 - i].fd, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) != got) open = false;
        }
      }
    }
    if (server >= 0) ::close(server);
  }

  std::string path_;
  std::string target_;
  std::chrono::milliseconds delay_;
  int stop_[2] = {-1, -1};
  int listener_ = -1;
  bool ready_ = false;
  std::thread thread_;
};

}  // namespace orvo::e2e
