#include "internal/views/vm.h"

#include <string>

#include "internal/output/sink.h"
#include "internal/text/decimal.h"
#include "internal/ui/render.h"
#include "internal/ui/table_builder.h"
#include "internal/views/display_text.h"

namespace orvo::views {
void List(const std::vector<entity::VirtualMachineOutput>& vms) {
  std::int64_t runCount = 0;
  ui::TableBuilder builder = ui::NewTableBuilder();
  builder.AddTableHeader({"Status", "Name", "vCPU", "Memory", "Datastore"});
  for (const entity::VirtualMachineOutput& vm : vms) {
    // The status label is the program's own text, escape sequences and all;
    // names are data and are shown defused.
    builder.AddRow({entity::String(vm.Status), DisplayText(vm.Name), text::Decimal(vm.CPU), text::Decimal(vm.Memory),
                    DisplayText(vm.DatastoreName)});
    if (vm.Status == entity::VMStatus::Running) ++runCount;
  }

  const std::string bar = ui::StringBar(ui::Header("Virtual machines"),
                                        ui::Info("Total: " + text::Decimal(static_cast<std::int64_t>(vms.size()))),
                                        ui::Info("Run: " + text::Decimal(runCount)));
  const std::string table = builder.CreateTable().Text();

  // The screen goes out in one write: one system call instead of three.
  std::string screen;
  screen.reserve(bar.size() + table.size() + 3);
  screen.append(bar).append("\n\n").append(table).append("\n");
  output::Write(output::Stdout(), screen);
}

}  // namespace orvo::views
