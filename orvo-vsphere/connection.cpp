#include "orvo-vsphere/connection.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "internal/text/escape_controls.h"
#include "orvo-vsphere/ending.h"
#include "orvo-vsphere/resolve.h"

namespace orvo::vsphere {

struct Connection::Handle {
  CURL* curl = nullptr;
  // Each request goes through it, so that a wait for the server can also
  // wait for a signal; it keeps the connection open between requests.
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* resolved = nullptr;  // the host's addresses, once looked up here
  Target target;
  char errors[CURL_ERROR_SIZE] = {};
  ReplyReader* reader = nullptr;  // the reply being read
};

namespace {

// How long reaching the server (TCP and TLS) may take, and how long a reply
// may stall. orvo's own deadline is usually shorter; these keep a run by
// hand from hanging on a server that went silent.
constexpr long kConnectSeconds = 20;
constexpr long kStallSeconds = 60;

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* handle = static_cast<Connection::Handle*>(user);
  const size_t n = size * count;
  if (handle->reader != nullptr) handle->reader->Feed(std::string_view(data, n));
  return n;  // a broken reply is read to its end, so that the connection stays usable
}

// `raw` with its secrets replaced: the element that carries the password,
// and the session's key and cookie (as good as a password while the session
// lasts), also where a server names an object of the session by it
// ("session[KEY]view").
std::string redacted(std::string raw) {
  const std::pair<std::string_view, std::string_view> secrets[] = {
      {"<password>", "<"}, {"<key>", "<"}, {"vmware_soap_session=", ";\r\n "}, {"session[", "]"}};
  for (const auto& [open, ends] : secrets) {
    for (size_t at = raw.find(open); at != std::string::npos; at = raw.find(open, at + 1)) {
      const size_t start = at + open.size();
      size_t end = start < raw.size() && raw[start] == '"' ? raw.find('"', start + 1) : raw.find_first_of(ends, start);
      if (end != std::string::npos && raw[start] == '"') ++end;
      if (end == std::string::npos) end = raw.size();
      raw.replace(start, end - start, "(hidden)");
    }
  }
  return raw;
}

// Each line of what curl traces, redacted and made safe, to standard error.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void*) {
  std::string_view prefix;
  switch (type) {
    case CURLINFO_TEXT: prefix = "* "; break;
    case CURLINFO_HEADER_IN:
    case CURLINFO_DATA_IN: prefix = "< "; break;
    case CURLINFO_HEADER_OUT:
    case CURLINFO_DATA_OUT: prefix = "> "; break;
    default: return 0;  // TLS records
  }
  const std::string raw = redacted(std::string(data, size));
  std::string out;
  std::string_view rest = raw;
  while (!rest.empty()) {
    const size_t n = rest.find('\n');
    std::string_view line = rest.substr(0, n);
    rest = n == std::string_view::npos ? std::string_view() : rest.substr(n + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    out += prefix;
    out += text::EscapeControls(line);
    out += '\n';
  }
  std::string_view left = out;
  while (!left.empty()) {
    const ssize_t n = ::write(2, left.data(), left.size());
    if (n <= 0) break;
    left.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// One transfer of `curl` through `multi`, to its end. With `abandonable`,
// a signal asking this helper to end stops it at once, before anything is
// sent if it came before.
CURLcode perform(CURLM* multi, CURL* curl, bool abandonable) {
  if (abandonable && EndingSignal() != 0) return CURLE_ABORTED_BY_CALLBACK;
  if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_FAILED_INIT;  // should the transfer end without saying how
  for (bool done = false; !done;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
        result = message->data.result;
        done = true;
      }
    }
    if (done || running == 0) break;
    if (abandonable && EndingSignal() != 0) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // curl's own timers (the time limits set on `curl`) end the wait too.
    curl_waitfd ending{EndingDescriptor(), CURL_WAIT_POLLIN, 0};
    const bool watch = abandonable && ending.fd >= 0;
    if (curl_multi_poll(multi, watch ? &ending : nullptr, watch ? 1 : 0, 1000, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  // A transfer left unfinished closes its connection: the next request
  // opens a new one.
  curl_multi_remove_handle(multi, curl);
  return result;
}

std::string tlsAdvice(const Target& t) {
  if (!t.cacert.empty())
    return "; is " + text::EscapeControls(t.cacert) + " the CA that signed it? (no_verify=1 turns verification off)";
  return "; for a private CA give its certificate with cacert=PATH in the URI, or turn verification off with "
         "no_verify=1";
}

}  // namespace

Connection::Connection(const Target& target) : handle_(std::make_unique<Handle>()) {
  Handle& h = *handle_;
  h.target = target;
  h.curl = curl_easy_init();
  h.multi = curl_multi_init();
  if (h.curl == nullptr || h.multi == nullptr) return;
  CURL* c = h.curl;
  curl_easy_setopt(c, CURLOPT_URL, target.Endpoint().c_str());
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, h.errors);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &h);
  // The session lives in a cookie, kept in memory only.
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_USERAGENT, "orvo-vsphere");
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  if (!target.verify) {
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
  } else if (!target.cacert.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, target.cacert.c_str());
  }
  // "Expect: 100-continue" would cost a round trip before every large body.
  h.headers = curl_slist_append(h.headers, "Content-Type: text/xml; charset=utf-8");
  h.headers = curl_slist_append(h.headers, "SOAPAction: \"urn:vim25/6.0\"");
  h.headers = curl_slist_append(h.headers, "Expect:");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);
  if (const char* debug = std::getenv("ORVO_VSPHERE_DEBUG"); debug != nullptr && *debug != '\0') {
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  }
}

