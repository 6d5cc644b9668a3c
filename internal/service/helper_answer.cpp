#include "internal/service/helper_answer.h"

#include <algorithm>
#include <cstring>

#include "internal/service/helper_location.h"
#include "internal/text/escape_controls.h"

namespace orvo::service {
namespace {

std::string duration(std::chrono::milliseconds wait) {
  const long long ms = wait.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string bytes(std::size_t count) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return count % kMiB == 0 ? std::to_string(count / kMiB) + " MiB" : std::to_string(count) + " bytes";
}

bool hasOwnErrorLine(std::string_view err) {
  return err.starts_with("Error: ") || err.find("\nError: ") != std::string_view::npos;
}

// The helper writes its lines escaped already; escaping them again changes
// nothing in such a line and defuses anything else. A line of someone else's
// (libvirt's own logging, a library's warning) still says which URI it came
// with; it is the reason only when the helper failed without giving one.
void addHelperLines(HostAnswer& answer, std::string_view uri, std::string_view err, bool reportedItself) {
  while (!err.empty()) {
    const std::size_t end = std::min(err.find('\n'), err.size());
    const std::string_view line = err.substr(0, end);
    err.remove_prefix(std::min(end + 1, err.size()));
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (line.starts_with("Error: ")) {
      answer.errors.push_back(text::EscapeControls(line));
    } else if (reportedItself) {
      answer.notes.push_back(text::EscapeControls(uri) + ": " + text::EscapeControls(line));
    } else {
      answer.errors.push_back(ErrorLine(uri, text::EscapeControls(line)));
    }
  }
}

}  // namespace

std::string ErrorLine(std::string_view uri, std::string_view reason) {
  std::string line = "Error: ";
  line += text::EscapeControls(uri);
  line += ": ";
  line += reason;
  return line;
}

HostAnswer ReadHelperAnswer(std::string_view uri, const process::ChildResult& result, std::string_view helper,
                            const process::ChildLimits& limits, std::size_t maxRecords) {
  using process::ChildEnd;
  HostAnswer answer;
  std::string_view out = result.out;
  // A killed helper may have been cut off in the middle of a line.
  const bool whole = result.end == ChildEnd::Exited;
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
    if (end == std::string_view::npos && !whole) break;
    const std::string_view line = out.substr(0, end);
    out.remove_prefix(end == std::string_view::npos ? out.size() : end + 1);
    ++lineNumber;
    if (std::optional<entity::VirtualMachineOutput> vm = entity::FromJSON(line)) {
      answer.vms.push_back(std::move(*vm));
    } else if (badLines++ == 0) {
      firstBad = lineNumber;
    }
  }

  const bool succeeded = result.end == ChildEnd::Exited && result.code == 0;
  addHelperLines(answer, uri, result.err, succeeded || hasOwnErrorLine(result.err));
  const bool saidWhy = !answer.errors.empty();
  const std::string name(kHelperName);
  switch (result.end) {
    case ChildEnd::Exited:
      if (result.code != 0 && !saidWhy)
        answer.errors.push_back(
            ErrorLine(uri, name + " failed with exit status " + std::to_string(result.code) + " and gave no reason"));
      break;
    case ChildEnd::Signalled: {
      const char* what = ::strsignal(result.code);
      answer.errors.push_back(ErrorLine(uri, name + " was ended by signal " + std::to_string(result.code) +
                                                 (what != nullptr ? std::string(" (") + what + ")" : std::string())));
      break;
    }
    case ChildEnd::TimedOut:
      answer.errors.push_back(ErrorLine(uri, "no answer within " + duration(limits.deadline)));
      break;
    case ChildEnd::TooMuchOutput:
      answer.errors.push_back(
          ErrorLine(uri, name + " wrote more than " + bytes(limits.maxOutput) + " and was stopped"));
      break;
    case ChildEnd::WaitFailed:
      answer.errors.push_back(ErrorLine(uri, "cannot wait for " + name + ": " + std::strerror(result.code)));
      break;
    case ChildEnd::NotStarted:
      answer.errors.push_back(
          ErrorLine(uri, "cannot start " + text::EscapeControls(helper) + ": " + std::strerror(result.code)));
      break;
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
