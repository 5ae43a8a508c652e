#include "kelm/events/date_iterators.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "kelm/events/occurrence.hpp"
#include "occurrence_helpers.hpp"

namespace kelm {
namespace {

using testing::days_from;
using testing::g;

// Start days and span indices, the parts of a record an iterator decides.
struct Day {
  Jdn date;
  std::uint8_t span_index;
  friend bool operator==(const Day&, const Day&) = default;
};

std::vector<Day> days_of(const std::vector<Occurrence>& records) {
  std::vector<Day> out;
  for (const Occurrence& r : records) {
    EXPECT_EQ(r.date, r.observed);
    out.push_back({r.date, r.span_index});
  }
  return out;
}

template <class Rule, class F>
std::vector<Day> run(F iterator, const Rule& rule, std::int32_t year) {
  std::vector<Occurrence> out;
  iterator(7, rule, year, true, out);
  for (const Occurrence& r : out) {
    EXPECT_EQ(r.event, 7u);
    EXPECT_EQ(r.holiday, 1);
  }
  return days_of(out);
}

TEST(SpanOccurrences, NumbersTheDaysOfLongerSpansOnly) {
  const auto one = span_occurrences(3, g(2024, 1, 1), 1, false);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (Occurrence{{}, 3, g(2024, 1, 1), g(2024, 1, 1), 0, 0, 0, 0, 1}));

  const auto three = span_occurrences(3, g(2024, 12, 31), 3, true);
  EXPECT_EQ(days_of(three),
            (std::vector<Day>{{g(2024, 12, 31), 1}, {g(2025, 1, 1), 2}, {g(2025, 1, 2), 3}}));
  for (const Occurrence& r : three) {
    EXPECT_FALSE(r.group.has_value());
    EXPECT_EQ(r.holiday, 1);
    EXPECT_EQ(r.level, 1);
  }
  EXPECT_EQ(span_occurrences(3, g(2024, 1, 1), 0, false).size(), 1u);
  // Days past the last day number are left out rather than wrapped.
  const auto edge = span_occurrences(0, std::numeric_limits<Jdn>::max() - 1, 5, false);
  EXPECT_EQ(days_of(edge), (std::vector<Day>{{std::numeric_limits<Jdn>::max() - 1, 1},
                                             {std::numeric_limits<Jdn>::max(), 2}}));
}

TEST(RoshChodesh, NewMonthDays) {
  const auto every = run(rosh_chodesh_days, Rule::RoshChodesh{}, 2024);
  // Nisan 5784 follows a 29-day Adar II; Iyar follows a 30-day Nisan.
  EXPECT_NE(std::find(every.begin(), every.end(), Day{g(2024, 4, 9), 0}), every.end());
  const auto iyar = std::find(every.begin(), every.end(), Day{g(2024, 5, 8), 1});
  ASSERT_NE(iyar, every.end());
  EXPECT_EQ(*(iyar + 1), (Day{g(2024, 5, 9), 2}));
  // Every start lies in 2024 and no month comes twice from the two Hebrew years.
  std::vector<Jdn> starts;
  for (const Day& d : every) {
    if (d.span_index == 2) continue;
    EXPECT_EQ(year_of(Calendar::Gregorian, d.date), 2024);
    starts.push_back(d.date);
  }
  EXPECT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end());

  const struct {
    std::optional<std::uint8_t> month;
    bool first_day_only;
    std::int32_t year;
    std::vector<Day> expected;
  } cases[] = {
      {12, false, 2024, {{g(2024, 3, 10), 1}, {g(2024, 3, 11), 2}}},  // Adar II 5784
      {10, true, 2024, {{g(2024, 12, 31), 0}}},                       // 30 Kislev 5785 alone
      {7, false, 2024, {}},                                           // Tishri: the new year
      {13, false, 2025, {}},  // 5785 and 5786 have no Adar II
      {0, false, 2024, {}},
      {200, false, 2024, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(rosh_chodesh_days, Rule::RoshChodesh{c.month, c.first_day_only}, c.year),
              c.expected)
        << int{c.month.value_or(0)} << " " << c.year;
  }
}

