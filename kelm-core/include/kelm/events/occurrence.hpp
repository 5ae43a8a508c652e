// One computed day of one event, and the records of a multi-day occurrence.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/calendars/jalali.hpp"

namespace kelm {

// An optional 16-bit group index kept as a presence flag followed by the
// index, so a record stays a run of plain integers. The index is 0 whenever
// the flag is 0.
struct OptionalGroup {
  std::uint16_t present = 0;  // 0 or 1
  std::uint16_t index = 0;

  static constexpr OptionalGroup of(std::uint16_t index) { return {1, index}; }
  constexpr bool has_value() const { return present != 0; }
  friend constexpr bool operator==(OptionalGroup, OptionalGroup) = default;
};

struct Occurrence {
  // The holiday source that gave a substitute day; absent on every record
  // the evaluator makes.
  OptionalGroup group;
  std::uint32_t event = 0;  // index in the package's event list
  Jdn date = 0;             // the day shown (the day before `observed` for an eve)
  Jdn observed = 0;         // the day itself
  std::uint8_t holiday = 0;
  std::uint8_t moved = 0;       // an override moved it
  std::uint8_t substitute = 0;  // a weekend substitute day
  std::uint8_t span_index = 0;  // 0 for one day; 1..n for day 1..n of n >= 2 days
  std::uint8_t level = 1;       // 1 main list, 2 other
  friend constexpr bool operator==(const Occurrence&, const Occurrence&) = default;
};

// The `n` records of an occurrence starting on `start` (n = 0 is taken as 1):
// consecutive days with `date` equal to `observed`, `span_index` 1..n when
// n >= 2 and 0 for one day, level 1. Days past the last day number are left
// out.
std::vector<Occurrence> span_occurrences(std::uint32_t event, Jdn start, std::uint8_t n,
                                         bool holiday);

}  // namespace kelm
