/*
 * Times the day-number conversions to and from Persian dates and to Gregorian dates, each
 * benchmark changing its input every iteration.
 */
#include <benchmark/benchmark.h>

#include "kelm/calendars/jalali.hpp"

namespace {

void BM_JdnToJalali(benchmark::State& state) {
  kelm::Jdn j = 2451545;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelm::jdn_to_jalali(j));
    // Cycles from 1 January 2000 through 2500000 and back, so every input stays within Persian
    // years the table covers.
    j = j == 2500000 ? 2451545 : j + 1;
  }
}
BENCHMARK(BM_JdnToJalali);

void BM_JalaliToJdn(benchmark::State& state) {
  std::uint8_t day = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelm::date_to_jdn(kelm::Calendar::Jalali, 1403, 7, day));
    // Cycles the day through 1..30, all valid because month 7 always has 30 days.
    day = day == 30 ? 1 : day + 1;
  }
}
BENCHMARK(BM_JalaliToJdn);

void BM_JdnToGregorian(benchmark::State& state) {
  kelm::Jdn j = 2451545;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelm::jdn_to_gregorian(j));
    ++j;
  }
}
BENCHMARK(BM_JdnToGregorian);

}  // namespace
