#include "kelm/calendars/chinese_years.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string_view>

#include "kelm/calendars/jalali.hpp"

namespace kelm {
namespace {

const ChineseYear& row_of(std::int32_t year) {
  return CHINESE_YEARS[year - kChineseFirstYear];
}

Jdn new_year(std::int32_t year) {
  return gregorian_to_jdn(Ymd(year, 1, 21)) + row_of(year).new_year_offset;
}

int month_count(const ChineseYear& row) {
  return row.leap_month == 0 ? 12 : 13;
}

int year_length(const ChineseYear& row) {
  return 29 * month_count(row) + std::popcount(row.month_length_mask);
}

// Bits 0..12 written left to right.
std::uint16_t mask_of(std::string_view bits) {
  std::uint16_t mask = 0;
  for (std::size_t j = 0; j < bits.size(); ++j) {
    if (bits[j] == '1') mask |= static_cast<std::uint16_t>(1u << j);
  }
  return mask;
}

TEST(ChineseYears, KnownRows) {
  struct Case {
    std::int32_t year;
    std::uint8_t leap_month;
    std::uint8_t new_year_offset;
    std::string_view mask;
  };
  const Case cases[] = {
      {1999, 0, 26, "1001001011100"}, {2000, 0, 15, "1100100101100"}, {2020, 4, 4, "0111010010101"},
      {2023, 2, 1, "0100110110101"},  {2024, 0, 20, "0100101101100"}, {2025, 6, 8, "1010010101110"},
      {2321, 7, 8, "1101010100101"},
  };
  for (const auto& c : cases) {
    const ChineseYear& row = row_of(c.year);
    EXPECT_EQ(row.leap_month, c.leap_month) << c.year;
    EXPECT_EQ(row.new_year_offset, c.new_year_offset) << c.year;
    EXPECT_EQ(row.month_length_mask, mask_of(c.mask)) << c.year;
  }
}

TEST(ChineseYears, NewYears) {
  // 2027 and 2030 have a new moon within minutes of midnight in China, where
  // calendars computed in another time zone or with coarse new moons slip.
  const std::pair<std::int32_t, Ymd> cases[] = {
      {1999, Ymd(1999, 2, 16)}, {2000, Ymd(2000, 2, 5)},  {2020, Ymd(2020, 1, 25)},
      {2023, Ymd(2023, 1, 22)}, {2024, Ymd(2024, 2, 10)}, {2025, Ymd(2025, 1, 29)},
      {2027, Ymd(2027, 2, 6)},  {2030, Ymd(2030, 2, 3)},
  };
  for (const auto& [year, date] : cases)
    EXPECT_EQ(jdn_to_gregorian(new_year(year)), date) << year;
}

TEST(ChineseYears, IntercalaryMonthOf2033FollowsTheEleventhMonth) {
  // The naive "first month without a principal term" rule puts it after
  // month 7; the solstice-to-solstice rule gives month 11.
  EXPECT_EQ(row_of(2033).leap_month, 11);
  EXPECT_EQ(row_of(2034).leap_month, 0);
}

TEST(ChineseYears, EveryYearFillsTheGapToTheNextNewYear) {
  for (std::int32_t year = kChineseFirstYear; year <= kChineseLastYear; ++year) {
    const ChineseYear& row = row_of(year);
    EXPECT_LE(row.leap_month, 11) << year;
    EXPECT_LE(row.new_year_offset, 31) << year;
    EXPECT_EQ(row.month_length_mask >> month_count(row), 0) << year;

    const int length = year_length(row);
    if (row.leap_month == 0) {
      EXPECT_TRUE(length >= 353 && length <= 355) << year << ": " << length;
    } else {
      EXPECT_TRUE(length >= 383 && length <= 385) << year << ": " << length;
    }
    const Jdn end = new_year(year) + length;
    if (year < kChineseLastYear) {
      EXPECT_EQ(end, new_year(year + 1)) << year;
    } else {
      // The year after the table still starts within the usual window.
      EXPECT_GE(end, gregorian_to_jdn(Ymd(year + 1, 1, 21))) << year;
      EXPECT_LE(end, gregorian_to_jdn(Ymd(year + 1, 2, 21))) << year;
    }
  }
}

}  // namespace
}  // namespace kelm
