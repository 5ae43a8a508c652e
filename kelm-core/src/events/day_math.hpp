// Day arithmetic in 64 bits for the evaluator: sums of day numbers and rule
// offsets may leave the 32-bit range, and a result that does not fit a `Jdn`
// is dropped rather than wrapped.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "calendars/int_math.hpp"
#include "kelm/calendars/jalali.hpp"
#include "kelm/events/occurrence.hpp"

namespace kelm::detail {

constexpr bool fits_jdn(std::int64_t day) {
  return day >= std::numeric_limits<Jdn>::min() && day <= std::numeric_limits<Jdn>::max();
}

constexpr bool fits_i32(std::int64_t value) {
  return fits_jdn(value);
}

// 0 Saturday .. 6 Friday, as `weekday_of`.
constexpr std::int64_t weekday_number(std::int64_t day) {
  return floor_mod(day + 2, 7);
}

// The calendar modules wrap day numbers modulo 2^32; this is the value
// congruent to `wrapped` that lies nearest `estimate` (within 2^31 of it).
constexpr std::int64_t unwrap_near(Jdn wrapped, std::int64_t estimate) {
  constexpr std::int64_t kModulus = std::int64_t{1} << 32;
  const std::int64_t k = floor_div(estimate - wrapped + kModulus / 2, kModulus);
  return wrapped + k * kModulus;
}

enum class SpanIndex : std::uint8_t {
  Auto,    // 0 for one day, 1..n for n >= 2 days
  Always,  // 1..n, also for one day
};

// Appends n records: `observed` = first + i, `date` one day earlier with
// `eve`. A record whose day does not fit a `Jdn` is left out.
inline void append_days(std::vector<Occurrence>& out, std::uint32_t event, std::int64_t first,
                        int n, bool eve, bool holiday, SpanIndex numbering = SpanIndex::Auto) {
  const bool numbered = numbering == SpanIndex::Always || n >= 2;
  for (int i = 0; i < n; ++i) {
    const std::int64_t observed = first + i;
    const std::int64_t date = eve ? observed - 1 : observed;
    if (!fits_jdn(observed) || !fits_jdn(date)) continue;
    Occurrence record;
    record.event = event;
    record.date = static_cast<Jdn>(date);
    record.observed = static_cast<Jdn>(observed);
    record.holiday = holiday ? 1 : 0;
    record.span_index = numbered ? static_cast<std::uint8_t>(i + 1) : 0;
    out.push_back(record);
  }
}

// span_occurrences into `out`.
inline void append_span(std::vector<Occurrence>& out, std::uint32_t event, std::int64_t start,
                        int n, bool holiday) {
  append_days(out, event, start, n < 1 ? 1 : n, false, holiday);
}

// A rule's `days` as a count: 0 counts as 1.
constexpr int day_count(std::uint8_t days) {
  return days == 0 ? 1 : days;
}

// The Gregorian year of a day that fits a `Jdn`.
inline std::int64_t gregorian_year_of(std::int64_t day) {
  return year_of(Calendar::Gregorian, static_cast<Jdn>(day));
}

}  // namespace kelm::detail
