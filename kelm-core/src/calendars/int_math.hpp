// Integer helpers shared by the calendar arithmetic.
#pragma once

#include <cstdint>

namespace kelm::detail {

// Quotient rounded towards minus infinity; b > 0.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Remainder in 0..b-1; b > 0.
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

// Gregorian date to day number in 64 bits, month and day unvalidated. Exact
// for every 32-bit year (|result| < 2^42), so callers can range-check before
// truncating to a `Jdn`.
constexpr std::int64_t gregorian_day(std::int64_t y, std::int64_t m, std::int64_t d) {
  const std::int64_t a = (14 - m) / 12;    // 1 for January and February, else 0 (m in 1..12)
  const std::int64_t yy = y + 4800 - a;    // years since March 4801 BC
  const std::int64_t mm = m + 12 * a - 3;  // months since March, 0..11
  return d + (153 * mm + 2) / 5 + 365 * yy + floor_div(yy, 4) - floor_div(yy, 100) +
         floor_div(yy, 400) - 32045;
}

}  // namespace kelm::detail
