// orvo-libvirt: the machines of one libvirt connection as JSON lines. orvo
// runs one per URI, so that libvirt never loads into orvo itself.
#include <libvirt/libvirt.h>
#include <libvirt/virterror.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "internal/helper/answer.h"
#include "internal/helper/invocation.h"
#include "internal/output/sink.h"
#include "internal/process/lifeline.h"
#include "internal/text/message_line.h"
#include "orvo-libvirt/host.h"
#include "orvo-libvirt/log_relay.h"
#include "orvo-libvirt/session_uri.h"
#include "orvo-libvirt/ssh_uri.h"
#include "orvo-libvirt/usage.h"

namespace {

// Closing a remote connection costs a round trip to the far end that
// nothing waits for, so the helper ends without it. Builds with
// AddressSanitizer close it, so that their leak check at the end still sees
// a program that frees what it holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeaveConnectionToExit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeaveConnectionToExit = false;
#else
constexpr bool kLeaveConnectionToExit = true;
#endif
#else
constexpr bool kLeaveConnectionToExit = true;
#endif

// libvirt prints every error to standard error by default; this program
// reports each failure itself, once, in its own form.
void ignoreError(void*, virErrorPtr) {}

// libvirt parses node files and descriptions with libxml2, whose own
// warnings ("I/O warning : failed to load external entity") would otherwise
// reach standard error raw beside libvirt's error for the same failure.
void ignoreXMLMessage(void*, const char*, ...) {}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else, so that a run ended however abruptly takes this
  // helper and its ssh with it.
  orvo::process::WatchLifeline();
  using namespace orvo::libvirt;
  using orvo::helper::Invocation;
  const Invocation invocation = orvo::helper::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (invocation.action != Invocation::Action::List)
    return orvo::helper::WriteHelpOrUsage(invocation, kUsageLine, HelpText());

  // A reader that went away, or a tunnel that broke, must end in an error
  // line and status 1 rather than a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  virSetErrorFunc(nullptr, ignoreError);
  // Descriptions are parsed on the request threads: libxml2 sets itself up
  // once here, before any of them starts, and its error handler is per
  // thread, so the quiet one is set for this thread and as the default of
  // every thread started from now on.
  xmlInitParser();
  xmlThrDefSetGenericErrorFunc(nullptr, ignoreXMLMessage);
  xmlSetGenericErrorFunc(nullptr, ignoreXMLMessage);
  if (!InitializeWithLogRelay()) {
    orvo::output::Write(orvo::output::Stderr(),
                        orvo::text::SafeErrorLine(invocation.uri, "libvirt could not be initialised"));
    return 1;
  }

  // Nobody is there to answer a question, even where a terminal is: what
  // would ask must fail at once. Messages still name the URI as given.
  const bool leaveOpen = kLeaveConnectionToExit && !ClosingEndsASession(invocation.uri);
  Listing listing;
  try {
    listing = ListHost(WithoutPrompts(invocation.uri), leaveOpen);
  } catch (const std::exception& failure) {
    // Out of memory or threads on a request thread: a failure of this host
    // like any other, in its own line.
    listing = Listing{};
    listing.errors.push_back(std::string("cannot list the machines: ") + failure.what());
  }
  // libvirt's repeated log lines, with their counts, come before the error
  // lines.
  FinishLogRelay();
  const int status = orvo::helper::WriteAnswer(invocation.uri, std::move(listing.machines), std::move(listing.errors));
  // Everything is written (straight to the descriptors, nothing buffered);
  // the connection left open ends with the process, and whatever the
  // transport started (ssh) sees its end at once.
  if (kLeaveConnectionToExit) std::_Exit(status);
  return status;
}