Connection::~Connection() {
  if (handle_->multi != nullptr) curl_multi_cleanup(handle_->multi);
  if (handle_->curl != nullptr) curl_easy_cleanup(handle_->curl);
  curl_slist_free_all(handle_->headers);
  curl_slist_free_all(handle_->resolved);
}

Exchange Connection::Call(const std::string& method, const std::string& body,
                          const std::function<void(ObjectContent&&)>& onObject) {
  return call(method, body, onObject, std::chrono::milliseconds(0));
}

Exchange Connection::CallWithin(const std::string& method, const std::string& body, std::chrono::milliseconds limit) {
  return call(method, body, {}, std::max(limit, std::chrono::milliseconds(1)));
}

Exchange Connection::call(const std::string& method, const std::string& body,
                          const std::function<void(ObjectContent&&)>& onObject, std::chrono::milliseconds limit) {
  Exchange exchange;
  Handle& h = *handle_;
  if (h.curl == nullptr || h.multi == nullptr) {
    exchange.failure = "curl could not be initialised";
    exchange.connectionLost = true;
    return exchange;
  }
  ++requests_;
  ReplyReader reader(onObject);
  h.reader = &reader;
  h.errors[0] = '\0';
  curl_easy_setopt(h.curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(h.curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  // 0: no limit of the request's own (the connection's still hold).
  curl_easy_setopt(h.curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  const bool abandonable = limit.count() == 0;
  CURLcode code = perform(h.multi, h.curl, abandonable);
  // curl looks names up on a thread of its own, and fails when it cannot
  // start one (a limit on processes counts threads): the name is then
  // looked up here, once, and the request sent again (none of it went out).
  if (code == CURLE_COULDNT_RESOLVE_HOST && h.resolved == nullptr) {
    if (const std::string entry = ResolvedHere(h.target.host, h.target.port); !entry.empty()) {
      h.resolved = curl_slist_append(nullptr, entry.c_str());
      curl_easy_setopt(h.curl, CURLOPT_RESOLVE, h.resolved);
      h.errors[0] = '\0';
      code = perform(h.multi, h.curl, abandonable);
    }
  }
  // The body may hold the password: curl keeps only the pointer.
  curl_easy_setopt(h.curl, CURLOPT_POSTFIELDS, "");
  curl_easy_setopt(h.curl, CURLOPT_POSTFIELDSIZE, 0L);
  h.reader = nullptr;
  exchange.reply = reader.Finish();

  const std::string where = text::EscapeControls(h.target.host) + ":" + std::to_string(h.target.port);
  if (code != CURLE_OK) {
    const std::string detail = h.errors[0] != '\0' ? h.errors : curl_easy_strerror(code);
    exchange.connectionLost = true;
    switch (code) {
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CACERT_BADFILE:
        exchange.failure =
            "the certificate of " + where + " could not be verified (" + detail + ")" + tlsAdvice(h.target);
        break;
      case CURLE_OPERATION_TIMEDOUT: exchange.failure = "no answer from " + where + " in time (" + detail + ")"; break;
      case CURLE_ABORTED_BY_CALLBACK: exchange.failure = method + " was abandoned: this helper was asked to end"; break;
      default: exchange.failure = "cannot reach " + where + ": " + detail;
    }
    return exchange;
  }
  long status = 0;
  curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &status);
  // A SOAP fault comes with status 500; any other status that is not 200
  // answers no SOAP request.
  if (status != 200 && !(status == 500 && exchange.reply.broken.empty())) {
    exchange.failure =
        method + " got HTTP status " + std::to_string(status) + " from " + where + " (is it a vSphere server's /sdk?)";
  } else if (!exchange.reply.broken.empty()) {
    exchange.failure = method + ": " + exchange.reply.broken;
  }
  return exchange;
}

}  // namespace orvo::vsphere
