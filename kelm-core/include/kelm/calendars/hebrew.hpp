// The arithmetic Hebrew calendar: Hebrew dates to day numbers.
//
// Months are numbered from Nisan (1) to Adar (12) and Adar II (13, leap years
// only); a year runs from Tishri (7) to Elul (6). Every function is total on
// 32-bit input: intermediates are 64-bit, and a day number too large for a
// `Jdn` wraps (defined, never undefined behaviour), as the Persian rule does.
#pragma once

#include <cstdint>
#include <optional>

#include "kelm/calendars/jalali.hpp"

namespace kelm {

// 13 months: (7y + 1) mod 19 < 7.
bool is_hebrew_leap_year(std::int32_t year);

// Days from the epoch to the provisional new year of `year`.
std::int64_t hebrew_elapsed_days(std::int32_t year);

// Day number of 1 Tishri of `year`; hebrew_new_year(1) is 347998.
Jdn hebrew_new_year(std::int32_t year);

// 29 or 30. Month numbers outside 1..13 count as 30.
std::uint8_t hebrew_month_length(std::int32_t year, std::uint8_t month);

// Nothing for an impossible date: month 0, day 0, Adar II in a common year,
// a month above 13, or a day beyond the month.
std::optional<Jdn> hebrew_to_jdn(std::int32_t year, std::uint8_t month, std::uint8_t day);

}  // namespace kelm
