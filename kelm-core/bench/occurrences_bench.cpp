// The occurrence query over the built-in package: loading it with every
// holiday source chosen, the notifier's one-day query, and a full year with
// every event evaluated; plus the heap a loaded state holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "kelm/builtin_package.hpp"
#include "kelm/event_state.hpp"
#include "kelm/query.hpp"

namespace {

kelm::Selection all_groups(const kelm::EventState& state) {
  kelm::Selection selection;
  for (const kelm::GroupDef& group : state.set.groups)
    selection.groups.push_back(group.key);
  return selection;
}

// Every source and every event picked: every event is evaluated, and the
// weekend rules of all sources apply.
kelm::EventState everything() {
  kelm::EventState state = *kelm::load_events(kelm::builtin_package_text());
  kelm::Selection selection = all_groups(state);
  for (const kelm::EventDef& event : state.set.events)
    selection.picks.push_back(event.key);
  kelm::build_selection(state, selection);
  return state;
}

constexpr kelm::Jdn kJan1st2025 = 2460677;

void BM_LoadAndSelectAllGroups(benchmark::State& bench) {
  const std::string_view text = kelm::builtin_package_text();
  for (auto _ : bench) {
    auto state = kelm::load_events(text);
    kelm::build_selection(*state, all_groups(*state));
    benchmark::DoNotOptimize(state);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_LoadAndSelectAllGroups)->Unit(benchmark::kMillisecond);

// What the notifier asks every 30 s: one day, here each day of 2025 in turn.
void BM_QueryOneDay(benchmark::State& bench) {
  const kelm::EventState state = everything();
  kelm::Jdn day = kJan1st2025;
  std::size_t records = 0;
  for (auto _ : bench) {
    const auto list = kelm::occurrences_in_range(state, day, day);
    records += list.size();
    benchmark::DoNotOptimize(list.data());
    day = day == kJan1st2025 + 364 ? kJan1st2025 : day + 1;
  }
  bench.counters["records"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QueryOneDay)->Unit(benchmark::kMicrosecond);

void BM_QueryFullYear(benchmark::State& bench) {
  const kelm::EventState state = everything();
  std::size_t records = 0;
  for (auto _ : bench) {
    const auto list = kelm::occurrences_in_range(state, kJan1st2025, kJan1st2025 + 364);
    records = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  bench.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_QueryFullYear)->Unit(benchmark::kMillisecond);

// The heap one loaded state with every source chosen keeps, in MB.
void BM_StateMemory(benchmark::State& bench) {
  double megabytes = 0;
  for (auto _ : bench) {
    const std::size_t before = mallinfo2().uordblks;
    auto state = std::make_unique<kelm::EventState>(everything());
    megabytes = static_cast<double>(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
    benchmark::DoNotOptimize(state.get());
  }
  bench.counters["state_MB"] = megabytes;
}
BENCHMARK(BM_StateMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
