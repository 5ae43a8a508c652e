/*
 * Tests the date lookups for rules backed by computation or tables: Badi spans, twin days and
 * monthly feasts; Japanese equinox days from per-year tables; Catholic solemnities moved for
 * Sundays and Holy Week; and Panchang festivals from almanac rows. Results are compared as Jdn
 * values built with g(). An empty vector or nullopt means the rule has no date for that year or
 * argument.
 */
#include "kelm/events/table_dates.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "occurrence_helpers.hpp"

namespace kelm {
namespace {

using testing::g;

TEST(BadiDates, IntercalaryDaysFeastsAndTwinDays) {
  // For month 0 the span length comes from the year, not from the days field. It is 4 for 2024 and
  // 5 for 2025 here, although days asks for 9 and 1.
  EXPECT_EQ(badi_dates(Rule::Badi{0, 9, 9}, 2024), (std::vector<DaySpan>{{g(2025, 2, 25), 4}}));
  EXPECT_EQ(badi_dates(Rule::Badi{0, 1, 1}, 2025).at(0).days, 5);
  EXPECT_TRUE(badi_dates(Rule::Badi{0, 1, 1}, 2321).empty());  // needs the next Naw-Ruz
  EXPECT_EQ(badi_dates(Rule::Badi{19, 1, 19}, 2024), (std::vector<DaySpan>{{g(2025, 3, 1), 19}}));
  // A days value of 0 still yields a one-day span.
  EXPECT_EQ(badi_dates(Rule::Badi{1, 1, 0}, 2024), (std::vector<DaySpan>{{g(2024, 3, 20), 1}}));
  // Month 20, day 0, and the year 2014 each give no span.
  EXPECT_TRUE(badi_dates(Rule::Badi{20, 1, 1}, 2024).empty());
  EXPECT_TRUE(badi_dates(Rule::Badi{1, 0, 1}, 2024).empty());
  EXPECT_TRUE(badi_dates(Rule::Badi{1, 1, 1}, 2014).empty());

  // Twin day 1 and twin day 2 fall on consecutive days. Index 0, index 3 and the year 2014 give
  // nothing.
  EXPECT_EQ(badi_dates(Rule::BadiTwin{1}, 2024), (std::vector<DaySpan>{{g(2024, 11, 2), 1}}));
  EXPECT_EQ(badi_dates(Rule::BadiTwin{2}, 2024), (std::vector<DaySpan>{{g(2024, 11, 3), 1}}));
  EXPECT_TRUE(badi_dates(Rule::BadiTwin{3}, 2024).empty());
  EXPECT_TRUE(badi_dates(Rule::BadiTwin{0}, 2024).empty());
  EXPECT_TRUE(badi_dates(Rule::BadiTwin{1}, 2014).empty());

  // Day 1 gives one single-day span per month, 19 in all, running into the next Gregorian year.
  // Day 20 gives none.
  const auto feasts = badi_dates(Rule::BadiMonths{1}, 2024);
  ASSERT_EQ(feasts.size(), 19u);
  EXPECT_EQ(feasts.front(), (DaySpan{g(2024, 3, 20), 1}));
  EXPECT_EQ(feasts.back(), (DaySpan{g(2025, 3, 1), 1}));
  EXPECT_TRUE(badi_dates(Rule::BadiMonths{20}, 2024).empty());
}

TEST(JapanEquinox, TablesAndOffsets) {
  // Holidays as announced for 2020..2027.
  const int spring[] = {20, 20, 21, 21, 20, 20, 20, 21};
  // The tables are indexed by year minus 2000: the loop reads index 20 + i for the year 2020 + i.
  const int autumn[] = {22, 23, 23, 23, 22, 23, 23, 23};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(JAPAN_SPRING_DAYS[20 + i], spring[i]) << 2020 + i;
    EXPECT_EQ(JAPAN_AUTUMN_DAYS[20 + i], autumn[i]) << 2020 + i;
  }
  EXPECT_TRUE(std::all_of(JAPAN_SPRING_DAYS.begin(), JAPAN_SPRING_DAYS.end(),
                          [](int d) { return d >= 19 && d <= 22; }));
  EXPECT_TRUE(std::all_of(JAPAN_AUTUMN_DAYS.begin(), JAPAN_AUTUMN_DAYS.end(),
                          [](int d) { return d >= 22 && d <= 24; }));
  EXPECT_EQ(JAPAN_SPRING_DAYS.back(), 21);  // 2321, the last digit of each row
  EXPECT_EQ(JAPAN_AUTUMN_DAYS.back(), 23);

