#include "kelm/calendars/easter.hpp"

#include "calendars/int_math.hpp"

namespace kelm {

using detail::floor_div;
using detail::floor_mod;

// The anonymous Gregorian algorithm (Meeus/Jones/Butcher), floor arithmetic.
Jdn gregorian_easter(std::int32_t year) {
  const std::int64_t y = year;
  const std::int64_t a = floor_mod(y, 19);   // place in the Metonic cycle
  const std::int64_t b = floor_div(y, 100);  // century
  const std::int64_t c = floor_mod(y, 100);  // year of the century
  const std::int64_t d = floor_div(b, 4);
  const std::int64_t e = floor_mod(b, 4);
  const std::int64_t f = floor_div(b + 8, 25);
  const std::int64_t g = floor_div(b - f + 1, 3);
  const std::int64_t h = floor_mod(19 * a + b - d - g + 15, 30);  // epact-based offset, 0..29
  const std::int64_t i = floor_div(c, 4);
  const std::int64_t k = floor_mod(c, 4);
  const std::int64_t l = floor_mod(32 + 2 * e + 2 * i - h - k, 7);  // to the Sunday, 0..6
  const std::int64_t m = floor_div(a + 11 * h + 22 * l, 451);
  const std::int64_t x = h + l - 7 * m + 114;  // 3 * 31 + 22 .. 4 * 31 + 25
  const auto month = static_cast<std::uint8_t>(x / 31);
  const auto day = static_cast<std::uint8_t>(x % 31 + 1);
  return gregorian_to_jdn(Ymd(year, month, day));
}

Jdn julian_easter(std::int32_t year) {
  const std::int64_t y = year;
  const std::int64_t a = floor_mod(y, 19);
  const std::int64_t d = floor_mod(19 * a + 15, 30);
  const std::int64_t e = floor_mod(2 * floor_mod(y, 4) + 4 * floor_mod(y, 7) - d + 34, 7);
  const std::int64_t x = d + e + 114;  // month x / 31 (3 or 4), day x % 31 + 1
  const std::int64_t april = x / 31 == 4 ? 31 : 0;
  // The Julian date's day number; the constant takes in the day's 1.
  const std::int64_t jdn = x % 31 + april + 365 * y + (y + 4800) / 4 + 1719918;
  return static_cast<Jdn>(jdn);
}

}  // namespace kelm
