/*
 * Google Benchmark timings for converting Tibetan and Hebrew dates to Julian day numbers, finding
 * a crescent-rule date and finding the lunar day of a Julian day. Each loop changes its inputs
 * every iteration and passes the result to DoNotOptimize, so the call is neither removed nor
 * answered for one repeated input.
 */
#include <benchmark/benchmark.h>

#include "kelm/calendars/crescent.hpp"
#include "kelm/calendars/hebrew.hpp"
#include "kelm/calendars/tibetan.hpp"

namespace {

void BM_TibetanToJdn(benchmark::State& state) {
  std::int32_t year = 2000;
  std::uint8_t month = 1, day = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelm::tibetan_to_jdn(year, month, day));
    // Day, month and year wrap independently, so the iterations walk through varied combinations.
    day = day == 30 ? 1 : day + 1;
    month = month == 12 ? 1 : month + 1;
    year = year == 2100 ? 2000 : year + 1;
  }
}
BENCHMARK(BM_TibetanToJdn);

void BM_HebrewToJdn(benchmark::State& state) {
  std::int32_t year = 5700;
  std::uint8_t month = 1, day = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelm::hebrew_to_jdn(year, month, day));
    day = day == 29 ? 1 : day + 1;
    month = month == 12 ? 1 : month + 1;
    year = year == 6100 ? 5700 : year + 1;
  }
}
BENCHMARK(BM_HebrewToJdn);

// A two-month window, as the evaluator asks for a crescent rule.
void BM_CrescentDate(benchmark::State& state) {
  std::int32_t gregorian = 2000;
  std::uint8_t lunar_day = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        kelm::crescent_date(gregorian - 621, {9, 1}, {10, 30}, lunar_day, 0, gregorian));
    // The lunar day cycles 1 to 30 while the year runs to 2300 and back.
    lunar_day = lunar_day == 30 ? 1 : lunar_day + 1;
    gregorian = gregorian == 2300 ? 2000 : gregorian + 1;
  }
}
BENCHMARK(BM_CrescentDate);

void BM_LunarDayOf(benchmark::State& state) {
  kelm::Jdn day = kelm::kCrescentFirstDay;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelm::lunar_day_of(day));
    // Steps a week at a time from kCrescentFirstDay, wrapping back to it after 2569201.
    day = day == 2569201 ? kelm::kCrescentFirstDay : day + 7;
  }
}
BENCHMARK(BM_LunarDayOf);

}  // namespace
