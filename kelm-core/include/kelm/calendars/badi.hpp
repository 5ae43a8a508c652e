// Badí‘ dates, counted from a Naw-Ruz read from a table for Gregorian years
// 2015 to 2321. Outside the table these dates do not exist.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "kelm/calendars/jalali.hpp"

namespace kelm {

inline constexpr std::int32_t kBadiFirstYear = 2015;
inline constexpr std::int32_t kBadiLastYear = 2321;

// Index year - 2015: the day of March (19..22) of that year's Naw-Ruz.
extern const std::array<std::uint8_t, 307> NAWRUZ_MARCH_DAYS;

// Index year - 2015: days from Naw-Ruz to the Birth of the Báb (206..237);
// the Birth of Bahá’u’lláh is the day after.
extern const std::array<std::uint16_t, 307> TWIN_BIRTH_OFFSETS;

// Naw-Ruz of Gregorian year `year`; nothing outside 2015..2321.
std::optional<Jdn> nawruz(std::int32_t year);

// Day `day` of Badí‘ month `month` (1..19) of the year whose Naw-Ruz falls in
// Gregorian year `year`. Months 1..18 follow that Naw-Ruz; month 19 ends on the
// eve of the next one. Nothing for other months (the intercalary days
// included), days outside 1..19, or a date outside the table.
std::optional<Jdn> badi_to_jdn(std::int32_t year, std::uint8_t month, std::uint8_t day);

}  // namespace kelm