TEST(ChineseDates, MonthsOfTheTable) {
  const struct {
    Rule::Chinese rule;
    std::int32_t year;
    std::vector<Day> expected;
  } cases[] = {
      {{1, 1, 1}, 2024, {{g(2024, 2, 10), 0}}},
      {{8, 15, 1}, 2024, {{g(2024, 9, 17), 0}}},
      {{3, 1, 1}, 2023, {{g(2023, 4, 20), 0}}},   // after the intercalary month 2
      {{2, 1, 1}, 2023, {{g(2023, 2, 20), 0}}},   // the ordinary month 2
      {{12, 30, 1}, 2024, {{g(2024, 2, 9), 0}}},  // from Chinese year 2023
      {{1, 1, 3}, 2024, {{g(2024, 2, 10), 1}, {g(2024, 2, 11), 2}, {g(2024, 2, 12), 3}}},
      {{1, 1, 0}, 2024, {{g(2024, 2, 10), 0}}},
      {{13, 1, 1}, 2024, {}},
      {{1, 0, 1}, 2024, {}},
      {{0, 1, 1}, 2024, {}},
      {{1, 1, 1}, 1998, {}},  // before the table
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(chinese_dates, c.rule, c.year), c.expected)
        << int{c.rule.month} << "/" << int{c.rule.day} << " " << c.year;
  }
  // A day past the month's end is its last day: month 1 of 2024 has 29 days.
  EXPECT_EQ(run(chinese_dates, Rule::Chinese{1, 200, 1}, 2024),
            run(chinese_dates, Rule::Chinese{1, 29, 1}, 2024));
}

TEST(TibetanDates, LosarAndSpans) {
  EXPECT_EQ(run(tibetan_dates, Rule::Tibetan{1, 1, 3}, 2024),
            (std::vector<Day>{{g(2024, 2, 10), 1}, {g(2024, 2, 11), 2}, {g(2024, 2, 12), 3}}));
  EXPECT_EQ(run(tibetan_dates, Rule::Tibetan{1, 1, 1}, 2019),
            (std::vector<Day>{{g(2019, 2, 5), 0}}));
  for (const Rule::Tibetan rule : {Rule::Tibetan{13, 1, 1}, Rule::Tibetan{0, 1, 1},
                                   Rule::Tibetan{4, 0, 1}, Rule::Tibetan{4, 31, 1}}) {
    EXPECT_TRUE(run(tibetan_dates, rule, 2024).empty());
  }
  // A span past day 30 stops at the month's end; its length follows the
  // Tibetan days, within a civil day of the count.
  const auto tail = run(tibetan_dates, Rule::Tibetan{4, 25, 255}, 2024);
  ASSERT_FALSE(tail.empty());
  EXPECT_GE(tail.size(), 5u);
  EXPECT_LE(tail.size(), 7u);
}

TEST(CycleDates, RunsBothWaysFromTheEpoch) {
  const Rule::Cycle rule{{Calendar::Gregorian, 2019, 7, 18}, 365, 5, 1};
  const struct {
    std::int32_t year;
    Jdn expected;
  } cases[] = {
      {2018, g(2018, 7, 23)}, {2019, g(2019, 7, 23)}, {2020, g(2020, 7, 22)},
      {2021, g(2021, 7, 22)}, {2022, g(2022, 7, 22)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(cycle_dates, rule, c.year), (std::vector<Day>{{c.expected, 0}})) << c.year;
  }
  Rule::Cycle none = rule;
  none.period = 0;
  EXPECT_TRUE(run(cycle_dates, none, 2020).empty());
  Rule::Cycle refused = rule;
  refused.epoch.month = 13;
  EXPECT_TRUE(run(cycle_dates, refused, 2020).empty());
  // A daily cycle gives every day of the year, and no more.
  const Rule::Cycle daily{{Calendar::Jalali, 1403, 1, 1}, 1, 0, 1};
  const auto days = run(cycle_dates, daily, 2023);
  ASSERT_EQ(days.size(), 365u);
  EXPECT_EQ(days.front().date, g(2023, 1, 1));
  EXPECT_EQ(days.back().date, g(2023, 12, 31));
}

