// Lunar months that begin with the observed crescent, from a fixed table of
// month lengths starting on 10 November 1999. Outside the table there are no
// lunar days.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "kelm/calendars/jalali.hpp"

namespace kelm {

// A month and day without a year; the field using it names the calendar.
struct MonthDay {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  friend constexpr bool operator==(MonthDay, MonthDay) = default;
};

inline constexpr Jdn kCrescentFirstDay = 2451493;  // 10 November 1999
inline constexpr std::size_t kCrescentMonths = 3986;

// Bit i (bit i % 8 of byte i / 8) is set when month i has 30 days, else 29.
extern const std::array<std::uint8_t, 499> CRESCENT_MONTH_BITS;

// Day 1..30 of the crescent month containing `jdn`; nothing outside the table.
std::optional<std::uint8_t> lunar_day_of(Jdn jdn);

// The first day in the Persian window from..to of `persian_year` whose lunar
// day is `lunar_day`, moved by `offset` days; nothing when the window is
// refused or empty, no day matches, or the result is not in Gregorian year
// `gregorian_year`.
std::optional<Jdn> crescent_date(std::int32_t persian_year, MonthDay from, MonthDay to,
                                 std::uint8_t lunar_day, std::int32_t offset,
                                 std::int32_t gregorian_year);

}  // namespace kelm
