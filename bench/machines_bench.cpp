// Cost of the machines behind ORVO_CONNECT once the helper has answered:
// reading its lines back into records, and the list screen over them, at
// 100,000 machines, at the natural width and fitted to a terminal; and the
// child runner carrying that much output.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "internal/entity/machine_list.h"
#include "internal/entity/vm.h"
#include "internal/output/sink.h"
#include "internal/process/run_children.h"
#include "internal/service/helper_answer.h"
#include "internal/style/color_mode_override.h"
#include "internal/views/vm.h"

namespace {

using namespace orvo;

constexpr int kMachines = 100000;

// What orvo-libvirt writes for that many machines, in reverse name order.
const std::string& helperOutput() {
  // Built on the first call and then shared. The callers first ask for it before their timed
  // loops, so building it is not measured.
  static const std::string text = [] {
    std::string out;
    for (int i = 0; i < kMachines; ++i) {
      entity::VirtualMachineOutput vm;
      char uuid[40];
      // The index is padded to 12 digits, so each UUID is distinct and the last one ends in
      // 000000099999.
      std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012d", i);
      vm.UUID = uuid;
      vm.Status = i % 3 == 0 ? entity::VMStatus::Running : entity::VMStatus::Stopped;
      // Counts down from vm100000 at i = 0 to vm1 at the last record.
      vm.Name = "vm" + std::to_string(kMachines - i);
      vm.CPU = 2;
      vm.DatastoreName = "pool";
      vm.Memory = 4;
      out += entity::ToJSON(vm);
      out += '\n';
    }
    return out;
  }();
  return text;
}

void BM_FromJSONOneLine(benchmark::State& state) {
  const std::string line = R"({"vm_uuid":"0b6d4c9e-8f0a-4c1e-9a55-2f1e3d4c5b6a","status":2,"name":"Velmora VM2",)"
                           R"("autostart":true,"cpu":18,"datastore_name":"datastore2","memory":8})";
  for (auto _ : state) benchmark::DoNotOptimize(entity::FromJSON(line));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_FromJSONOneLine);

void BM_ReadHelperAnswer100k(benchmark::State& state) {
  const process::ChildResult result{process::Exited{0}, helperOutput(), "", "", 0};
  for (auto _ : state) {
    service::HostAnswer answer = service::ReadHelperAnswer("test:///x", result, "h", {});
    benchmark::DoNotOptimize(answer.vms.data());
  }
  state.SetItemsProcessed(state.iterations() * kMachines);
}
BENCHMARK(BM_ReadHelperAnswer100k)->Unit(benchmark::kMillisecond);

void BM_ListScreen100k(benchmark::State& state) {
  const process::ChildResult result{process::Exited{0}, helperOutput(), "", "", 0};
  entity::MachineList machines;
  machines.groups.push_back({"", service::ReadHelperAnswer("test:///x", result, "h", {}).vms});
  style::ScopedColorMode plain(style::ColorMode::Plain);
  std::string out;
  output::Stdout().capture = &out;
  for (auto _ : state) {
    out.clear();
    views::ListMachines(machines, views::Layout::RealMachines);
    benchmark::DoNotOptimize(out.data());
  }
  output::Stdout().capture = nullptr;
  state.SetItemsProcessed(state.iterations() * kMachines);
}
BENCHMARK(BM_ListScreen100k)->Unit(benchmark::kMillisecond);

// The screen of those machines fitted to a terminal (MachinesScreen, as
// ListMachines makes it on a terminal). Args: terminal width, hosts. One
// host at 40 columns leaves columns out and spreads the rest; a fleet of
// four hosts with long names at 80 columns cuts text and Host cells (kept
// apart) and cuts the lines to the terminal.
void BM_FittedScreen100k(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int hosts = static_cast<int>(state.range(1));
  const process::ChildResult result{process::Exited{0}, helperOutput(), "", "", 0};
  std::vector<entity::VirtualMachineOutput> vms = service::ReadHelperAnswer("test:///x", result, "h", {}).vms;
  entity::MachineList machines;
  for (int h = 0; h < hosts; ++h) {
    machines.groups.push_back({"qemu+ssh://hypervisor-node-" + std::to_string(h) + ".dc-west.example.net/system", {}});
  }
  for (std::size_t i = 0; i < vms.size(); ++i) {
    vms[i].Name += "-web-frontend-production";
    machines.groups[i % static_cast<std::size_t>(hosts)].machines.push_back(std::move(vms[i]));
  }
  style::ScopedColorMode plain(style::ColorMode::Plain);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string screen = views::MachinesScreen(machines, views::Layout::RealMachines, width);
    bytes = screen.size();
    benchmark::DoNotOptimize(screen.data());
  }
  state.counters["screen_MB"] = static_cast<double>(bytes) / 1e6;
  state.SetItemsProcessed(state.iterations() * kMachines);
}
BENCHMARK(BM_FittedScreen100k)->Args({40, 1})->Args({80, 4})->Unit(benchmark::kMillisecond);

// A child writing the 100,000 lines (about 15 MB) through its pipe.
void BM_RunChildCarrying100k(benchmark::State& state) {
  char path[] = "/tmp/orvo-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  ::close(fd);
  std::ofstream(path, std::ios::binary) << helperOutput();
  for (auto _ : state) {
    std::vector<process::ChildResult> r = process::RunChildren({{"/bin/cat", path}}).children;
    benchmark::DoNotOptimize(r[0].out.data());
  }
  ::unlink(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * helperOutput().size()));
}
BENCHMARK(BM_RunChildCarrying100k)->Unit(benchmark::kMillisecond);

}  // namespace
