#include "internal/views/vm.h"

#include <string>

#include "internal/entity/label/status.h"
#include "internal/output/sink.h"
#include "internal/style/palette.h"
#include "internal/style/terminal_size.h"
#include "internal/table/table_builder.h"
#include "internal/text/decimal.h"
#include "internal/views/deadline_words.h"
#include "internal/views/display_text.h"
#include "internal/views/error_lines.h"
#include "internal/views/host_cells.h"
#include "internal/width/text_width.h"
#include "internal/width/truncate.h"

namespace orvo::views {
namespace {

// The widest a name, datastore or host is shown; a longer one is cut and
// ends in "…". At the natural width every row is padded to its column's
// widest cell, so a single 1 MB name among 100,000 machines would otherwise
// come to 100 GB of output.
constexpr int kMaxDataWidth = 256;

// Machine data as a cell: defused, and cut when it is too wide.
std::string dataCell(std::string_view data) {
  std::string shown = DisplayText(data);
  // A text never takes more cells than it has bytes: short ones need no
  // measuring.
  if (shown.size() <= static_cast<std::size_t>(kMaxDataWidth)) return shown;
  return width::TruncateToWidth(shown, kMaxDataWidth, "…");
}

// The order in which columns are left out of a terminal too narrow for the
// table, the highest rank first: the datastore, the vCPUs, the memory, the
// host, the status; the name stays. Someone looking over a fleet looks for a
// machine, whether it runs and where; its resources and its disk come after.
constexpr int kNameRank = 0;
constexpr int kStatusRank = 1;
constexpr int kHostRank = 2;
constexpr int kMemoryRank = 3;
constexpr int kCPURank = 4;
constexpr int kDatastoreRank = 5;

// The screen, for a terminal `terminalColumns` wide: the five columns, and
// a Host column after them when `hosts` has a cell for each group. `fitted`:
// rows never break and cells are never glued (the table's keep-rows-whole
// rule); otherwise the table gives way by its median rule.
std::string screen(const std::vector<entity::HostGroup>& groups, const std::vector<std::string>& hosts,
                   int terminalColumns, bool fitted) {
  const bool withHosts = !hosts.empty();
  std::size_t total = 0;
  for (const entity::HostGroup& group : groups) total += group.machines.size();

  std::int64_t runCount = 0;
  table::TableBuilder builder = table::NewTableBuilder();
  builder.AddColumn("Status", {.leaveOutRank = kStatusRank});
  builder.AddColumn("Name", {.text = true, .leaveOutRank = kNameRank});
  builder.AddColumn("vCPU", {.leaveOutRank = kCPURank});
  builder.AddColumn("Memory", {.leaveOutRank = kMemoryRank});
  builder.AddColumn("Datastore", {.text = true, .leaveOutRank = kDatastoreRank});
  if (withHosts) builder.AddColumn("Host", {.text = true, .leaveOutRank = kHostRank, .keepApart = true});
  std::vector<table::TableRow> rows;
  rows.reserve(total);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const entity::HostGroup& group = groups[g];
    // Each host is defused once, not once for each of its machines.
    const std::string host = withHosts ? dataCell(hosts[g]) : std::string();
    for (const entity::VirtualMachineOutput& vm : group.machines) {
      // The status label is the program's own text, escape sequences and
      // all; names are data and are shown defused. Built in place: a braced
      // list would copy every cell.
      table::TableRow row;
      row.reserve(builder.tableHeader.size());
      row.push_back(entity::String(vm.Status));
      row.push_back(dataCell(vm.Name));
      row.push_back(text::Decimal(vm.CPU));
      row.push_back(text::Decimal(vm.Memory));
      row.push_back(dataCell(vm.DatastoreName));
      if (withHosts) row.push_back(host);
      rows.push_back(std::move(row));
      if (vm.Status == entity::VMStatus::Running) ++runCount;
    }
  }

  const std::string bar = style::StringBar(style::Header("Virtual machines"),
                                           style::Info("Total: " + text::Decimal(static_cast<std::int64_t>(total))),
                                           style::Info("Run: " + text::Decimal(runCount)));
  builder.fitRule = fitted ? table::FitRule::KeepRowsWhole : table::FitRule::Median;
  builder.rows = std::move(rows);
  const std::string table = builder.CreateTableFor(terminalColumns).Text();

  std::string out;
  out.reserve(bar.size() + table.size() + 3);
  out.append(bar).append("\n\n").append(table).append("\n");
  return out;
}

}  // namespace

std::string MachinesScreen(const entity::MachineList& list, Layout layout, int terminalColumns) {
  // Rows say which host they come from wherever more than one was named,
  // also when some of them were not asked (their helper missing): the
  // columns do not change with which helpers are installed.
  const bool severalHosts = list.groups.size() > 1 || list.uris.size() > 1;
  const std::vector<std::string> hosts =
      severalHosts && !list.groups.empty() ? GroupHostCells(list) : std::vector<std::string>();
  return screen(list.groups, hosts, terminalColumns, layout == Layout::RealMachines);
}

void ListMachines(const entity::MachineList& list, Layout layout) {
  // The screen goes out in one write: one system call instead of three. The
  // error is of no interest: no terminal on standard input reads as width 0,
  // which keeps the natural width.
  if (list.answered) output::Write(output::Stdout(), MachinesScreen(list, layout, style::QueryTerminalSize(0).columns));
  if (const std::string lines = ErrorLines(list); !lines.empty()) output::Write(output::Stderr(), lines);
}

void ShowDeadlineRefusal(const entity::DeadlineRefusal& refusal) {
  output::Write(output::Stderr(), DeadlineRefusalLine(refusal) + "\n");
}

}  // namespace orvo::views
