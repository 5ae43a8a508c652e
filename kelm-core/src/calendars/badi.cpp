/*
 * Turns a Badi date into a day number, counting months in 19-day steps from a Naw-Ruz read from a
 * table of March days; years outside the table give no date.
 */
#include "kelm/calendars/badi.hpp"

namespace kelm {

std::optional<Jdn> nawruz(std::int32_t year) {
  if (year < kBadiFirstYear || year > kBadiLastYear) return std::nullopt;
  const auto march_day = NAWRUZ_MARCH_DAYS[static_cast<std::size_t>(year - kBadiFirstYear)];
  return gregorian_to_jdn(Ymd(year, 3, march_day));
}

std::optional<Jdn> badi_to_jdn(std::int32_t year, std::uint8_t month, std::uint8_t day) {
  if (day < 1 || day > 19) return std::nullopt;
  if (month >= 1 && month <= 18) {
    const std::optional<Jdn> start = nawruz(year);
    if (!start) return std::nullopt;
    return *start + 19 * (month - 1) + (day - 1);
  }
  if (month == 19) {
    // Month 19 belongs to the year of the previous Naw-Ruz.
    if (year < kBadiFirstYear - 1 || year > kBadiLastYear - 1) return std::nullopt;
    // Counted back from the next Naw-Ruz, so day 19 is always its eve.
    return *nawruz(year + 1) - 20 + day;
  }
  return std::nullopt;
}

}  // namespace kelm
