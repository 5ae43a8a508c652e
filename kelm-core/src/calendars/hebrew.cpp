#include "kelm/calendars/hebrew.hpp"

#include "calendars/int_math.hpp"

namespace kelm {
namespace {

using detail::floor_div;
using detail::floor_mod;

// Years are widened to 64 bits so that y - 1 and y + 1 exist for every i32.
// For |y| < 2^31: months < 2^35, parts < 2^49, days < 2^40.
std::int64_t elapsed_days(std::int64_t y) {
  const std::int64_t months = floor_div(235 * y - 234, 19);  // months before year y
  const std::int64_t parts = 12084 + 13753 * months;         // molad in parts (1/25920 day)
  const std::int64_t days = 29 * months + floor_div(parts, 25920);
  // Postpone when the molad falls on Sunday, Wednesday or Friday.
  return floor_mod(3 * (days + 1), 7) < 3 ? days + 1 : days;
}

std::int64_t new_year(std::int64_t y) {
  const std::int64_t e = elapsed_days(y);
  std::int64_t correction = 0;
  if (elapsed_days(y + 1) - e == 356) {
    correction = 2;
  } else if (e - elapsed_days(y - 1) == 382) {
    correction = 1;
  }
  return 347998 + e + correction;
}

bool is_leap(std::int64_t y) {
  return floor_mod(7 * y + 1, 19) < 7;
}

// Month length given the year's length (353..355 or 383..385) and leap flag.
std::uint8_t month_length(std::int64_t year_length, bool leap, std::uint8_t month) {
  switch (month) {
    case 2:
    case 4:
    case 6:
    case 10:
    case 13:
      return 29;
    case 8:
      return year_length % 10 == 5 ? 30 : 29;
    case 9:
      return year_length % 10 == 3 ? 29 : 30;
    case 12:
      return leap ? 30 : 29;
    default:
      return 30;
  }
}

}  // namespace

bool is_hebrew_leap_year(std::int32_t year) {
  return is_leap(year);
}

std::int64_t hebrew_elapsed_days(std::int32_t year) {
  return elapsed_days(year);
}

Jdn hebrew_new_year(std::int32_t year) {
  return static_cast<Jdn>(new_year(year));
}

std::uint8_t hebrew_month_length(std::int32_t year, std::uint8_t month) {
  return month_length(new_year(std::int64_t{year} + 1) - new_year(year), is_leap(year), month);
}

std::optional<Jdn> hebrew_to_jdn(std::int32_t year, std::uint8_t month, std::uint8_t day) {
  const bool leap = is_leap(year);
  const std::uint8_t last_month = leap ? 13 : 12;
  if (month == 0 || day == 0 || month > last_month) return std::nullopt;

  const std::int64_t start = new_year(year);
  const std::int64_t year_length = new_year(std::int64_t{year} + 1) - start;
  if (day > month_length(year_length, leap, month)) return std::nullopt;

  std::int64_t jdn = start + day - 1;
  // Tishri (7) opens the year; Nisan..Elul (1..6) come after the last Adar.
  const auto stop = static_cast<std::uint8_t>(month >= 7 ? month : last_month + 1);
  for (std::uint8_t m = 7; m < stop; ++m)
    jdn += month_length(year_length, leap, m);
  if (month <= 6) {
    for (std::uint8_t m = 1; m < month; ++m)
      jdn += month_length(year_length, leap, m);
  }
  return static_cast<Jdn>(jdn);
}

}  // namespace kelm
