#include "kelm/calendars/badi.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace kelm {
namespace {

Jdn greg(std::int32_t y, std::uint8_t m, std::uint8_t d) {
  return gregorian_to_jdn(Ymd(y, m, d));
}

// Sums taken from the published tables by a separate path, to catch a
// mistyped or shifted entry.
TEST(Badi, TablesMatchTheirChecksums) {
  std::int64_t sum = 0, weighted = 0;
  for (std::size_t i = 0; i < NAWRUZ_MARCH_DAYS.size(); ++i) {
    ASSERT_GE(NAWRUZ_MARCH_DAYS[i], 19);
    ASSERT_LE(NAWRUZ_MARCH_DAYS[i], 22);
    sum += NAWRUZ_MARCH_DAYS[i] - 19;
    weighted += static_cast<std::int64_t>(i + 1) * (NAWRUZ_MARCH_DAYS[i] - 19);
  }
  EXPECT_EQ(sum, 455);
  EXPECT_EQ(weighted, 75584);

  sum = weighted = 0;
  for (std::size_t i = 0; i < TWIN_BIRTH_OFFSETS.size(); ++i) {
    ASSERT_GE(TWIN_BIRTH_OFFSETS[i], 206);
    ASSERT_LE(TWIN_BIRTH_OFFSETS[i], 237);
    sum += TWIN_BIRTH_OFFSETS[i];
    weighted += static_cast<std::int64_t>(i + 1) * TWIN_BIRTH_OFFSETS[i];
  }
  EXPECT_EQ(sum, 68034);
  EXPECT_EQ(weighted, 10474066);
}

TEST(Badi, Nawruz) {
  const Ymd days[] = {Ymd(2015, 3, 21), Ymd(2024, 3, 20), Ymd(2026, 3, 21), Ymd(2064, 3, 20),
                      Ymd(2092, 3, 19), Ymd(2303, 3, 22), Ymd(2321, 3, 21)};
  for (const Ymd day : days)
    EXPECT_EQ(nawruz(day.year()), gregorian_to_jdn(day)) << day.year();
  for (const std::int32_t y : {2014, 2322, INT32_MIN, INT32_MAX})
    EXPECT_FALSE(nawruz(y)) << y;
}

// Consecutive Naw-Ruz days are a solar year apart, and consecutive Births of
// the Báb (each on the day after a new moon) 12 or 13 lunations apart.
TEST(Badi, TwinHolyDays) {
  const Ymd births[] = {Ymd(2024, 11, 2), Ymd(2025, 10, 22), Ymd(2017, 10, 21)};
  for (const Ymd birth : births) {
    const auto y = static_cast<std::size_t>(birth.year() - kBadiFirstYear);
    EXPECT_EQ(*nawruz(birth.year()) + TWIN_BIRTH_OFFSETS[y], gregorian_to_jdn(birth));
  }
  auto birth = [](std::int32_t y) {
    return *nawruz(y) + TWIN_BIRTH_OFFSETS[static_cast<std::size_t>(y - kBadiFirstYear)];
  };
  for (std::int32_t y = kBadiFirstYear; y < kBadiLastYear; ++y) {
    const Jdn solar = *nawruz(y + 1) - *nawruz(y);
    EXPECT_TRUE(solar == 365 || solar == 366) << y;
    const Jdn lunar = birth(y + 1) - birth(y);
    EXPECT_TRUE(lunar == 354 || lunar == 355 || lunar == 383 || lunar == 384) << y;
  }
}

TEST(Badi, Dates) {
  struct Case {
    std::int32_t year;
    std::uint8_t month, day;
    std::optional<Jdn> expected;
  };
  const Case cases[] = {
      {2024, 1, 1, greg(2024, 3, 20)},
      {2024, 18, 19, greg(2024, 3, 20) + 18 * 19 - 1},
      {2024, 19, 1, greg(2025, 3, 1)},  // month 19 ends on the eve of Naw-Ruz 2025
      {2024, 19, 19, greg(2025, 3, 19)},
      {2014, 19, 1, greg(2015, 3, 2)},  // the year before the table still has month 19
      {2321, 18, 1, greg(2321, 3, 21) + 17 * 19},
      {2014, 18, 1, std::nullopt},
      {2322, 1, 1, std::nullopt},
      {2321, 19, 1, std::nullopt},  // needs Naw-Ruz 2322
      {2013, 19, 1, std::nullopt},
      {2024, 0, 1, std::nullopt},  // intercalary days are not dates here
      {2024, 20, 1, std::nullopt},
      {2024, 1, 20, std::nullopt},
      {2024, 1, 0, std::nullopt},
      {INT32_MAX, 19, 1, std::nullopt},
      {INT32_MIN, 1, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(badi_to_jdn(c.year, c.month, c.day), c.expected)
        << c.year << "/" << int{c.month} << "/" << int{c.day};
  }
}

}  // namespace
}  // namespace kelm
