// What orvo makes of any bytes a libvirt helper might write: no crash, every
// error line one line of printable text that names the URI's problem, every
// note (the helper's other lines of standard error) one line of printable text
// too, and every record read back exactly as its own JSON form reads.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "internal/entity/vm.h"
#include "internal/service/helper_answer.h"

namespace {

using namespace orvo::fuzz;
using orvo::service::ChildEnd;
using orvo::service::ChildResult;

bool printableLine(const std::string& line) {
  for (unsigned char c : line)
    if (c < 0x20 || c == 0x7f) return false;
  return ValidUtf8(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  ChildResult result;
  result.end = static_cast<ChildEnd>(in.Range(0, 4));
  result.code = in.Range(0, 140);
  const int uriLength = in.Range(0, 12);
  std::string uri;
  for (int i = 0; i < uriLength; ++i) uri += static_cast<char>(in.Byte());
  const int errLength = in.Range(0, 64);
  for (int i = 0; i < errLength && !in.Empty(); ++i) result.err += static_cast<char>(in.Byte());
  result.out = std::string(in.Rest());

  const orvo::service::HostAnswer answer = orvo::service::ReadHelperAnswer(uri, result, "/x/orvo-libvirt", {});
  for (const std::string& line : answer.errors) {
    ORVO_FUZZ_CHECK(line.starts_with("Error: "), line);
    ORVO_FUZZ_CHECK(printableLine(line), line);
  }
  // Notes reach the terminal as they are, like error lines.
  for (const std::string& line : answer.notes) ORVO_FUZZ_CHECK(printableLine(line), line);
  // A failure never passes silently.
  if (result.end != ChildEnd::Exited || result.code != 0) ORVO_FUZZ_CHECK(!answer.errors.empty(), result.out);
  for (const auto& vm : answer.vms) {
    std::optional<orvo::entity::VirtualMachineOutput> again = orvo::entity::FromJSON(orvo::entity::ToJSON(vm));
    ORVO_FUZZ_CHECK(again.has_value() && *again == vm, orvo::entity::ToJSON(vm));
  }
  return 0;
}
