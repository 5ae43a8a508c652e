// The Chinese lunisolar calendar as a year table for Chinese years 1999..2321.
// Chinese year f is the one whose new year falls in Gregorian year f. Months
// start on the civil date in China (UTC+8) of a new moon. The data is generated
// by tools/chinese-years.
#pragma once

#include <array>
#include <cstdint>

namespace kelm {

struct ChineseYear {
  // 0 when the year has 12 months; otherwise L (1..11): an intercalary month
  // follows month L.
  std::uint8_t leap_month;
  // Days from 21 January of Gregorian year f to the Chinese new year (0..31).
  std::uint8_t new_year_offset;
  // Bit j (least significant first) is set when the j-th month of the year in
  // sequence, the intercalary month counted at its place, has 30 days rather
  // than 29. Bits beyond the last month are zero.
  std::uint16_t month_length_mask;
};

inline constexpr std::int32_t kChineseFirstYear = 1999;
inline constexpr std::int32_t kChineseLastYear = 2321;

// Indexed by Chinese year - kChineseFirstYear.
extern const std::array<ChineseYear, kChineseLastYear - kChineseFirstYear + 1> CHINESE_YEARS;

}  // namespace kelm
