#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "orvo-vsphere/reply.h"
#include "orvo-vsphere/uri.h"

namespace orvo::vsphere {

// What one request came to: the reply read, or why there was none.
struct Exchange {
  Reply reply;
  // Why the request got no reply that can be read (the network, TLS, an
  // HTTP status that is no SOAP answer); "" when it got one. Safe to show.
  std::string failure;
  // The connection itself failed (unreachable, timed out, TLS): nothing
  // more is worth sending on it.
  bool connectionLost = false;
};

// One HTTPS connection to a server's /sdk, kept open from request to
// request, with the session's cookie. Proxies are taken from the
// environment as curl takes them (https_proxy, no_proxy). With
// ORVO_VSPHERE_DEBUG set, the exchange is traced to standard error, the
// password and the session's cookie left out.
class Connection {
 public:
  explicit Connection(const Target& target);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Posts one SOAP request and reads its reply as it arrives; each object
  // of a property collector's answer goes to `onObject`. `method` names the
  // request in messages. Once a signal has asked this helper to end
  // (ending.h), the request is abandoned, or not sent at all: it fails, and
  // the connection counts as lost.
  Exchange Call(const std::string& method, const std::string& body,
                const std::function<void(ObjectContent&&)>& onObject = {});

  // As Call, for the last request of a helper asked to end: the signal
  // does not abandon it, but it is given up once `limit` has passed. On the
  // same connection if that is still usable, else on a new one.
  Exchange CallWithin(const std::string& method, const std::string& body, std::chrono::milliseconds limit);

  int requests() const { return requests_; }

  struct Handle;

 private:
  Exchange call(const std::string& method, const std::string& body,
                const std::function<void(ObjectContent&&)>& onObject, std::chrono::milliseconds limit);

  std::unique_ptr<Handle> handle_;
  int requests_ = 0;
};

}  // namespace orvo::vsphere
