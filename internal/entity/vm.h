#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::entity {

// A machine's state. Any number is a valid value; only these five have names,
// and every other one is shown as "Unknown".
enum class VMStatus : std::int64_t {
  Creating = 1,
  Running = 2,
  Stopped = 3,
  Failed = 4,
  Paused = 5,
};

// Its display label is entity::String in internal/entity/label/status.h.

// One virtual machine as the service hands it out.
struct VirtualMachineOutput {
  std::string UUID;
  VMStatus Status = VMStatus{0};
  std::string Name;
  bool Autostart = false;
  std::int64_t CPU = 0;
  std::string DatastoreName;
  std::int64_t Memory = 0;

  friend bool operator==(const VirtualMachineOutput&, const VirtualMachineOutput&) = default;
};

// The order machines are listed in: by name, then by UUID, both in byte
// order (not the locale's), so that it is the same from run to run whatever
// order a source answers in.
bool ByNameThenUUID(const VirtualMachineOutput& a, const VirtualMachineOutput& b);

// `machines` in ByNameThenUUID's order.
void SortByNameThenUUID(std::vector<VirtualMachineOutput>& machines);

// The record as one JSON object, keys in field order; a field that holds its
// zero value (empty text, 0, false) is left out.
std::string ToJSON(const VirtualMachineOutput& vm);

// Each record's ToJSON and a line feed: a helper's answer.
std::string ToJSONLines(const std::vector<VirtualMachineOutput>& machines);

// Reads one record back from its JSON form: an object whose known keys hold
// values of their field's type (texts, integers that fit the field, a
// boolean); a missing key is the zero value, an unknown key is skipped
// whatever it holds. Anything else (not JSON, not an object, a text that is
// not UTF-8, a number with a fraction or beyond 64 bits, trailing bytes) gives
// no record. A repeated key keeps its last value.
std::optional<VirtualMachineOutput> FromJSON(std::string_view text);

}  // namespace orvo::entity
