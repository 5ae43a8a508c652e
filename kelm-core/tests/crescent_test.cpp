#include "kelm/calendars/crescent.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <vector>

namespace kelm {
namespace {

bool thirty(std::size_t i) {
  return (CRESCENT_MONTH_BITS[i / 8] >> (i % 8)) & 1;
}

// lunar_day_of as the plain walk from the table's start; the indexed version
// must agree with it everywhere. The walk's answers are kept per day, from
// kCrescentFirstDay up to the day after the table, so the tests stay fast.
const std::vector<std::uint8_t>& walked_days() {
  static const std::vector<std::uint8_t> days = [] {
    std::vector<std::uint8_t> out;
    Jdn s = kCrescentFirstDay;
    for (std::size_t i = 0; i < kCrescentMonths; ++i) {
      const Jdn e = s + 29 + (thirty(i) ? 1 : 0);
      for (Jdn k = s; k < e; ++k)
        out.push_back(static_cast<std::uint8_t>(k - s + 1));
      s = e;
    }
    return out;
  }();
  return days;
}

std::optional<std::uint8_t> walk_lunar_day(Jdn k) {
  const auto& days = walked_days();
  if (k < kCrescentFirstDay || k - kCrescentFirstDay >= static_cast<Jdn>(days.size())) {
    return std::nullopt;
  }
  return days[static_cast<std::size_t>(k - kCrescentFirstDay)];
}

// crescent_date as a day-by-day search of the window.
std::optional<Jdn> walk_crescent_date(std::int32_t y, MonthDay from, MonthDay to, std::uint8_t n,
                                      std::int32_t offset, std::int32_t g) {
  const auto a = date_to_jdn(Calendar::Jalali, y, from.month, from.day);
  const auto b = date_to_jdn(Calendar::Jalali, y, to.month, to.day);
  if (!a || !b || *a > *b) return std::nullopt;
  for (Jdn k = *a; k <= *b; ++k) {
    if (walk_lunar_day(k) == n) {
      const Jdn r = k + offset;
      if (year_of(Calendar::Gregorian, r) == g) return r;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

TEST(Crescent, TableHeadAndCount) {
  const int head[24] = {30, 30, 29, 30, 29, 30, 29, 29, 30, 29, 29, 30,
                        30, 30, 29, 30, 30, 29, 30, 29, 29, 30, 29, 29};
  for (std::size_t i = 0; i < 24; ++i)
    EXPECT_EQ(thirty(i) ? 30 : 29, head[i]) << i;
  int thirties = 0;
  for (const auto byte : CRESCENT_MONTH_BITS)
    thirties += std::popcount(byte);
  EXPECT_EQ(thirties, 2115);
  EXPECT_EQ(CRESCENT_MONTH_BITS.back() >> 2, 0);  // the last byte uses two bits
}

TEST(Crescent, LunarDayEdges) {
  EXPECT_EQ(lunar_day_of(kCrescentFirstDay), 1);
  EXPECT_EQ(lunar_day_of(kCrescentFirstDay + 29), 30);
  EXPECT_EQ(lunar_day_of(kCrescentFirstDay + 30), 1);
  EXPECT_FALSE(lunar_day_of(kCrescentFirstDay - 1));
  EXPECT_FALSE(lunar_day_of(INT32_MIN));
  EXPECT_FALSE(lunar_day_of(INT32_MAX));
}

TEST(Crescent, IndexedLookupMatchesTheWalk) {
  const Jdn end = 2569202;  // the day after the last month
  ASSERT_EQ(walked_days().size(), static_cast<std::size_t>(end - kCrescentFirstDay));
  for (Jdn k = kCrescentFirstDay - 5; k < end + 5; ++k) {
    ASSERT_EQ(lunar_day_of(k), walk_lunar_day(k)) << k;
  }
  EXPECT_TRUE(lunar_day_of(end - 1));
  EXPECT_FALSE(lunar_day_of(end));
}

TEST(Crescent, DateMatchesTheDayByDaySearch) {
  struct Window {
    MonthDay from, to;
  };
  const Window windows[] = {
      {{1, 1}, {12, 29}}, {{9, 1}, {10, 30}}, {{12, 1}, {12, 29}},
      {{1, 1}, {1, 20}},  {{6, 31}, {7, 1}},  {{5, 10}, {5, 10}},
  };
  for (std::int32_t g = 1999; g <= 2325; g += 3) {
    for (const std::int32_t y : {g - 622, g - 621}) {
      for (const auto& w : windows) {
        for (const std::uint8_t n : {1, 10, 29, 30}) {
          for (const std::int32_t offset : {0, -1, 40}) {
            ASSERT_EQ(crescent_date(y, w.from, w.to, n, offset, g),
                      walk_crescent_date(y, w.from, w.to, n, offset, g))
                << g << " " << y << " " << int{w.from.month} << " " << int{n} << " " << offset;
          }
        }
      }
    }
  }
}

TEST(Crescent, DateRefusals) {
  const MonthDay all_from{1, 1}, all_to{12, 29};
  // A month begins inside Esfand 1402 (February/March 2024).
  const auto in_year = crescent_date(1402, {12, 1}, {12, 29}, 1, 0, 2024);
  ASSERT_TRUE(in_year);
  EXPECT_EQ(lunar_day_of(*in_year), 1);
  EXPECT_EQ(crescent_date(1402, {12, 1}, {12, 29}, 1, 1, 2024), *in_year + 1);
  EXPECT_FALSE(crescent_date(1402, {12, 1}, {12, 29}, 1, 0, 2023));  // other Gregorian year
  EXPECT_FALSE(crescent_date(1402, {12, 29}, {12, 1}, 1, 0, 2024));  // reversed window
  EXPECT_FALSE(crescent_date(1402, {13, 1}, {12, 29}, 1, 0, 2024));  // refused date
  EXPECT_FALSE(crescent_date(1402, all_from, all_to, 0, 0, 2023));   // no lunar day 0
  EXPECT_FALSE(crescent_date(1402, all_from, all_to, 31, 0, 2023));
  EXPECT_FALSE(crescent_date(1300, all_from, all_to, 1, 0, 1921));  // before the table
  EXPECT_FALSE(crescent_date(1800, all_from, all_to, 1, 0, 2421));  // after it
  // An offset that would leave the day-number range gives nothing.
  EXPECT_FALSE(crescent_date(1402, all_from, all_to, 1, INT32_MAX, 2023));
  EXPECT_FALSE(crescent_date(1402, all_from, all_to, 1, INT32_MIN, 2023));
}

}  // namespace
}  // namespace kelm
