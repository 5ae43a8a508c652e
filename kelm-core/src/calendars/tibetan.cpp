#include "kelm/calendars/tibetan.hpp"

#include <array>

#include "calendars/int_math.hpp"
#include "calendars/rational.hpp"

namespace kelm {
namespace {

using detail::floor_div;
using detail::floor_mod;
using detail::Int128;
using detail::Rational;

// Mean motions per month (…1) and per lunar day (…2), and epochs (…0).
constexpr Rational m1{167025, 5656};  // mean lunar month, days
constexpr Rational m2{11135, 11312};  // mean lunar day, days (m1 / 30)
constexpr Rational m0{11399678439, 5656};
constexpr Rational s1{65, 804};  // mean sun, revolutions
constexpr Rational s2{13, 4824};
constexpr Rational s0{743, 804};
constexpr Rational a1{253, 3528};  // moon anomaly, revolutions
constexpr Rational a2{1, 28};
constexpr Rational a0{475, 3528};

constexpr std::array<Int128, 8> kMoonTable = {0, 5, 10, 15, 19, 22, 24, 25};
constexpr std::array<Int128, 4> kSunTable = {0, 6, 10, 11};

// Table value at integer k: the quarter wave mirrored about q and negated in
// the second half of each period of 4q.
template <std::size_t N>
Int128 table_value(const std::array<Int128, N>& table, Int128 k) {
  constexpr Int128 q = N - 1;
  const Int128 r = k % (4 * q);  // k >= 0 here
  const Int128 r2 = r % (2 * q);
  const Int128 index = r2 > q ? 2 * q - r2 : r2;
  const Int128 value = table[static_cast<std::size_t>(index)];
  return r < 2 * q ? value : -value;
}

// Linear interpolation between the table values around x; 0 <= x < 4q.
template <std::size_t N>
Rational interpolate(const std::array<Int128, N>& table, Rational x) {
  const Int128 i = x.floor();
  const Int128 low = table_value(table, i);
  const Int128 high = table_value(table, i + 1);
  return Rational(low) + x.fraction() * Rational(high - low);
}

}  // namespace

TibetanMonth tibetan_month_count(std::int32_t year, std::uint8_t month) {
  const std::int64_t f = 12 * std::int64_t{year} + month;  // |f| < 2^35
  const std::int64_t phase = floor_mod(2 * f - 19289, 65);
  const bool leap = phase == 48 || phase == 49;
  const std::int64_t count = floor_div(67 * f - 648147, 65) - (leap ? 1 : 0);
  return {count, leap};
}

// For 32-bit years |count| < 2^35 and every numerator, denominator and cross
// product stays below 2^68; for any 64-bit count below 2^96 (the extreme-year
// tests run both under the sanitizer). __int128 holds 2^127.
Jdn tibetan_true_date(std::int32_t lunar_day, std::int64_t count) {
  const Rational n(count);
  const Rational d(lunar_day);
  const Rational mean = n * m1 + d * m2 + m0;
  const Rational sun = n * s1 + d * s2 + s0;
  const Rational anomaly = n * a1 + d * a2 + a0;
  const Rational moon_equation = interpolate(kMoonTable, Rational(28) * anomaly.fraction());
  const Rational sun_equation =
      interpolate(kSunTable, Rational(12) * (sun - Rational(1, 4)).fraction());
  const Rational sixtieth(1, 60);
  const Rational true_date = mean + moon_equation * sixtieth - sun_equation * sixtieth;
  return static_cast<Jdn>(true_date.floor());
}

std::optional<Jdn> tibetan_to_jdn(std::int32_t year, std::uint8_t month, std::uint8_t day) {
  if (month < 1 || month > 12 || day < 1 || day > 30) return std::nullopt;
  const std::int64_t n = tibetan_month_count(year, month).count;
  const Jdn end = tibetan_true_date(day, n);
  const Jdn previous_end = day == 1 ? tibetan_true_date(30, n - 1) : tibetan_true_date(day - 1, n);
  // A doubled day spans two civil days; the first of them is the date. The
  // difference is taken in 64 bits so a wrapped day number cannot overflow.
  if (std::int64_t{end} - previous_end == 2) return end - 1;
  return end;
}

Jdn tibetan_new_year(std::int32_t year) {
  // The last month 12 of the previous year, without the leap correction.
  const std::int64_t count = floor_div(804 * std::int64_t{year} - 648147, 65);
  return static_cast<Jdn>(std::int64_t{tibetan_true_date(30, count)} + 1);
}

}  // namespace kelm
