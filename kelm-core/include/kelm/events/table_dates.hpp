// Dates of the rule kinds that come from fixed tables or from Easter rather
// than from a calendar conversion: the Badí‘ kinds, the Japanese equinox
// holidays, the Catholic feasts with their moving rules and the almanac
// festivals. Each gives the start days of one rule in one Gregorian
// evaluation year; outside a table's years a kind gives nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelm/calendars/jalali.hpp"
#include "kelm/events/festival.hpp"
#include "kelm/events/rule.hpp"

namespace kelm {

inline constexpr std::int32_t kJapanFirstYear = 2000;
inline constexpr std::int32_t kJapanLastYear = 2321;

// Index year - 2000: the day of March (19..22) of the spring equinox holiday
// and the day of September (22..24) of the autumn one.
extern const std::array<std::uint8_t, 322> JAPAN_SPRING_DAYS;
extern const std::array<std::uint8_t, 322> JAPAN_AUTUMN_DAYS;

inline constexpr std::int32_t kAlmanacFirstYear = 2000;
inline constexpr std::int32_t kAlmanacLastYear = 2321;
inline constexpr std::uint8_t kAlmanacNoDate = 255;

// One festival of the almanac: for table year T (index T - 2000), the days
// from the first of `base_month` of Gregorian year T - `year_shift` to the
// festival, or 255 when it has no date that year. An offset past the base
// month's end carries the festival into the next month or year.
struct AlmanacRow {
  std::string_view key;  // the `Festival` name
  std::array<std::uint8_t, 322> offsets;
  std::uint8_t base_month;
  std::uint8_t year_shift;
};

// The rows in `Festival` order. A festival without a row has no dates.
extern const std::span<const AlmanacRow> ALMANAC_DATES;

// A start day and the number of days from it.
struct DaySpan {
  Jdn start = 0;
  std::uint8_t days = 1;
  friend constexpr bool operator==(DaySpan, DaySpan) = default;
};

// Year `year` is the Gregorian year of the Naw-Ruz that opens the Badí‘
// year. Month 0 is the whole intercalary period as one span (the rule's day
// and days unused); badi_months gives the day of every month, month 19 in
// early March of year + 1.
std::vector<DaySpan> badi_dates(const Rule::Badi& rule, std::int32_t year);
std::vector<DaySpan> badi_dates(const Rule::BadiTwin& rule, std::int32_t year);
std::vector<DaySpan> badi_dates(const Rule::BadiMonths& rule, std::int32_t year);

// The equinox holiday of `season` in `year`, moved by `offset` days.
std::optional<Jdn> japan_equinox_dates(Season season, std::int32_t offset, std::int32_t year);

// The day a feast is kept in `year`, after the moves for Sundays and for
// Holy Week; nothing for `Feast::Unknown`.
std::optional<Jdn> catholic_feast_date(Feast feast, std::int32_t year);

// The days of `festival` in `year` from table years year - 1, year and
// year + 1, in that order: none, one or two (early January and late
// December).
std::vector<Jdn> panchang_dates(Festival festival, std::int32_t year);

}  // namespace kelm
