// What orvo makes of any bytes a libvirt helper might write, standard error
// kept whole or as a head and a tail with a gap between: no crash, every
// failure's line and every note's one line of printable text, no note that
// passes for an error, the URI shortened in every lead, and every record read
// back exactly as its own JSON form reads.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "internal/entity/vm.h"
#include "internal/service/helper_answer.h"
#include "internal/text/message_line.h"
#include "internal/text/shorten.h"
#include "internal/views/error_lines.h"

namespace {

using namespace orvo::fuzz;
using orvo::process::ChildEnd;
using orvo::process::ChildResult;

bool printableLine(const std::string& line) {
  for (unsigned char c : line)
    if (c < 0x20 || c == 0x7f) return false;
  return ValidUtf8(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  ChildResult result;
  const int code = in.Range(0, 140);
  switch (in.Range(0, static_cast<int>(std::variant_size_v<ChildEnd>) - 1)) {
    case 0: result.end = orvo::process::NotStarted{code}; break;
    case 1: result.end = orvo::process::Exited{code}; break;
    case 2: result.end = orvo::process::KilledBySignal{code}; break;
    case 3: result.end = orvo::process::EndedAtDeadline{}; break;
    case 4: result.end = orvo::process::EndedForTooMuchOutput{}; break;
    default: result.end = orvo::process::WaitFailed{code}; break;
  }
  // Now and then a URI past the length a message shows whole.
  const int uriLength = in.Range(0, 12);
  const int uriRepeat = in.Bit() ? 40 : 1;
  std::string uri;
  for (int i = 0; i < uriLength; ++i) uri += static_cast<char>(in.Byte());
  for (int i = 1; i < uriRepeat; ++i) uri += uri.substr(0, static_cast<std::size_t>(uriLength));
  const int errLength = in.Range(0, 64);
  for (int i = 0; i < errLength && !in.Empty(); ++i) result.err += static_cast<char>(in.Byte());
  if (in.Bit()) {
    const int tailLength = in.Range(0, 64);
    for (int i = 0; i < tailLength && !in.Empty(); ++i) result.errTail += static_cast<char>(in.Byte());
    result.errDropped = static_cast<std::size_t>(in.Range(0, 3)) * 1000;
  }
  result.out = std::string(in.Rest());

  const orvo::service::HostAnswer answer = orvo::service::ReadHelperAnswer(uri, result, "/x/orvo-libvirt", {});
  for (const orvo::entity::FailureKind& failure : answer.failures) {
    const std::string line = orvo::views::FailureLine({uri, "orvo-libvirt", failure});
    ORVO_FUZZ_CHECK(line.starts_with("Error: "), line);
    ORVO_FUZZ_CHECK(printableLine(line), line);
  }
  const std::string lead = orvo::text::MessageURI(uri) + ": ";
  ORVO_FUZZ_CHECK(lead.size() <= 4 * orvo::text::kMessageTextLimit + 2, lead);  // four bytes a character at most
  for (const orvo::entity::NoteKind& note : answer.notes) {
    const std::string line = orvo::views::NoteLine({uri, note});
    ORVO_FUZZ_CHECK(line.starts_with(lead), line);
    // A URI of the user's own that begins so leads every note so.
    if (!lead.starts_with("Error:")) ORVO_FUZZ_CHECK(!line.starts_with("Error:"), line);
    ORVO_FUZZ_CHECK(printableLine(line), line);
  }
  // A failure never passes silently.
  if (result.end != ChildEnd{orvo::process::Exited{0}}) ORVO_FUZZ_CHECK(!answer.failures.empty(), result.out);
  for (const auto& vm : answer.vms) {
    std::optional<orvo::entity::VirtualMachineOutput> again = orvo::entity::FromJSON(orvo::entity::ToJSON(vm));
    ORVO_FUZZ_CHECK(again.has_value() && *again == vm, orvo::entity::ToJSON(vm));
  }
  return 0;
}
