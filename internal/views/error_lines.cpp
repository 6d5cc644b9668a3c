#include "internal/views/error_lines.h"

#include <cstring>
#include <variant>

#include "internal/text/escape_controls.h"
#include "internal/text/message_line.h"
#include "internal/views/deadline_words.h"

namespace orvo::views {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

std::string bytes(std::size_t count) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return count % kMiB == 0 ? std::to_string(count / kMiB) + " MiB" : std::to_string(count) + " bytes";
}

// What the packages that build a helper need, beside a configured build:
// the development packages alone bring neither each other nor, without
// their recommends, pkg-config, and a helper is built only when CMake finds
// all of them at configure time, so that a build alone would not notice.
std::string buildHint(std::string_view helper) {
  if (helper == entity::kVSphereHelper)
    return "libcurl's and libxml2's development files are (Debian: libcurl4-openssl-dev libxml2-dev pkg-config; "
           "Homebrew: curl libxml2 pkg-config)";
  return "libvirt's development files are (Debian: libvirt-dev libxml2-dev pkg-config; Homebrew: libvirt "
         "pkg-config)";
}

}  // namespace

std::string FailureLine(const entity::SourceFailure& failure) {
  const std::string& name = failure.helper;
  const std::string reason = std::visit(
      Overloaded{
          [&](const entity::HelperReason& r) { return r.reason; },
          [&](const entity::FailedWithoutReason& f) {
            return name + " failed with exit status " + std::to_string(f.status) +
                   (f.reasonMayBeLost ? " and no reason of its own is in what was kept of its standard error"
                                      : " and gave no reason");
          },
          [&](const entity::EndedBySignal& s) {
            const char* what = ::strsignal(s.signal);
            return name + " was ended by signal " + std::to_string(s.signal) +
                   (what != nullptr ? std::string(" (") + what + ")" : std::string());
          },
          [&](const entity::NoAnswerInTime& d) {
            return "no answer within " + DeadlineText(d.deadline) + " (" + entity::kTimeoutVariable + ")";
          },
          [&](const entity::TooMuchOutput& t) {
            return name + " wrote more than " + bytes(t.limit) + " and was stopped";
          },
          [&](const entity::CannotStart& c) {
            return "cannot start " + text::EscapeControls(c.program) + ": " + std::strerror(c.error);
          },
          [&](const entity::CannotWait& c) { return "cannot wait for " + name + ": " + std::strerror(c.error); },
          [&](const entity::TooManyRecords& t) {
            return name + " listed more than " + std::to_string(t.limit) + " machines; the rest are left out";
          },
          [&](const entity::NotRecords& n) {
            return name + " wrote " + std::to_string(n.lines) +
                   (n.lines == 1 ? " line that is not a machine record (line "
                                 : " lines that are not machine records (the first is line ") +
                   std::to_string(n.first) + ")";
          },
      },
      failure.kind);
  // A line of the helper's that names no URI is shown as it came.
  if (const auto* own = std::get_if<entity::HelperReason>(&failure.kind); own != nullptr && !own->ledByURI)
    return "Error: " + reason;
  return text::ErrorLine(failure.uri, reason);
}

std::string MissingHelperLine(const entity::MissingHelper& missing) {
  std::string line = "Error: ";
  line += entity::kConnectVariable;
  line += " is set, but ";
  line += missing.name;
  line += " is not installed";
  for (std::size_t i = 0; i < missing.lookedFor.size(); ++i)
    line += (i == 0 ? " (looked for " : " and ") + text::EscapeControls(missing.lookedFor[i]);
  if (!missing.lookedFor.empty()) line += ")";
  line += "; install the package ";
  line += missing.name;
  line += " beside orvo, or build orvo where ";
  line += buildHint(missing.name);
  line += ": configure it again, then build and install it";
  return line;
}

std::string NoteLine(const entity::SourceNote& note) {
  std::string line = text::MessageURI(note.uri);
  line += ": ";
  std::visit(Overloaded{
                 [&](const entity::HelperLine& l) { line += l.text; },
                 [&](const entity::LeftOutOfStandardError& l) {
                   line += std::to_string(l.bytes) + " bytes of standard error left out here";
                 },
             },
             note.kind);
  return line;
}

std::string OpenFilesNote(std::size_t hosts) {
  return "orvo: the limit on open files lets " + std::to_string(hosts) +
         " hosts be asked at once; the others wait "
         "their turn";
}

std::string ErrorLines(const entity::MachineList& list) {
  std::string lines;
  if (list.heldToByOpenFiles > 0) lines.append(OpenFilesNote(list.heldToByOpenFiles)).append("\n");
  for (const entity::SourceNote& note : list.notes) lines.append(NoteLine(note)).append("\n");
  for (const entity::MissingHelper& missing : list.missingHelpers)
    lines.append(MissingHelperLine(missing)).append("\n");
  for (const entity::SourceFailure& failure : list.failures) lines.append(FailureLine(failure)).append("\n");
  return lines;
}

}  // namespace orvo::views
