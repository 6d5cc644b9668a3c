// orvo-vsphere: the machines of a vCenter or an ESXi host as JSON lines,
// read through the vSphere API in a fixed handful of requests. orvo runs one
// per vsphere:// URI.
#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "internal/helper/answer.h"
#include "internal/helper/invocation.h"
#include "internal/output/sink.h"
#include "internal/process/lifeline.h"
#include "internal/text/message_line.h"
#include "orvo-vsphere/ending.h"
#include "orvo-vsphere/listing.h"
#include "orvo-vsphere/netrc.h"
#include "orvo-vsphere/uri.h"
#include "orvo-vsphere/usage.h"

namespace {

// This program reports each failure itself, once, in its own form.
void ignoreXMLMessage(void*, const char*, ...) {}

int fail(const std::string& uri, const std::string& reason) {
  orvo::output::Write(orvo::output::Stderr(), orvo::text::SafeErrorLine(uri, reason));
  return 1;
}

// Why the CA file that the URI names cannot be read, or "": curl would
// report it only as a failure to verify the server.
std::string unreadableCACert(const std::string& path) {
  if (path.empty()) return "";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cacert=" + path + " cannot be read: " + std::strerror(errno);
  ::close(fd);
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else, so that a run of orvo ended however abruptly takes
  // this helper with it.
  orvo::process::WatchLifeline();
  using namespace orvo::vsphere;
  using orvo::helper::Invocation;
  const Invocation invocation = orvo::helper::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (invocation.action != Invocation::Action::List)
    return orvo::helper::WriteHelpOrUsage(invocation, kUsageLine, HelpText());

  // A reader that went away must end in an error line and status 1 rather
  // than a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  xmlSetGenericErrorFunc(nullptr, ignoreXMLMessage);
  xmlInitParser();

  const ParsedTarget parsed = ParseTarget(invocation.uri);
  if (!parsed.problem.empty()) return fail(invocation.uri, parsed.problem);
  if (const std::string problem = unreadableCACert(parsed.target.cacert); !problem.empty())
    return fail(invocation.uri, problem);
  // Credentials first: a listing that cannot log in sends nothing.
  const std::string netrcPath = NetrcPath();
  const CredentialsAnswer credentials = ReadCredentials(netrcPath, parsed.target.host, parsed.target.user);
  if (!credentials.problem.empty()) return fail(invocation.uri, credentials.problem);

  // From here a signal that asks this helper to end lets it log out first.
  CatchEndingSignals();
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return fail(invocation.uri, "curl could not be initialised");
  Listing listing = ListInventory(parsed.target, credentials.credentials, netrcPath);
  if (EndingSignal() != 0) {
    // Nothing more is written: whoever asked does not want the answer.
    curl_global_cleanup();
    EndAsAsked();
  }
  const int status = orvo::helper::WriteAnswer(invocation.uri, std::move(listing.machines), std::move(listing.errors));
  curl_global_cleanup();
  return status;
}