TEST(HebrewDates, ShiftsAndAdar) {
  using S = HebrewShift;
  const struct {
    std::uint8_t month, day;
    std::optional<HebrewShift> shift;
    std::int32_t year;
    Jdn expected;
  } cases[] = {
      {1, 27, S::Shoah, 2024, g(2024, 5, 6)},         // Sunday to Monday
      {1, 27, S::Shoah, 2021, g(2021, 4, 8)},         // Friday to Thursday
      {2, 5, S::Independence, 2024, g(2024, 5, 14)},  // Monday to Tuesday
      {2, 5, S::Independence, 2023, g(2023, 4, 26)},  // Wednesday stays
      {2, 5, S::Independence, 2022, g(2022, 5, 5)},   // Friday to Thursday
      {2, 5, S::Independence, 2025, g(2025, 5, 1)},   // Saturday to Thursday
      {2, 4, S::Memorial, 2024, g(2024, 5, 13)},      // before a Monday
      {2, 4, S::Memorial, 2022, g(2022, 5, 4)},       // before a Friday
      {2, 4, S::Memorial, 2025, g(2025, 4, 30)},      // before a Saturday
      {5, 9, S::SabbathPostponed, 2022, g(2022, 8, 7)},
      {5, 9, S::SabbathPostponed, 2024, g(2024, 8, 13)},
      {12, 13, S::ThursdayBefore, 2024, g(2024, 3, 21)},  // 13 Adar II on a Saturday
      {1, 2, S::Selichot, 2024, g(2024, 4, 6)},           // Wednesday: four days back
      {7, 1, S::Selichot, 2024, g(2024, 9, 28)},          // Thursday: five days back
      {7, 1, S::Selichot, 2023, g(2023, 9, 9)},           // Saturday: a week back
      {1, 27, S::Unknown, 2024, g(2024, 5, 5)},
      {1, 27, std::nullopt, 2024, g(2024, 5, 5)},
      {12, 14, std::nullopt, 2024, g(2024, 3, 24)},  // Adar II in a leap year
      {12, 14, std::nullopt, 2025, g(2025, 3, 14)},
  };
  for (const auto& c : cases) {
    const Rule::Hebrew rule{c.month, c.day, 1, c.shift, false};
    EXPECT_EQ(run(hebrew_dates, rule, c.year), (std::vector<Day>{{c.expected, 0}}))
        << int{c.month} << "/" << int{c.day} << " " << c.year;
  }

  const Rule::Hebrew adar_i{12, 14, 1, std::nullopt, true};
  EXPECT_TRUE(run(hebrew_dates, adar_i, 2023).empty());  // no leap year reaches 2023
  EXPECT_EQ(run(hebrew_dates, adar_i, 2024), (std::vector<Day>{{g(2024, 2, 23), 0}}));

  const Rule::Hebrew passover{1, 15, 8, std::nullopt, false};
  const auto days = run(hebrew_dates, passover, 2024);
  ASSERT_EQ(days.size(), 8u);
  EXPECT_EQ(days.front(), (Day{g(2024, 4, 23), 1}));
  EXPECT_EQ(days.back(), (Day{g(2024, 4, 30), 8}));

  // A date that wanders between December and January: 10 Tevet comes twice
  // in 2023 (5783 and 5784) and not at all in 2024.
  const Rule::Hebrew tevet{10, 10, 1, std::nullopt, false};
  EXPECT_EQ(run(hebrew_dates, tevet, 2023),
            (std::vector<Day>{{g(2023, 1, 3), 0}, {g(2023, 12, 22), 0}}));
  EXPECT_TRUE(run(hebrew_dates, tevet, 2024).empty());
  for (const auto& [month, day] : {std::pair{0, 1}, {1, 0}, {14, 1}, {200, 255}}) {
    const Rule::Hebrew rule{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), 1,
                            std::nullopt, false};
    EXPECT_TRUE(run(hebrew_dates, rule, 2024).empty());
  }
}

}  // namespace
}  // namespace kelm