  // The offset moves the result by whole days, so the spring day shifts back 3 days.
  EXPECT_EQ(japan_equinox_dates(Season::Spring, -3, 2024), g(2024, 3, 17));
  EXPECT_EQ(japan_equinox_dates(Season::Autumn, 0, 2024), g(2024, 9, 22));
  EXPECT_EQ(japan_equinox_dates(Season::Autumn, 0, 2025), g(2025, 9, 23));
  // Years outside the table, 1999 and 2322, give nullopt.
  EXPECT_EQ(japan_equinox_dates(Season::Spring, 0, 1999), std::nullopt);
  EXPECT_EQ(japan_equinox_dates(Season::Spring, 0, 2322), std::nullopt);
  // An offset of the int32 maximum gives nullopt instead of a date.
  EXPECT_EQ(japan_equinox_dates(Season::Spring, std::numeric_limits<std::int32_t>::max(), 2024),
            std::nullopt);
}

// Each case is a feast, a year and the expected date. Feast::Unknown yields nullopt.
TEST(CatholicFeasts, MovesForSundaysAndHolyWeek) {
  const struct {
    Feast feast;
    std::int32_t year;
    std::optional<Jdn> expected;
  } cases[] = {
      {Feast::Annunciation, 2024, g(2024, 4, 8)},  // Monday of Holy Week
      {Feast::Annunciation, 2025, g(2025, 3, 25)},
      {Feast::Annunciation, 2029, g(2029, 4, 9)},  // Palm Sunday
      {Feast::Annunciation, 2018, g(2018, 4, 9)},  // Palm Sunday 25 March 2018
      {Feast::Annunciation, 2035, g(2035, 4, 2)},  // Easter Sunday itself
      {Feast::StJoseph, 2024, g(2024, 3, 19)},
      {Feast::StJoseph, 2035, g(2035, 3, 17)},  // Monday of Holy Week
      {Feast::StJoseph, 2028, g(2028, 3, 20)},  // a Sunday
      {Feast::ImmaculateConception, 2024, g(2024, 12, 9)},
      {Feast::ImmaculateConception, 2025, g(2025, 12, 8)},
      {Feast::HolyFamily, 2024, g(2024, 12, 29)},
      {Feast::HolyFamily, 2022, g(2022, 12, 30)},  // Christmas on a Sunday
      {Feast::HolyFamily, 2023, g(2023, 12, 31)},
      {Feast::Unknown, 2024, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(catholic_feast_date(c.feast, c.year), c.expected)
        << static_cast<int>(c.feast) << " " << c.year;
  }
}

// Results are vectors because one Gregorian year can hold zero, one or two dates of a festival.
// One table year's row can reach into the next year.
TEST(Panchang, AlmanacRows) {
  const struct {
    Festival festival;
    std::int32_t year;
    std::vector<Jdn> expected;
  } cases[] = {
      {Festival::Diwali, 2024, {g(2024, 10, 31)}},
      {Festival::Diwali, 2025, {g(2025, 10, 20)}},
      {Festival::Holi, 2000, {g(2000, 3, 20)}},
      {Festival::Vaisakhi, 2024, {g(2024, 4, 13)}},
      {Festival::Navaratri, 2024, {g(2024, 10, 3)}},  // past the base month
      // Table year 2024 reaches into 2025, and 2025 has its own in December.
      {Festival::VaikunthaEkadashi, 2025, {g(2025, 1, 10), g(2025, 12, 30)}},
      {Festival::VaikunthaEkadashi, 2001, {g(2001, 1, 6), g(2001, 12, 26)}},
      {Festival::VaikunthaEkadashi, 2002, {}},
      {Festival::Diwali, 2010, {g(2010, 11, 5)}},
      {Festival::Diwali, 1999, {}},
      {Festival::Qoltas, 2024, {}},  // a row without dates
      {Festival::Unknown, 2024, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panchang_dates(c.festival, c.year), c.expected)
        << static_cast<int>(c.festival) << " " << c.year;
  }
}

// Checks the shape of the almanac: rows follow FESTIVAL_KEYS order strictly, so no key appears
// twice; base_month is 1..12; year_shift is 0; and each offset is at most 65 or the kAlmanacNoDate
// marker.
TEST(Panchang, RowsFollowTheFestivalOrder) {
  ASSERT_FALSE(ALMANAC_DATES.empty());
  // Returns FESTIVAL_KEYS.size() for a key not in the table, because std::find returns end(). The
  // EXPECT_LT below catches that case.
  auto festival_of = [](const AlmanacRow& row) {
    return std::find(FESTIVAL_KEYS.begin(), FESTIVAL_KEYS.end(), row.key) - FESTIVAL_KEYS.begin();
  };
  for (std::size_t i = 0; i < ALMANAC_DATES.size(); ++i) {
    const AlmanacRow& row = ALMANAC_DATES[i];
    EXPECT_LT(festival_of(row), static_cast<std::ptrdiff_t>(FESTIVAL_KEYS.size())) << row.key;
    if (i > 0) {
      EXPECT_LT(festival_of(ALMANAC_DATES[i - 1]), festival_of(row));
    }
    EXPECT_GE(row.base_month, 1);
    EXPECT_LE(row.base_month, 12);
    EXPECT_EQ(row.year_shift, 0);
    for (const std::uint8_t offset : row.offsets) {
      EXPECT_TRUE(offset <= 65 || offset == kAlmanacNoDate) << row.key;
    }
  }
}

}  // namespace
}  // namespace kelm
