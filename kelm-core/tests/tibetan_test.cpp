#include "kelm/calendars/tibetan.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "../src/calendars/rational.hpp"

namespace kelm {
namespace {

Jdn greg(std::int32_t y, std::uint8_t m, std::uint8_t d) {
  return gregorian_to_jdn(Ymd(y, m, d));
}

TEST(Rational, StaysReducedWithPositiveDenominator) {
  using detail::Rational;
  EXPECT_EQ(Rational(6, -4), Rational(-3, 2));
  EXPECT_EQ(Rational(-3, 2).den(), 2);
  EXPECT_EQ(Rational(1, 6) + Rational(1, 3), Rational(1, 2));
  EXPECT_EQ(Rational(1, 6) - Rational(1, 2), Rational(-1, 3));
  EXPECT_EQ(Rational(4, 9) * Rational(3, 8), Rational(1, 6));
  EXPECT_EQ(Rational(-7, 2).floor(), -4);
  EXPECT_EQ(Rational(7, 2).floor(), 3);
  EXPECT_EQ(Rational(-4, 2).floor(), -2);
  EXPECT_EQ(Rational(-7, 2).fraction(), Rational(1, 2));
  EXPECT_EQ(Rational(0, 5), Rational(0, 1));
}

TEST(Tibetan, NewYears) {
  const Ymd losar[] = {Ymd(2018, 2, 16), Ymd(2019, 2, 5),  Ymd(2020, 2, 24),
                       Ymd(2021, 2, 12), Ymd(2022, 3, 3),  Ymd(2023, 2, 21),
                       Ymd(2024, 2, 10), Ymd(2025, 2, 28), Ymd(2026, 2, 18)};
  for (const Ymd day : losar) {
    EXPECT_EQ(tibetan_new_year(day.year()), gregorian_to_jdn(day)) << day.year();
    EXPECT_EQ(tibetan_to_jdn(day.year(), 1, 1), gregorian_to_jdn(day)) << day.year();
  }
}

TEST(Tibetan, KnownDates) {
  struct Case {
    std::int32_t year;
    std::uint8_t month, day;
    Jdn expected;
  };
  const Case cases[] = {
      {2024, 4, 15, greg(2024, 5, 23)},  // Saga Dawa Düchen
      {2023, 4, 15, greg(2023, 6, 4)},  {2025, 4, 15, greg(2025, 6, 11)},
      {2024, 6, 1, greg(2024, 7, 6)},    // the first of two sixth months
      {2024, 2, 14, greg(2024, 3, 23)},  // doubled day: the first of its two days
      {2024, 2, 15, greg(2024, 3, 25)}, {2024, 2, 3, greg(2024, 3, 13)},
      {2024, 2, 4, greg(2024, 3, 13)},  // skipped day: same as the day before
      {2024, 2, 5, greg(2024, 3, 14)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tibetan_to_jdn(c.year, c.month, c.day), c.expected)
        << c.year << "/" << int{c.month} << "/" << int{c.day};
  }
  // Around the doubled day 14: lunar day 13 ends on 22 March, 14 on 24 March.
  const std::int64_t n = tibetan_month_count(2024, 2).count;
  EXPECT_EQ(tibetan_true_date(13, n), greg(2024, 3, 22));
  EXPECT_EQ(tibetan_true_date(14, n), greg(2024, 3, 24));
}

TEST(Tibetan, LeapMonths) {
  const TibetanMonth sixth = tibetan_month_count(2024, 6);
  EXPECT_TRUE(sixth.leap);
  EXPECT_FALSE(tibetan_month_count(2024, 5).leap);
  EXPECT_FALSE(tibetan_month_count(2024, 7).leap);
  EXPECT_TRUE(tibetan_month_count(2021, 9).leap);
  EXPECT_TRUE(tibetan_month_count(2019, 1).leap);
  // The second sixth month (count + 1) begins on 5 August 2024; the month
  // after the doubled one follows it directly.
  EXPECT_EQ(tibetan_true_date(30, sixth.count) + 1, greg(2024, 8, 5));
  EXPECT_EQ(tibetan_month_count(2024, 7).count, sixth.count + 2);
  EXPECT_EQ(tibetan_month_count(2024, 5).count, sixth.count - 1);
}

TEST(Tibetan, RefusedDates) {
  const std::uint8_t bad[][2] = {{13, 1}, {0, 1}, {1, 31}, {1, 0}, {255, 255}};
  for (const auto& md : bad) {
    EXPECT_FALSE(tibetan_to_jdn(2024, md[0], md[1])) << int{md[0]} << "/" << int{md[1]};
  }
}

// Lunar days end one civil day apart, two across a doubled day and none
// across a skipped one; years follow each other without gaps.
TEST(Tibetan, DaysAdvanceByZeroToTwo) {
  for (std::int32_t y = 1900; y <= 2200; ++y) {
    const std::int64_t first = tibetan_month_count(y, 1).count;
    const std::int64_t next_year = tibetan_month_count(y + 1, 1).count;
    ASSERT_TRUE(next_year - first == 12 || next_year - first == 13) << y;
    Jdn previous = tibetan_true_date(30, first - 1);
    ASSERT_EQ(previous + 1, tibetan_new_year(y)) << y;
    for (std::int64_t n = first; n < next_year; ++n) {
      for (std::int32_t d = 1; d <= 30; ++d) {
        const Jdn end = tibetan_true_date(d, n);
        ASSERT_GE(end - previous, 0) << y << " " << n << " " << d;
        ASSERT_LE(end - previous, 2) << y << " " << n << " " << d;
        previous = end;
      }
    }
  }
}

// Every 32-bit year runs without overflow (the sanitizer build checks).
TEST(Tibetan, TotalOnExtremeYears) {
  for (const std::int32_t y : {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX - 1, INT32_MAX}) {
    static_cast<void>(tibetan_new_year(y));
    for (std::uint8_t m = 1; m <= 12; ++m) {
      EXPECT_TRUE(tibetan_to_jdn(y, m, 1));
      EXPECT_TRUE(tibetan_to_jdn(y, m, 30));
    }
  }
  static_cast<void>(tibetan_true_date(INT32_MAX, INT64_MAX));
  static_cast<void>(tibetan_true_date(INT32_MIN, INT64_MIN));
}

}  // namespace
}  // namespace kelm
