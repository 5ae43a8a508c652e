// The occurrence query over the built-in package: loading it with every
// holiday source chosen, the notifier's one-day query, and a full year with
// every event evaluated; plus the heap a loaded state holds. Then large
// synthetic packages: many events each with its overrides, many holidays on
// one Saturday that all step to the next free weekday, and many chosen
// sources each with a weekend rule for one event.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "kelm/events/builtin_package.hpp"
#include "kelm/events/event_state.hpp"
#include "kelm/events/query.hpp"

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

// n events on days spread over the year, each with two overrides of 2025
// (a move to the next day, then set_holiday), the overrides of all events
// interleaved; the notifier's one-day query over it.
void BM_QueryManyOverrides(benchmark::State& bench) {
  const auto n = static_cast<int>(bench.range(0));
  const auto date = [](int i, int shift) {
    return R"("month": )" + std::to_string(i % 12 + 1) + R"(, "day": )" +
           std::to_string(i % 27 + 1 + shift);
  };
  const std::string in_2025 = R"(", "year": {"calendar": "gregorian", "year": 2025}, )";
  std::string events, moves, holidays;
  for (int i = 0; i < n; ++i) {
    const std::string key = "e" + std::to_string(i);
    const std::string comma = i > 0 ? "," : "";
    events += comma + R"({"key": ")" + key +
              R"(", "rule": {"kind": "fixed", "calendar": "gregorian", )" + date(i, 0) + "}}";
    moves += comma + R"({"event": ")" + key + in_2025 +
             R"("action": "move", "date": {"calendar": "gregorian", "year": 2025, )" + date(i, 1) +
             "}}";
    holidays += comma + R"({"event": ")" + key + in_2025 + R"("action": "set_holiday"})";
  }
  const std::string overrides = moves + "," + holidays;
  const auto state = kelm::load_events(R"({"events": [)" + events + R"(], "overrides": [)" +
                                       overrides + R"(], "groups": []})");
  if (!state) {
    bench.SkipWithError(state.error().c_str());
    return;
  }
  kelm::Jdn day = kJan1st2025;
  std::size_t records = 0;
  for (auto _ : bench) {
    const auto list = kelm::occurrences_in_range(*state, day, day);
    records += list.size();
    benchmark::DoNotOptimize(list.data());
    day = day == kJan1st2025 + 364 ? kJan1st2025 : day + 1;
  }
  bench.counters["records"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QueryManyOverrides)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// n holidays on Saturday 4 January 2025 whose source gives each the next
// free weekday: the substitutes fill the n weekdays after it. The query is
// the year 2025.
void BM_QueryManySubstitutes(benchmark::State& bench) {
  const auto n = static_cast<int>(bench.range(0));
  std::string events, members;
  for (int i = 0; i < n; ++i) {
    const std::string key = "e" + std::to_string(i);
    if (i > 0) events += ",", members += ",";
    events += R"({"key": ")" + key +
              R"(", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 4}})";
    members += R"({"event": ")" + key + R"(", "day_off": true, "substitute": "next_free_weekday"})";
  }
  const auto state =
      kelm::load_events(R"({"events": [)" + events + R"(], "overrides": [], "groups": [)" +
                        R"({"key": "iran", "events": [)" + members + "]}]}");
  if (!state) {
    bench.SkipWithError(state.error().c_str());
    return;
  }
  std::size_t records = 0;
  for (auto _ : bench) {
    const auto list = kelm::occurrences_in_range(*state, kJan1st2025, kJan1st2025 + 364);
    records = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  bench.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_QueryManySubstitutes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// n events on days spread over the year, each the one member of its own
// source, all sources chosen, each with "nearest_weekday"; a one-day query.
void BM_QueryManySources(benchmark::State& bench) {
  const auto n = static_cast<int>(bench.range(0));
  std::string events, groups;
  kelm::Selection selection;
  for (int i = 0; i < n; ++i) {
    const std::string key = "e" + std::to_string(i);
    const std::string comma = i > 0 ? "," : "";
    events += comma + R"({"key": ")" + key +
              R"(", "rule": {"kind": "fixed", "calendar": "gregorian", "month": )" +
              std::to_string(i % 12 + 1) + R"(, "day": )" + std::to_string(i % 28 + 1) + "}}";
    groups += comma + R"({"key": "g)" + std::to_string(i) + R"(", "events": [{"event": ")" + key +
              R"(", "day_off": true, "substitute": "nearest_weekday"}]})";
    selection.groups.push_back("g" + std::to_string(i));
  }
  auto state = kelm::load_events(R"({"events": [)" + events + R"(], "overrides": [], "groups": [)" +
                                 groups + "]}");
  if (!state) {
    bench.SkipWithError(state.error().c_str());
    return;
  }
  kelm::build_selection(*state, selection);
  kelm::Jdn day = kJan1st2025;
  std::size_t records = 0;
  for (auto _ : bench) {
    const auto list = kelm::occurrences_in_range(*state, day, day);
    records += list.size();
    benchmark::DoNotOptimize(list.data());
    day = day == kJan1st2025 + 364 ? kJan1st2025 : day + 1;
  }
  bench.counters["records"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QueryManySources)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
