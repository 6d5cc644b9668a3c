#include "internal/service/helper_answer.h"

#include <algorithm>
#include <cstring>

#include "internal/service/deadline.h"
#include "internal/service/helper_location.h"
#include "internal/text/escape_controls.h"
#include "internal/text/lines.h"
#include "internal/text/message_line.h"

namespace orvo::service {
namespace {

using text::ErrorLine;
using text::MessageURI;

std::string bytes(std::size_t count) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return count % kMiB == 0 ? std::to_string(count / kMiB) + " MiB" : std::to_string(count) + " bytes";
}

// The helper writes its lines escaped already; escaping them again changes
// nothing in such a line and defuses anything else. Only the helper's own
// "Error: " lines are reasons; every other line (libvirt's debug log, a
// library's warning, the loader's complaint) is a note led by the URI, so
// that a flood of them can never pass for failures.
void addLines(HostAnswer& answer, std::string_view lead, std::string_view err) {
  text::ForEachLine(err, [&](std::string_view line) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
    if (line.starts_with("Error: ")) {
      answer.errors.push_back(text::EscapeControls(line));
    } else {
      answer.notes.push_back(std::string(lead) + text::EscapeControls(line));
    }
  });
}

// Reads standard error as the runner kept it, and returns the bytes that are
// not shown. When the middle was dropped, the line that runs into the gap
// and the one that comes out of it are pieces, and are counted with the gap
// rather than shown as if they were whole (the tail's first line is taken
// for one even when the gap happened to end at a line feed: nothing says so).
std::size_t addHelperLines(HostAnswer& answer, std::string_view uri, const process::ChildResult& result) {
  const std::string lead = MessageURI(uri) + ": ";
  if (result.errDropped == 0) {
    if (result.errTail.empty()) {
      addLines(answer, lead, result.err);
    } else {
      addLines(answer, lead, result.err + result.errTail);
    }
    return 0;
  }
  std::string_view head = result.err;
  std::string_view tail = result.errTail;
  const std::size_t headEnd = head.rfind('\n');
  const std::size_t keptHead = headEnd == std::string_view::npos ? 0 : headEnd + 1;
  const std::size_t tailStart = std::min(tail.find('\n'), tail.size());
  const std::size_t keptTailFrom = std::min(tailStart + 1, tail.size());
  const std::size_t leftOut = result.errDropped + (head.size() - keptHead) + keptTailFrom;
  addLines(answer, lead, head.substr(0, keptHead));
  answer.notes.push_back(lead + std::to_string(leftOut) + " bytes of standard error left out here");
  addLines(answer, lead, tail.substr(keptTailFrom));
  return leftOut;
}

}  // namespace

HostAnswer ReadHelperAnswer(std::string_view uri, const process::ChildResult& result, std::string_view helper,
                            const process::ChildLimits& limits, std::size_t maxRecords) {
  HostAnswer answer;
  // A host's machines are shown whole or not at all: a helper ended before
  // its answer was complete (a signal, the deadline, too much output) gives
  // its error line and no records, so that a table never passes for all
  // of a host.
  const bool whole = process::EndedByItself(result.end);
  std::string_view out = whole ? std::string_view(result.out) : std::string_view();
  const std::size_t lines = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) + 1;
  answer.vms.reserve(std::min(lines, maxRecords));
  std::size_t lineNumber = 0;
  std::size_t badLines = 0;
  std::size_t firstBad = 0;
  bool tooMany = false;
  while (!out.empty()) {
    if (answer.vms.size() == maxRecords) {
      tooMany = true;
      break;
    }
    const std::size_t end = out.find('\n');
    const std::string_view line = out.substr(0, end);
    out.remove_prefix(end == std::string_view::npos ? out.size() : end + 1);
    ++lineNumber;
    if (std::optional<entity::VirtualMachineOutput> vm = entity::FromJSON(line)) {
      answer.vms.push_back(std::move(*vm));
    } else if (badLines++ == 0) {
      firstBad = lineNumber;
    }
  }

  const process::Exited* exited = std::get_if<process::Exited>(&result.end);
  const bool succeeded = exited != nullptr && exited->status == 0;
  const std::size_t leftOut = addHelperLines(answer, uri, result);
  const bool saidWhy = !answer.errors.empty();
  const std::string name(HelperNameFor(uri));
  if (exited != nullptr) {
    if (exited->status != 0 && !saidWhy)
      answer.errors.push_back(ErrorLine(uri, name + " failed with exit status " + std::to_string(exited->status) +
                                                 (leftOut == 0 ? " and gave no reason"
                                                               : " and no reason of its own is in what was kept "
                                                                 "of its standard error")));
  } else if (const auto* killed = std::get_if<process::KilledBySignal>(&result.end)) {
    const char* what = ::strsignal(killed->signal);
    answer.errors.push_back(ErrorLine(uri, name + " was ended by signal " + std::to_string(killed->signal) +
                                               (what != nullptr ? std::string(" (") + what + ")" : std::string())));
  } else if (std::holds_alternative<process::EndedAtDeadline>(result.end)) {
    answer.errors.push_back(
        ErrorLine(uri, "no answer within " + DeadlineText(limits.deadline) + " (" + kTimeoutVariable + ")"));
  } else if (std::holds_alternative<process::EndedForTooMuchOutput>(result.end)) {
    answer.errors.push_back(ErrorLine(uri, name + " wrote more than " + bytes(limits.maxOutput) + " and was stopped"));
  } else if (const auto* failed = std::get_if<process::WaitFailed>(&result.end)) {
    answer.errors.push_back(ErrorLine(uri, "cannot wait for " + name + ": " + std::strerror(failed->error)));
  } else if (const auto* notStarted = std::get_if<process::NotStarted>(&result.end)) {
    answer.errors.push_back(
        ErrorLine(uri, "cannot start " + text::EscapeControls(helper) + ": " + std::strerror(notStarted->error)));
  }
  if (tooMany)
    answer.errors.push_back(
        ErrorLine(uri, name + " listed more than " + std::to_string(maxRecords) + " machines; the rest are left out"));
  if (badLines > 0)
    answer.errors.push_back(
        ErrorLine(uri, name + " wrote " + std::to_string(badLines) +
                           (badLines == 1 ? " line that is not a machine record (line "
                                          : " lines that are not machine records (the first is line ") +
                           std::to_string(firstBad) + ")"));
  answer.answered = succeeded || !answer.vms.empty();
  return answer;
}

}  // namespace orvo::service
