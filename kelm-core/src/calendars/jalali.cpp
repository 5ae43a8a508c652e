/*
 * Converts day numbers to and from Gregorian and Persian (Jalali) dates. A Persian year's first
 * day comes from a compile-time table for years 1 to 1701, built from the 33-year rule with two
 * overridden years. For other years it comes from the rule itself and is flagged approximate.
 * Day-to-date conversion guesses the year from the Gregorian year, corrects it against these
 * starts and splits the rest into months. Both calendars accept only days from the start of
 * kJalaliMinYear to the end of kJalaliMaxYear.
 */
#include "kelm/calendars/jalali.hpp"

#include "calendars/int_math.hpp"

namespace kelm {
namespace {

using detail::floor_div;
using detail::floor_mod;
using detail::gregorian_day;

// The 33-year rule, all arithmetic in wrapping signed 32 bits as the rule is
// defined; it runs for any year and validates nothing.
constexpr Jdn year_start_by_rule(std::int32_t y) {
  // The cast keeps the low 32 bits (modular since C++20), the wrapping the rule is defined with.
  auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
  std::int32_t jp = JALALI_BREAKS[0];
  std::int32_t leap_j = -14;
  std::int32_t jump = 0;
  // Sums the leap days of each whole period between break years below y; jump ends as the length
  // of the period holding y, or of the last period when y is past every break.
  for (std::size_t i = 1; i < JALALI_BREAKS.size(); ++i) {
    const std::int32_t jm = JALALI_BREAKS[i];
    jump = jm - jp;
    if (y < jm) break;
    // Eight leap years per 33 years, then one per four of the rest.
    leap_j += 8 * (jump / 33) + ((jump % 33) / 4);
    jp = jm;
  }
  const std::int32_t n = wrap(std::int64_t{y} - jp);
  // The n years into the current period count at the same rates, a partial four-year group rounded
  // up.
  leap_j = wrap(std::int64_t{leap_j} + 8 * std::int64_t{n / 33} + ((n % 33) + 3) / 4);
  // When jump is 33k + 4, one more leap day is counted for the year four years before jp + jump.
  if (jump % 33 == 4 && std::int64_t{jump} - n == 4) leap_j = wrap(std::int64_t{leap_j} + 1);
  const std::int32_t gy = wrap(std::int64_t{y} + 621);
  const std::int64_t march1 = wrap(gregorian_day(gy, 3, 1));
  return wrap(march1 + leap_j - gy / 4 + ((std::int64_t{gy / 100} + 1) * 3) / 4 + 169);
}

constexpr std::int32_t kTableYears = 1701;  // years 1..1701 come from the table

// Leap bits follow the rule, except that 1502 is common and 1503 leap.
constexpr std::array<std::uint8_t, 213> build_leap_bits() {
  std::array<std::uint8_t, 213> bits{};
  // Bit i is year i + 1; years 1 to 1700 fix all 1701 starts, and 213 bytes hold 1704 bits.
  for (std::int32_t i = 0; i < 1700; ++i) {
    const std::int32_t year = i + 1;
    bool leap = year_start_by_rule(year + 1) - year_start_by_rule(year) == 366;
    if (year == 1502) leap = false;
    if (year == 1503) leap = true;
    if (leap) bits[i / 8] = static_cast<std::uint8_t>(bits[i / 8] | (1u << (i % 8)));
  }
  return bits;
}

}  // namespace

constinit const std::array<std::uint8_t, 213> JALALI_LEAP_BITS = build_leap_bits();

namespace {

// Built at compile time, so there is nothing to initialise or lock at run time.
constexpr std::array<Jdn, kTableYears> build_year_starts() {
  const auto bits = build_leap_bits();
  std::array<Jdn, kTableYears> starts{};
  // 1 Farvardin of year 1; each next start adds 365 plus year k + 1's leap bit.
  starts[0] = 1948321;
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    starts[k + 1] = starts[k] + 365 + ((bits[k / 8] >> (k % 8)) & 1);
  }
  return starts;
}

constexpr std::array<Jdn, kTableYears> kYearStarts = build_year_starts();
constexpr Jdn kLowerBound = year_start_by_rule(kJalaliMinYear);
constexpr Jdn kUpperBound = year_start_by_rule(kJalaliMaxYear + 1) - 1;

static_assert(kYearStarts[0] == 1948321);
static_assert(kLowerBound == 1925675);  // 20 March 560
static_assert(kUpperBound == 3108694);  // 19 March 3799

constexpr std::uint8_t kGregorianMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr bool gregorian_leap(std::int32_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days from one Persian new year to the next, in wrapping 32-bit arithmetic.
std::int32_t jalali_year_length(std::int32_t y) {
  // Unsigned addition lets year INT32_MAX wrap to INT32_MIN instead of overflowing.
  const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(y) + 1u);
  return static_cast<std::int32_t>(std::int64_t{jalali_year_start(next).jdn} -
                                   jalali_year_start(y).jdn);
}

}  // namespace

