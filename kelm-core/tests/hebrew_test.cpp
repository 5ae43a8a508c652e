#include "kelm/calendars/hebrew.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "fixture.hpp"

namespace kelm {
namespace {

Jdn greg(std::int32_t y, std::uint8_t m, std::uint8_t d) {
  return gregorian_to_jdn(Ymd(y, m, d));
}

std::int64_t year_length(std::int32_t y) {
  return std::int64_t{hebrew_new_year(y + 1)} - hebrew_new_year(y);
}

TEST(Hebrew, KnownDates) {
  struct Case {
    std::int32_t year;
    std::uint8_t month, day;
    Jdn expected;
  };
  const Case cases[] = {
      {5785, 7, 1, greg(2024, 10, 3)},    // Rosh Hashanah
      {5784, 1, 15, greg(2024, 4, 23)},   // Pesach
      {5784, 13, 14, greg(2024, 3, 24)},  // Purim in a leap year
      {5785, 9, 25, greg(2024, 12, 26)},  // Hanukkah
      {5784, 6, 29, greg(2024, 10, 2)},   // last day of the year
      {5784, 12, 30, greg(2024, 3, 10)},  // Adar I has 30 days in a leap year
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hebrew_to_jdn(c.year, c.month, c.day), c.expected)
        << c.year << "/" << int{c.month} << "/" << int{c.day};
  }
  EXPECT_EQ(hebrew_new_year(1), 347998);
}

TEST(Hebrew, ImpossibleDates) {
  struct Case {
    std::int32_t year;
    std::uint8_t month, day;
  };
  const Case cases[] = {
      {5785, 13, 1},   // no Adar II in a common year
      {5784, 9, 30},   // short Kislev
      {5785, 12, 30},  // Adar has 29 days in a common year
      {5784, 14, 1},  {5784, 0, 1}, {5784, 1, 0}, {5784, 1, 31}, {5784, 255, 255},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(hebrew_to_jdn(c.year, c.month, c.day))
        << c.year << "/" << int{c.month} << "/" << int{c.day};
  }
}

TEST(Hebrew, YearsAndMonths) {
  EXPECT_TRUE(is_hebrew_leap_year(5784));
  EXPECT_FALSE(is_hebrew_leap_year(5785));
  EXPECT_EQ(year_length(5784), 383);
  EXPECT_EQ(hebrew_month_length(5784, 8), 29);
  EXPECT_EQ(hebrew_month_length(5784, 9), 29);
  EXPECT_EQ(year_length(5785), 355);
  EXPECT_EQ(hebrew_month_length(5785, 8), 30);
  EXPECT_EQ(hebrew_month_length(5785, 9), 30);
  EXPECT_EQ(hebrew_month_length(5785, 0), 30);
  EXPECT_EQ(hebrew_month_length(5785, 200), 30);
  // Negative years use the non-negative remainder.
  EXPECT_EQ(is_hebrew_leap_year(-1), (7 * 18 + 1) % 19 < 7);
}

// Every month of every year chains onto the next without a gap, and the
// months add up to the year's length.
TEST(Hebrew, MonthsTileTheYears) {
  for (std::int32_t y = 1; y <= 10000; ++y) {
    const std::int64_t length = year_length(y);
    const std::uint8_t last = is_hebrew_leap_year(y) ? 13 : 12;
    ASSERT_TRUE(length == 353 || length == 354 || length == 355 || length == 383 || length == 384 ||
                length == 385)
        << y;
    ASSERT_EQ(length > 360, last == 13) << y;
    std::int64_t sum = 0;
    for (std::uint8_t m = 1; m <= last; ++m)
      sum += hebrew_month_length(y, m);
    ASSERT_EQ(sum, length) << y;
    const auto elul_29 = hebrew_to_jdn(y, 6, 29);
    ASSERT_TRUE(elul_29);
    ASSERT_EQ(*elul_29 + 1, hebrew_new_year(y + 1)) << y;
    const auto nisan_1 = hebrew_to_jdn(y, 1, 1);
    const auto last_adar = hebrew_to_jdn(y, last, hebrew_month_length(y, last));
    ASSERT_TRUE(nisan_1 && last_adar);
    ASSERT_EQ(*last_adar + 1, *nisan_1) << y;
  }
}

TEST(Hebrew, AgreesWithIndependentImplementation) {
  const auto rows = test::read_csv_fixture("hebrew_years.csv");
  ASSERT_EQ(rows.size(), 401u);
  for (const auto& row : rows) {
    const auto y = static_cast<std::int32_t>(row[0]);
    EXPECT_EQ(hebrew_new_year(y), row[1]) << y;
    EXPECT_EQ(year_length(y), row[2]) << y;
    EXPECT_EQ(hebrew_month_length(y, 8), row[3]) << y;
    EXPECT_EQ(hebrew_month_length(y, 9), row[4]) << y;
    EXPECT_EQ(hebrew_to_jdn(y, 1, 15), row[5]) << y;
  }
}

// Extreme years must run without overflow (the sanitizer build checks).
TEST(Hebrew, TotalOnExtremeYears) {
  for (const std::int32_t y : {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX - 1, INT32_MAX}) {
    const std::int64_t e = hebrew_elapsed_days(y);
    EXPECT_LT(e < 0 ? -e : e, std::int64_t{1} << 40) << y;
    static_cast<void>(is_hebrew_leap_year(y));
    static_cast<void>(hebrew_new_year(y));
    for (std::uint8_t m = 0; m <= 14; ++m) {
      const std::uint8_t length = hebrew_month_length(y, m);
      EXPECT_TRUE(length == 29 || length == 30) << y;
      static_cast<void>(hebrew_to_jdn(y, m, 1));
      static_cast<void>(hebrew_to_jdn(y, m, 30));
    }
  }
}

}  // namespace
}  // namespace kelm
