/*
 * Checks gregorian_easter and julian_easter, which return day numbers, against four chosen years,
 * against every row of a CSV fixture, and for a Sunday result at extreme years. Orthodox Easter is
 * compared as a Gregorian-calendar date, so both functions are read on the same civil calendar.
 */
#include "kelm/calendars/easter.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "fixture.hpp"

namespace kelm {
namespace {

TEST(Easter, KnownYears) {
  struct Case {
    std::int32_t year;
    Ymd western, orthodox;
  };
  const Case cases[] = {
      {2023, Ymd(2023, 4, 9), Ymd(2023, 4, 16)},
      {2024, Ymd(2024, 3, 31), Ymd(2024, 5, 5)},
      {2025, Ymd(2025, 4, 20), Ymd(2025, 4, 20)},
      {2026, Ymd(2026, 4, 5), Ymd(2026, 4, 12)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gregorian_easter(c.year), gregorian_to_jdn(c.western)) << c.year;
    EXPECT_EQ(julian_easter(c.year), gregorian_to_jdn(c.orthodox)) << c.year;
  }
}

TEST(Easter, AgreesWithNcal) {
  const auto rows = test::read_csv_fixture("easter.csv");
  // The exact row count catches a truncated or padded fixture. Each row holds the year, the
  // western month and day, then the Orthodox month and day.
  ASSERT_EQ(rows.size(), 422u);
  for (const auto& row : rows) {
    const auto y = static_cast<std::int32_t>(row[0]);
    const auto date = [y](std::int64_t m, std::int64_t d) {
      return gregorian_to_jdn(Ymd(y, static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)));
    };
    EXPECT_EQ(gregorian_easter(y), date(row[1], row[2])) << y;
    EXPECT_EQ(julian_easter(y), date(row[3], row[4])) << y;
  }
}

TEST(Easter, SundaysEvenForExtremeYears) {
  for (const std::int32_t y : {-4800, -1, 0, 1, 1583, 100000}) {
    EXPECT_EQ(weekday_of(gregorian_easter(y)), Weekday::Sunday) << y;
    EXPECT_EQ(weekday_of(julian_easter(y)), Weekday::Sunday) << y;
  }
  // No overflow at the ends of the range (the sanitizer build checks).
  for (const std::int32_t y : {INT32_MIN, INT32_MAX}) {
    // The results are discarded on purpose; only the calls at the year range's ends are exercised.
    static_cast<void>(gregorian_easter(y));
    static_cast<void>(julian_easter(y));
  }
}

}  // namespace
}  // namespace kelm