YearStart jalali_year_start(std::int32_t year) {
  // Table years are exact; any other year comes from the rule and is marked approximate.
  if (year >= 1 && year <= kTableYears)
    return {kYearStarts[static_cast<std::size_t>(year - 1)], false};
  return {year_start_by_rule(year), true};
}

Jdn jalali_lower_bound() {
  return kLowerBound;
}
Jdn jalali_upper_bound() {
  return kUpperBound;
}

Jdn gregorian_to_jdn(Ymd date) {
  return static_cast<Jdn>(gregorian_day(date.year(), date.month(), date.day()));
}

Ymd jdn_to_gregorian(Jdn jdn) {
  const std::int64_t a = std::int64_t{jdn} + 32044;
  const std::int64_t b = floor_div(4 * a + 3, 146097);  // 400-year eras
  const std::int64_t c = a - floor_div(146097 * b, 4);  // day of era
  const std::int64_t d = floor_div(4 * c + 3, 1461);    // 4-year cycles
  const std::int64_t e = c - floor_div(1461 * d, 4);    // day of cycle, 0..365
  const std::int64_t m = floor_div(5 * e + 2, 153);     // month from March, 0..11
  const auto day = static_cast<std::uint8_t>(e - floor_div(153 * m + 2, 5) + 1);
  // Months counted from March map back to 3..12, and m of 10 or 11 (January, February) also moves
  // the year up by one.
  const auto month = static_cast<std::uint8_t>(m + 3 - 12 * floor_div(m, 10));
  const auto year = static_cast<std::int32_t>(100 * b + d - 4800 + floor_div(m, 10));
  return Ymd(year, month, day);
}

std::optional<JalaliDate> jdn_to_jalali(Jdn jdn) {
  if (jdn < kLowerBound || jdn > kUpperBound) return std::nullopt;
  // At most one year off, so two or three year starts settle it.
  std::int32_t y = jdn_to_gregorian(jdn).year() - 621;
  // Steps down without asking for a year below kJalaliMinYear: reaching kJalaliMinYear + 1 settles
  // on kJalaliMinYear, whose start kLowerBound is not after jdn.
  if (y >= kJalaliMinYear + 1) {
    while (jdn < jalali_year_start(y).jdn) {
      if (y > kJalaliMinYear + 1) {
        --y;
      } else {
        y = kJalaliMinYear;
        break;
      }
    }
  }
  // cap is never below y, so the upward walk never steps past kJalaliMaxYear, which kUpperBound
  // ends.
  const std::int32_t cap = y > kJalaliMaxYear ? y : kJalaliMaxYear;
  while (y + 1 <= cap && jalali_year_start(y + 1).jdn <= jdn)
    ++y;

  const YearStart start = jalali_year_start(y);
  const std::int32_t d = jdn - start.jdn;  // 0 on 1 Farvardin
  std::uint8_t month, day;
  // Months 1 to 6 have 31 days, 186 in all, and months 7 to 12 have 30: d = 200 gives month (200 -
  // 186) / 30 + 7 = 7, day 15.
  if (d < 186) {
    month = static_cast<std::uint8_t>(d / 31 + 1);
    day = static_cast<std::uint8_t>(d % 31 + 1);
  } else {
    month = static_cast<std::uint8_t>((d - 186) / 30 + 7);
    day = static_cast<std::uint8_t>((d - 186) % 30 + 1);
  }
  return JalaliDate{Ymd(y, month, day), start.approximate};
}

