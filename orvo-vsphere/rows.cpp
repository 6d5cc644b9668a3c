/*
 * Names the properties to ask of each machine and turns the answer into a row. The list and the
 * branches of RowFromObject belong together: a property added to one needs its counterpart in the
 * other.
 */
#include "orvo-vsphere/rows.h"

#include <charconv>
#include <string_view>

#include "internal/helper/fields.h"

namespace orvo::vsphere {
namespace {

// Takes the whole text or nothing: "4" gives 4, while "", "4x", "-1" and a number too large for 64
// bits give 0.
std::int64_t number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 0) return 0;
  return value;
}

entity::VMStatus status(std::string_view power, std::string_view connection) {
  // The connection is judged before the power state, so a machine that is poweredOn but
  // disconnected gets no status instead of Running. A missing connection state is empty and falls
  // through to the power state.
  if (connection == "inaccessible" || connection == "invalid") return entity::VMStatus::Failed;
  if (connection == "disconnected" || connection == "orphaned") return entity::VMStatus{0};
  if (power == "poweredOn") return entity::VMStatus::Running;
  if (power == "poweredOff") return entity::VMStatus::Stopped;
  if (power == "suspended") return entity::VMStatus::Paused;
  return entity::VMStatus{0};
}

}  // namespace

const std::vector<std::string>& RowProperties() {
  static const std::vector<std::string> properties = {
      "name",
      "runtime.powerState",
      "runtime.connectionState",
      "summary.config.numCpu",
      "summary.config.memorySizeMB",
      "summary.config.vmPathName",
      "config.instanceUuid",
      "config.uuid",
      "config.template",
  };
  return properties;
}

std::optional<entity::VirtualMachineOutput> RowFromObject(const ObjectContent& object) {
  // Views into the strings of `object`, which outlive this call; the UUID is copied into the row
  // at the end.
  std::string_view power, connection, instanceUuid, uuid;
  entity::VirtualMachineOutput vm;
  for (const ObjectContent::Property& p : object.properties) {
    const std::string_view name = p.name;
    if (name == "config.template") {
      // Both spellings that XML Schema allows for a true boolean.
      if (p.value == "true" || p.value == "1") return std::nullopt;
    } else if (name == "name") {
      vm.Name = p.value;
    } else if (name == "runtime.powerState") {
      power = p.value;
    } else if (name == "runtime.connectionState") {
      connection = p.value;
    } else if (name == "summary.config.numCpu") {
      vm.CPU = number(p.value);
    } else if (name == "summary.config.memorySizeMB") {
      // The cast cannot wrap, because `number` never returns a negative value.
      vm.Memory = helper::GiBFromMiB(static_cast<std::uint64_t>(number(p.value)));
    } else if (name == "summary.config.vmPathName") {
      vm.DatastoreName = helper::DatastoreFromBracketForm(p.value).value_or("");
    } else if (name == "config.instanceUuid") {
      instanceUuid = p.value;
    } else if (name == "config.uuid") {
      uuid = p.value;
    }
  }
  // Worked out after the loop, since status and UUID each depend on two properties that may come
  // in either order, or not at all.
  vm.Status = status(power, connection);
  vm.UUID = std::string(instanceUuid.empty() ? uuid : instanceUuid);
  return vm;
}

}  // namespace orvo::vsphere
