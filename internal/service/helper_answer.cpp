#include "internal/service/helper_answer.h"

#include <algorithm>

#include "internal/text/escape_controls.h"
#include "internal/text/lines.h"
#include "internal/text/message_line.h"

namespace orvo::service {
namespace {

// The helper writes its lines escaped already; escaping them again changes
// nothing in such a line and defuses anything else. Only the helper's own
// "Error: " lines are reasons; every other line (libvirt's debug log, a
// library's warning, the loader's complaint) is a note, so that a flood of
// them can never pass for failures. Each kind is built in place: g++ 12
// takes a variant moved out of a temporary for one maybe used uninitialised.
void addLines(HostAnswer& answer, std::string_view lead, std::string_view err) {
  constexpr std::string_view kError = "Error: ";
  text::ForEachLine(err, [&](std::string_view line) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
    std::string shown = text::EscapeControls(line);
    if (!line.starts_with(kError)) {
      answer.notes.emplace_back(std::in_place_type<entity::HelperLine>, entity::HelperLine{std::move(shown)});
    } else if (std::string_view(shown).substr(kError.size()).starts_with(lead)) {
      answer.failures.emplace_back(std::in_place_type<entity::HelperReason>,
                                   entity::HelperReason{shown.substr(kError.size() + lead.size()), true});
    } else {
      answer.failures.emplace_back(std::in_place_type<entity::HelperReason>,
                                   entity::HelperReason{shown.substr(kError.size()), false});
    }
  });
}

// Reads standard error as the runner kept it, and returns the bytes that are
// not shown. When the middle was dropped, the line that runs into the gap
// and the one that comes out of it are pieces, and are counted with the gap
// rather than shown as if they were whole (the tail's first line is taken
// for one even when the gap happened to end at a line feed: nothing says so).
std::size_t addHelperLines(HostAnswer& answer, std::string_view uri, const process::ChildResult& result) {
  // How the helper leads a line about its URI.
  const std::string lead = text::MessageURI(uri) + ": ";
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
  answer.notes.emplace_back(std::in_place_type<entity::LeftOutOfStandardError>,
                            entity::LeftOutOfStandardError{leftOut});
  addLines(answer, lead, tail.substr(keptTailFrom));
  return leftOut;
}

}  // namespace

HostAnswer ReadHelperAnswer(std::string_view uri, const process::ChildResult& result, std::string_view helper,
                            const process::ChildLimits& limits, std::size_t maxRecords) {
  HostAnswer answer;
  // A host's machines are shown whole or not at all: a helper ended before
  // its answer was complete (a signal, the deadline, too much output) gives
  // its failure and no records, so that a table never passes for all of a
  // host.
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
  const bool saidWhy = !answer.failures.empty();
  std::vector<entity::FailureKind>& failures = answer.failures;
  if (exited != nullptr) {
    if (exited->status != 0 && !saidWhy) failures.push_back(entity::FailedWithoutReason{exited->status, leftOut != 0});
  } else if (const auto* killed = std::get_if<process::KilledBySignal>(&result.end)) {
    failures.push_back(entity::EndedBySignal{killed->signal});
  } else if (std::holds_alternative<process::EndedAtDeadline>(result.end)) {
    failures.push_back(entity::NoAnswerInTime{limits.deadline});
  } else if (std::holds_alternative<process::EndedForTooMuchOutput>(result.end)) {
    failures.push_back(entity::TooMuchOutput{limits.maxOutput});
  } else if (const auto* failed = std::get_if<process::WaitFailed>(&result.end)) {
    failures.push_back(entity::CannotWait{failed->error});
  } else if (const auto* notStarted = std::get_if<process::NotStarted>(&result.end)) {
    failures.push_back(entity::CannotStart{std::string(helper), notStarted->error});
  }
  if (tooMany) failures.push_back(entity::TooManyRecords{maxRecords});
  if (badLines > 0) failures.push_back(entity::NotRecords{badLines, firstBad});
  answer.answered = succeeded || !answer.vms.empty();
  return answer;
}

}  // namespace orvo::service
