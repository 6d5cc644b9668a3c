// What orvo-libvirt does with the records once libvirt has answered: sort
// them and write them as JSON lines. Measured for hosts of 1,000 and 100,000
// machines, so that the helper's own part stays small beside the daemon's.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "internal/entity/vm.h"

namespace {

// The generator starts from the same seed on each call, so equal counts give equal records and
// both benchmarks work on the same machines.
std::vector<orvo::entity::VirtualMachineOutput> machines(size_t count) {
  std::mt19937_64 random(42);
  std::vector<orvo::entity::VirtualMachineOutput> vms(count);
  for (auto& vm : vms) {
    // The text takes 36 characters (8, 4, 4, 4 and 12 digits with four hyphens) and a terminator;
    // the masks keep the random parts within 8 and 12 hex digits.
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "%08llx-0000-4000-8000-%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFF),
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFF));
    vm.UUID = uuid;
    vm.Status = orvo::entity::VMStatus{static_cast<std::int64_t>(random() % 6)};
    // Names come from a million values, so 100,000 machines hold some 5,000 pairs with equal
    // names, and the sort meets ties as well.
    vm.Name = "web-" + std::to_string(random() % 1000000) + ".prod.example";
    vm.Autostart = random() % 2 == 0;
    vm.CPU = static_cast<std::int64_t>(1 + random() % 64);
    vm.DatastoreName = "datastore" + std::to_string(random() % 8);
    vm.Memory = static_cast<std::int64_t>(1 + random() % 512);
  }
  return vms;
}

void BM_SortMachines(benchmark::State& state) {
  const auto given = machines(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // The sort works in place, so each pass needs a fresh unsorted copy; the pause keeps that
    // copying out of the time.
    state.PauseTiming();
    auto vms = given;
    state.ResumeTiming();
    orvo::entity::SortByNameThenUUID(vms);
    benchmark::DoNotOptimize(vms.data());
  }
}
BENCHMARK(BM_SortMachines)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_JSONLines(benchmark::State& state) {
  auto vms = machines(static_cast<size_t>(state.range(0)));
  // Sorted before the loop, so that only the writing is timed.
  orvo::entity::SortByNameThenUUID(vms);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = orvo::entity::ToJSONLines(vms);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_JSONLines)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
