// The Tibetan lunisolar calendar (Phugpa reckoning): Tibetan dates to day
// numbers, with leap months and skipped and doubled days.
//
// Everything is exact rational arithmetic, so every platform computes the
// same days. A Tibetan year is numbered as the Gregorian year in which it
// begins. Every function is total on 32-bit years; a day number too large for
// a `Jdn` wraps (defined behaviour), as the Persian rule does.
#pragma once

#include <cstdint>
#include <optional>

#include "kelm/calendars/jalali.hpp"

namespace kelm {

struct TibetanMonth {
  std::int64_t count;  // the true month count n: lunar months numbered consecutively
  bool leap;           // (year, month) is a leap month, the first of a doubled month
  friend constexpr bool operator==(TibetanMonth, TibetanMonth) = default;
};

// For a doubled month the count is the first (leap) month's.
TibetanMonth tibetan_month_count(std::int32_t year, std::uint8_t month);

// The civil day on which lunar day `lunar_day` of month count `count` ends.
Jdn tibetan_true_date(std::int32_t lunar_day, std::int64_t count);

// Nothing unless month is 1..12 and day 1..30. A doubled day gives the first
// of its two civil days; a skipped day gives the day of the one before it.
std::optional<Jdn> tibetan_to_jdn(std::int32_t year, std::uint8_t month, std::uint8_t day);

// Losar: the day after the last lunar day of the previous year ends.
Jdn tibetan_new_year(std::int32_t year);

}  // namespace kelm
