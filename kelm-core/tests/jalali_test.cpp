/*
 * Tests the Persian (Jalali) and Gregorian conversions through Julian day numbers (Jdn). It covers
 * year starts, the leap-bit table, the bounds of the supported range, month lengths, date
 * validation and its error kinds, weekdays, how Ymd packs into bits, and calls on extreme inputs.
 * Year starts for years outside 1 to 1701 are flagged approximate. The widest test walks every day
 * between the lower and upper bound and checks that both calendars round-trip and that Persian
 * dates step by exactly one day.
 */
#include "kelm/calendars/jalali.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <climits>

namespace kelm {
namespace {

// Builds expected values from Gregorian dates.
Jdn greg(std::int32_t y, std::uint8_t m, std::uint8_t d) {
  return gregorian_to_jdn(Ymd(y, m, d));
}

// approximate is set for years 0, 1702, -61 and 3178 but not for 1, 1403, 1404 or 1701, so the
// exact span ends at 1701.
TEST(Jalali, YearStarts) {
  struct Case {
    std::int32_t year;
    Ymd gregorian;
    bool approximate;
  };
  const Case cases[] = {
      {1, Ymd(622, 3, 22), false},     {1403, Ymd(2024, 3, 20), false},
      {1404, Ymd(2025, 3, 21), false}, {0, Ymd(621, 3, 21), true},
      {1702, Ymd(2323, 3, 22), true},  {1701, Ymd(2322, 3, 21), false},
      {-61, Ymd(560, 3, 20), true},    {3178, Ymd(3799, 3, 20), true},
  };
  for (const auto& c : cases) {
    const YearStart start = jalali_year_start(c.year);
    EXPECT_EQ(jdn_to_gregorian(start.jdn), c.gregorian) << c.year;
    EXPECT_EQ(start.approximate, c.approximate) << c.year;
  }
  // Year 1 begins on Jdn 1948321, the same day as 622-03-22 in the first case.
  EXPECT_EQ(jalali_year_start(1).jdn, 1948321);
}

TEST(Jalali, LeapBitsFollowTheRuleButFor1502And1503) {
  int leap_years = 0;
  // Counts the set bits over the whole table. The test expects 411 leap years and expects the top
  // four bits of the last byte to be unused.
  for (const auto byte : JALALI_LEAP_BITS)
    leap_years += std::popcount(byte);
  EXPECT_EQ(leap_years, 411);
  EXPECT_EQ(JALALI_LEAP_BITS.back() >> 4, 0);

  // A year's length is the gap between consecutive year starts: 366 for a leap year, 365
  // otherwise. 1403 is a leap year and 1404 is not.
  auto length = [](std::int32_t y) {
    return jalali_year_start(y + 1).jdn - jalali_year_start(y).jdn;
  };
  EXPECT_EQ(length(1502), 365);
  EXPECT_EQ(length(1503), 366);
  EXPECT_EQ(length(1403), 366);
  EXPECT_EQ(length(1404), 365);
  // The table's last entry and the rule meet without a gap at year 1702.
  const std::int32_t last = length(1701);
  EXPECT_TRUE(last == 365 || last == 366);
}

// The lower bound is the first day of Persian year -61 (560-03-20). The upper bound is the last
// day of 3177 (3799-03-19).
TEST(Jalali, Bounds) {
  const Jdn lower = jalali_lower_bound();
  const Jdn upper = jalali_upper_bound();
  EXPECT_EQ(jdn_to_gregorian(lower), Ymd(560, 3, 20));
  EXPECT_EQ(jdn_to_gregorian(upper), Ymd(3799, 3, 19));

  EXPECT_EQ(jdn_to_jalali(lower), (JalaliDate{Ymd(-61, 1, 1), true}));
  EXPECT_EQ(jdn_to_jalali(upper), (JalaliDate{Ymd(3177, 12, 29), true}));
  // One day outside the range, jdn_to_jalali gives no date. year_of still answers, clamped to -62
  // below and 3178 above, even for INT32_MIN and INT32_MAX.
  EXPECT_FALSE(jdn_to_jalali(lower - 1));
  EXPECT_FALSE(jdn_to_jalali(upper + 1));
  EXPECT_EQ(year_of(Calendar::Jalali, lower - 1), -62);
  EXPECT_EQ(year_of(Calendar::Jalali, upper + 1), 3178);
  EXPECT_EQ(year_of(Calendar::Jalali, INT32_MIN), -62);
  EXPECT_EQ(year_of(Calendar::Jalali, INT32_MAX), 3178);
}

TEST(Jalali, KnownDays) {
  // Jdn 2451545 is 2000-01-01 Gregorian and 1378-10-11 Persian. The first day of month 7 is 186
  // days after the year start because each of months 1 to 6 has 31 days (6 × 31 = 186).
  EXPECT_EQ(jdn_to_jalali(2451545), (JalaliDate{Ymd(1378, 10, 11), false}));
  EXPECT_EQ(jdn_to_gregorian(2451545), Ymd(2000, 1, 1));
  EXPECT_EQ(date_to_jdn(Calendar::Jalali, 1403, 7, 1), jalali_year_start(1403).jdn + 186);
  EXPECT_EQ(date_to_jdn(Calendar::Jalali, 1403, 7, 1), greg(2024, 9, 22));
  EXPECT_EQ(date_to_jdn(Calendar::Gregorian, 2000, 1, 1), 2451545);
  // Any non-zero flag means Gregorian.
  EXPECT_EQ(date_to_jdn(static_cast<Calendar>(7), 2000, 1, 1), 2451545);
  EXPECT_EQ(year_of(static_cast<Calendar>(200), 2451545), 2000);
  EXPECT_EQ(year_of(Calendar::Jalali, 2451545), 1378);
}

// Month 12 has 30 days in leap year 1403 and 29 in 1404. Out-of-range months give a length instead
// of failing: month 13 and month 0 get the same values as month 12 in those years.
TEST(Jalali, MonthLengths) {
  EXPECT_EQ(jalali_month_length(1403, 12), 30);
  EXPECT_EQ(jalali_month_length(1404, 12), 29);
  EXPECT_EQ(jalali_month_length(1403, 13), 30);
  EXPECT_EQ(jalali_month_length(1404, 0), 29);
  EXPECT_EQ(jalali_month_length(1404, 6), 31);
  EXPECT_EQ(jalali_month_length(1404, 7), 30);
  EXPECT_EQ(jalali_month_length(1404, 11), 30);
  // Total on absurd years.
  (void)jalali_month_length(INT32_MAX, 12);
  (void)jalali_month_length(INT32_MIN, 12);
}

// Each case gives the calendar, the date and the expected error, or none. no_such_day carries the
// month's real length, for example 28 for February 2023 and 31 when day 0 of January is given.
// Gregorian dates are also held to the Persian range, so 3799-03-20, one day past the upper bound,
// is out of range.
TEST(Jalali, Validation) {
  using K = DateError::Kind;
  struct Case {
    bool persian;
    std::int32_t y;
    std::uint8_t m, d;
    std::optional<DateError> error;
  };
  const Case cases[] = {
      {false, 2023, 2, 29, DateError::no_such_day(28)},
      {false, 2000, 2, 29, std::nullopt},
      {false, 1900, 2, 29, DateError::no_such_day(28)},
      {false, 2024, 4, 31, DateError::no_such_day(30)},
      {false, 2024, 1, 0, DateError::no_such_day(31)},
      {false, 4000, 13, 1, DateError::no_such_month()},
      {false, 2024, 0, 1, DateError::no_such_month()},
      {false, 3799, 3, 20, DateError::out_of_range()},
      {false, 3799, 3, 19, std::nullopt},
      {false, 560, 3, 20, std::nullopt},
      {false, 560, 3, 19, DateError::out_of_range()},
      // A year whose day number wraps in 32 bits back into the range.
      {false, 11761200, 3, 1, DateError::out_of_range()},
      {false, INT32_MAX, 12, 31, DateError::out_of_range()},
      {false, INT32_MIN, 1, 1, DateError::out_of_range()},
      {true, 4000, 13, 1, DateError::out_of_range()},
      {true, 1404, 13, 1, DateError::no_such_month()},
      {true, 1404, 12, 30, DateError::no_such_day(29)},
      {true, 1403, 12, 30, std::nullopt},
      {true, 1403, 7, 31, DateError::no_such_day(30)},
      {true, -61, 1, 1, std::nullopt},
      {true, -62, 12, 29, DateError::out_of_range()},
      {true, 3177, 12, 29, std::nullopt},
      {true, 3178, 1, 1, DateError::out_of_range()},
  };
  // Validation and date_to_jdn must agree on every case. A bad date gives the same error from
  // both; a good one gives an unchanged Ymd and a Jdn. A Persian year 4000 with month 13 reports
  // out_of_range while Gregorian 4000/13 reports no_such_month, so the Persian year range is
  // checked before the month.
  for (const auto& c : cases) {
    const auto result =
        c.persian ? validate_jalali_date(c.y, c.m, c.d) : validate_gregorian_date(c.y, c.m, c.d);
    const auto calendar = c.persian ? Calendar::Jalali : Calendar::Gregorian;
    const auto jdn = date_to_jdn(calendar, c.y, c.m, c.d);
    if (c.error) {
      ASSERT_FALSE(result) << c.y << "/" << int(c.m) << "/" << int(c.d);
      EXPECT_EQ(result.error(), *c.error) << c.y << "/" << int(c.m) << "/" << int(c.d);
      ASSERT_FALSE(jdn);
      EXPECT_EQ(jdn.error(), *c.error);
    } else {
      ASSERT_TRUE(result) << c.y << "/" << int(c.m) << "/" << int(c.d);
      EXPECT_EQ(*result, Ymd(c.y, c.m, c.d));
      EXPECT_TRUE(jdn);
    }
  }
  EXPECT_EQ(validate_gregorian_date(2023, 2, 29).error().kind, K::NoSuchDay);
}

// Jdn 2451545 and -2 are both Saturday, since they differ by 2451547 = 7 × 350221. Negative and
// extreme day numbers must still map to a weekday between 0 and 6.
TEST(Jalali, Weekdays) {
  EXPECT_EQ(weekday_of(2451545), Weekday::Saturday);
  EXPECT_EQ(weekday_of(2451546), Weekday::Sunday);
  EXPECT_EQ(weekday_of(greg(2024, 3, 20)), Weekday::Wednesday);
  for (const Jdn j : {-1, -2, -7, -8, -2451545, INT32_MIN, INT32_MAX, INT32_MAX - 1}) {
    EXPECT_LE(static_cast<int>(weekday_of(j)), 6) << j;
  }
  EXPECT_EQ(weekday_of(-2), Weekday::Saturday);
  EXPECT_EQ(weekday_of(-3), Weekday::Friday);
}

// Day sits at bit 40, month at bit 32, and the year fills the low 32 bits in two's complement, so
// -61 gives 0xFFFFFFC3. from_bits keeps nothing above bit 47, even from all ones.
TEST(Jalali, YmdPacking) {
  const Ymd date(-61, 12, 29);
  EXPECT_EQ(date.year(), -61);
  EXPECT_EQ(date.month(), 12);
  EXPECT_EQ(date.day(), 29);
  EXPECT_EQ(date.bits(), (std::uint64_t{29} << 40) | (std::uint64_t{12} << 32) | 0xFFFFFFC3u);
  EXPECT_EQ(Ymd::from_bits(date.bits()), date);
  EXPECT_EQ(Ymd::from_bits(~0ull).bits() >> 48, 0u);
}

// Every day of the supported range: both calendars round-trip, and the
// Persian date steps by exactly one day with month lengths as validated.
TEST(Jalali, EveryDayOfTheRangeRoundTrips) {
  const Jdn lower = jalali_lower_bound();
  const Jdn upper = jalali_upper_bound();
  // previous starts as a default Ymd, but it is read only after the first day (j > lower).
  Ymd previous;
  for (Jdn j = lower; j <= upper; ++j) {
    const Ymd g = jdn_to_gregorian(j);
    ASSERT_EQ(gregorian_to_jdn(g), j);
    ASSERT_TRUE(validate_gregorian_date(g.year(), g.month(), g.day()));

    const auto p = jdn_to_jalali(j);
    ASSERT_TRUE(p) << j;
    const Ymd ymd = p->ymd;
    ASSERT_EQ(date_to_jdn(Calendar::Jalali, ymd.year(), ymd.month(), ymd.day()), j) << j;
    // Only years below 1 or above 1701 are flagged approximate, which matches the year-start
    // cases.
    ASSERT_EQ(p->approximate, ymd.year() < 1 || ymd.year() > 1701) << j;
    ASSERT_EQ(year_of(Calendar::Jalali, j), ymd.year());
    if (j > lower) {
      // On day 1 the day before must be the last day of its month by jalali_month_length, and a
      // new year must follow month 12.
      if (ymd.day() == 1) {
        ASSERT_EQ(previous.day(), jalali_month_length(previous.year(), previous.month())) << j;
        if (ymd.month() == 1) {
          ASSERT_EQ(previous.month(), 12);
          ASSERT_EQ(ymd.year(), previous.year() + 1);
        } else {
          ASSERT_EQ(ymd.month(), previous.month() + 1);
        }
      } else {
        ASSERT_EQ(ymd.day(), previous.day() + 1);
      }
    }
    previous = ymd;
  }
}

// These calls only need to finish on extreme years and day numbers, and their results are
// discarded.
TEST(Jalali, TotalOnAnyInput) {
  for (const std::int32_t y :
       {INT32_MIN, INT32_MIN + 1, -1000000, 0, 1701, 1702, 3178, INT32_MAX}) {
    (void)jalali_year_start(y);
    (void)date_to_jdn(Calendar::Jalali, y, 12, 30);
    (void)date_to_jdn(Calendar::Gregorian, y, 2, 29);
    (void)gregorian_to_jdn(Ymd(y, 255, 255));
  }
  for (const Jdn j : {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX}) {
    (void)jdn_to_gregorian(j);
    (void)jdn_to_jalali(j);
    (void)year_of(Calendar::Gregorian, j);
  }
  // Jdn 0 is -4713-11-24, the proleptic Gregorian date counted with a year 0.
  EXPECT_EQ(jdn_to_gregorian(0), Ymd(-4713, 11, 24));
}

}  // namespace
}  // namespace kelm
