// The notification pass over the built-in package with every holiday source
// chosen and every kind of notification on: what the notifier thread does
// every 30 s for as long as the program runs, and what building the notifier
// costs a start.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "kelm/calendars/jalali.hpp"
#include "kelm/events/builtin_package.hpp"
#include "src/notifier/notification_pass.hpp"
#include "src/notifier/notifier.hpp"

namespace {

using namespace salvek;

constexpr kelm::Jdn kJan1st2025 = 2460677;

class Accepts final : public platform::Notifications {
 public:
  platform::Status show(std::string_view, std::string_view) override { return {}; }
};

std::filesystem::path scratch_ledger() {
  return std::filesystem::temp_directory_path() /
         ("salvek-notifier-bench-" + std::to_string(::getpid()) + ".json");
}

ShellState everything_on() {
  ShellState saved;
  saved.notifications = NotificationPrefs{true, "00:00", true, true, "fa"};
  for (std::uint8_t month = 1; month <= 12; ++month) {
    saved.personal.push_back({"p" + std::to_string(month), "Reminder", "jalali", month, 10, 1400,
                              "yearly", true, "00:00"});
  }
  const auto builtin = kelm::load_builtin_events();
  saved.groups.emplace();
  for (const auto& group : builtin.set.groups)
    saved.groups->push_back(group.key);
  return saved;
}

struct Clock {
  LocalTime now{kJan1st2025, 23 * 60 + 59};
  std::optional<LocalTime> operator()() const { return now; }
};

void BM_MakeNotifier(benchmark::State& bench) {
  const ShellState saved = everything_on();
  const std::string text(kelm::builtin_package_text());
  for (auto _ : bench)
    benchmark::DoNotOptimize(make_notifier(text, scratch_ledger(), saved));
}
BENCHMARK(BM_MakeNotifier)->Unit(benchmark::kMillisecond);

// The candidates of one pass at 23:59, each day of 2025 in turn.
void BM_DueNotifications(benchmark::State& bench) {
  const ShellState saved = everything_on();
  const auto notifier =
      make_notifier(std::string(kelm::builtin_package_text()), scratch_ledger(), saved);
  const auto state = current_events(*notifier);
  kelm::Jdn day = kJan1st2025;
  std::size_t due = 0;
  for (auto _ : bench) {
    const auto list =
        due_notifications(*saved.notifications, *state, saved.personal, {day, 23 * 60 + 59});
    due += list.size();
    benchmark::DoNotOptimize(list.data());
    day = day == kJan1st2025 + 364 ? kJan1st2025 : day + 1;
  }
  bench.counters["due"] =
      benchmark::Counter(static_cast<double>(due), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DueNotifications)->Unit(benchmark::kMicrosecond);

// The usual pass: everything due was shown before, so nothing is shown or
// written. A week around the Persian new year, each day in turn.
void BM_PassAlreadyShown(benchmark::State& bench) {
  const kelm::Jdn first = kJan1st2025 + 75;  // 17 March
  Clock clock;
  const auto notifier = make_notifier(std::string(kelm::builtin_package_text()), scratch_ledger(),
                                      everything_on(), std::cref(clock));
  Accepts desktop;
  for (kelm::Jdn day = first; day < first + 7; ++day) {
    clock.now.today = day;
    notifier_tick(*notifier, desktop);
  }
  bench.counters["ledger"] = static_cast<double>(notifier->ledger.lock()->size());
  kelm::Jdn day = first;
  for (auto _ : bench) {
    clock.now.today = day;
    notifier_tick(*notifier, desktop);
    day = day == first + 6 ? first : day + 1;
  }
  std::filesystem::remove(scratch_ledger());
}
BENCHMARK(BM_PassAlreadyShown)->Unit(benchmark::kMicrosecond);

// A pass that shows its notifications and saves the ledger (write, fsync,
// rename): once per notification's day.
void BM_PassShowsAndSaves(benchmark::State& bench) {
  Clock clock;
  clock.now.today = kJan1st2025 + 78;  // 20 March
  const auto notifier = make_notifier(std::string(kelm::builtin_package_text()), scratch_ledger(),
                                      everything_on(), std::cref(clock));
  Accepts desktop;
  for (auto _ : bench) {
    notifier->ledger.lock()->clear();
    notifier_tick(*notifier, desktop);
  }
  bench.counters["ledger"] = static_cast<double>(notifier->ledger.lock()->size());
  std::filesystem::remove(scratch_ledger());
}
BENCHMARK(BM_PassShowsAndSaves)->Unit(benchmark::kMicrosecond);

}  // namespace