std::int32_t year_of(Calendar calendar, Jdn jdn) {
  if (calendar != Calendar::Jalali) return jdn_to_gregorian(jdn).year();
  if (const auto date = jdn_to_jalali(jdn)) return date->ymd.year();
  // Out of range, the year just past the nearer bound is returned, never one inside it.
  return jdn < kLowerBound ? kJalaliMinYear - 1 : kJalaliMaxYear + 1;
}

std::uint8_t gregorian_month_length(std::int32_t year, std::uint8_t month) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && gregorian_leap(year)) return 29;
  return kGregorianMonthDays[month - 1];
}

std::expected<Ymd, DateError> validate_gregorian_date(std::int32_t year, std::uint8_t month,
                                                      std::uint8_t day) {
  if (month < 1 || month > 12) return std::unexpected(DateError::no_such_month());
  const std::uint8_t length = gregorian_month_length(year, month);
  if (day == 0 || day > length) return std::unexpected(DateError::no_such_day(length));
  // Checked before truncation to 32 bits, so a far-out year cannot wrap back
  // into the range and pass.
  const std::int64_t jdn = gregorian_day(year, month, day);
  // A Gregorian date must also fall within the Persian calendar's day range.
  if (jdn < kLowerBound || jdn > kUpperBound) return std::unexpected(DateError::out_of_range());
  return Ymd(year, month, day);
}

std::expected<Ymd, DateError> validate_jalali_date(std::int32_t year, std::uint8_t month,
                                                   std::uint8_t day) {
  if (year < kJalaliMinYear || year > kJalaliMaxYear) {
    return std::unexpected(DateError::out_of_range());
  }
  if (month < 1 || month > 12) return std::unexpected(DateError::no_such_month());
  const std::uint8_t length = jalali_month_length(year, month);
  if (day == 0 || day > length) return std::unexpected(DateError::no_such_day(length));
  return Ymd(year, month, day);
}

std::uint8_t jalali_month_length(std::int32_t year, std::uint8_t month) {
  if (month >= 1 && month <= 6) return 31;
  if (month >= 7 && month <= 11) return 30;
  // Esfand has 30 days in a 366-day year, else 29.
  return jalali_year_length(year) == 366 ? 30 : 29;
}

std::expected<Jdn, DateError> date_to_jdn(Calendar calendar, std::int32_t year, std::uint8_t month,
                                          std::uint8_t day) {
  if (calendar != Calendar::Jalali) {
    const auto valid = validate_gregorian_date(year, month, day);
    if (!valid) return std::unexpected(valid.error());
    return gregorian_to_jdn(*valid);
  }
  const auto valid = validate_jalali_date(year, month, day);
  if (!valid) return std::unexpected(valid.error());
  const std::int32_t m = month;
  // Months 1 to 6 take 31 days each and later ones 186 + 30 * (m - 7), that is 30m - 24; month 12
  // starts 336 days in.
  const std::int32_t before_month = m <= 7 ? 31 * (m - 1) : 30 * m - 24;
  return jalali_year_start(year).jdn + before_month + day - 1;
}

Weekday weekday_of(Jdn jdn) {
  // floor_mod keeps negative day numbers in 0..6; 1 January 2000, a Saturday, is JDN 2451545, and
  // 2451547 mod 7 = 0.
  return static_cast<Weekday>(floor_mod(std::int64_t{jdn} + 2, 7));
}

}  // namespace kelm
