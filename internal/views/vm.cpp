#include "internal/views/vm.h"

#include <charconv>
#include <string>

#include "internal/output/sink.h"
#include "internal/views/display_text.h"
#include "internal/ui/render.h"
#include "internal/ui/table_builder.h"

namespace orvo::views {
namespace {

std::string decimal(std::int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// `hostOf` empty: the five columns; otherwise the host of each machine, an
// index into `hosts`.
void screen(const std::vector<entity::VirtualMachineOutput>& vms,
            const std::vector<std::string>& hosts, const std::vector<std::size_t>& hostOf) {
  const bool withHosts = !hosts.empty();
  std::vector<std::string> hostCells;
  // Each host is defused once, not once for each of its machines.
  for (const std::string& host : hosts) hostCells.push_back(DisplayText(host));

  std::int64_t runCount = 0;
  ui::TableBuilder builder = ui::NewTableBuilder();
  if (withHosts) {
    builder.AddTableHeader({"Status", "Name", "vCPU", "Memory", "Datastore", "Host"});
  } else {
    builder.AddTableHeader({"Status", "Name", "vCPU", "Memory", "Datastore"});
  }
  for (std::size_t i = 0; i < vms.size(); ++i) {
    const entity::VirtualMachineOutput& vm = vms[i];
    // The status label is the program's own text, escape sequences and all;
    // names are data and are shown defused.
    if (withHosts) {
      const std::size_t host = i < hostOf.size() ? hostOf[i] : hostCells.size();
      builder.AddRow({entity::String(vm.Status), DisplayText(vm.Name), decimal(vm.CPU),
                      decimal(vm.Memory), DisplayText(vm.DatastoreName),
                      host < hostCells.size() ? hostCells[host] : std::string()});
    } else {
      builder.AddRow({entity::String(vm.Status), DisplayText(vm.Name), decimal(vm.CPU),
                      decimal(vm.Memory), DisplayText(vm.DatastoreName)});
    }
    if (vm.Status == entity::VMStatus::Running) ++runCount;
  }

  const std::string bar =
      ui::StringBar(ui::Header("Virtual machines"),
                    ui::Info("Total: " + decimal(static_cast<std::int64_t>(vms.size()))),
                    ui::Info("Run: " + decimal(runCount)));
  const std::string table = builder.CreateTable().Text();

  // The screen goes out in one write: one system call instead of three.
  std::string text;
  text.reserve(bar.size() + table.size() + 3);
  text.append(bar).append("\n\n").append(table).append("\n");
  output::Write(output::Stdout(), text);
}

}  // namespace

void List(const std::vector<entity::VirtualMachineOutput>& vms) { screen(vms, {}, {}); }

void ListMachines(const service::Machines& machines) {
  if (machines.answered) screen(machines.vms, machines.hosts, machines.hostOf);
  if (machines.errors.empty()) return;
  std::string text;
  for (const std::string& line : machines.errors) text.append(line).append("\n");
  output::Write(output::Stderr(), text);
}

}  // namespace orvo::views
