/*
 * Turns tabulated and rule-based calendar data into day numbers for one Gregorian or Badí' year.
 * It covers Badí' holy days, Ayyám-i-Há and monthly days, Japanese equinox holidays and four
 * Catholic feasts moved around Easter or off Sundays. It also covers festival days from an almanac
 * table. Day arithmetic runs in 64 bits and becomes a `Jdn` only through `as_jdn`, which gives
 * nothing when the day does not fit. Years outside a table's range give an empty result.
 */
#include "kelm/events/table_dates.hpp"

#include "events/day_math.hpp"
#include "kelm/calendars/badi.hpp"
#include "kelm/calendars/easter.hpp"

namespace kelm {
namespace {

using detail::fits_jdn;
using detail::gregorian_day;
using detail::weekday_number;

constexpr std::int64_t kSunday = 1;

std::optional<Jdn> as_jdn(std::int64_t day) {
  if (!fits_jdn(day)) return std::nullopt;
  return static_cast<Jdn>(day);
}

// Easter of `year` in 64 bits: `gregorian_easter` wraps far from the
// supported range, and Easter always lies in March or April.
std::int64_t easter_day(std::int32_t year) {
  return detail::unwrap_near(gregorian_easter(year), gregorian_day(year, 4, 1));
}

// The day itself, or the Monday after when it is a Sunday.
std::int64_t off_sunday(std::int64_t day) {
  return weekday_number(day) == kSunday ? day + 1 : day;
}

const AlmanacRow* almanac_row(Festival festival) {
  const auto index = static_cast<std::size_t>(festival);
  // Rows are tried first at the festival's own index and, when the keys differ there, searched by
  // key, so the table may be out of order.
  if (index >= FESTIVAL_KEYS.size()) return nullptr;
  const std::string_view key = FESTIVAL_KEYS[index];
  if (index < ALMANAC_DATES.size() && ALMANAC_DATES[index].key == key) {
    return &ALMANAC_DATES[index];
  }
  for (const AlmanacRow& row : ALMANAC_DATES) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

}  // namespace

std::vector<DaySpan> badi_dates(const Rule::Badi& rule, std::int32_t year) {
  if (rule.month == 0) {
    // Ayyám-i-Há: from the day after month 18 to the eve of month 19.
    if (year < kBadiFirstYear || year > kBadiLastYear - 1) return {};
    // Eighteen months of 19 days are 342 days. Next Naw-Rúz less 361 (19 × 19) gives the
    // intercalary days: a 365-day year gives 4 and a 366-day year gives 5. The upper bound is one
    // year lower because `year + 1` is read.
    const Jdn start = *nawruz(year) + 342;
    const auto length = static_cast<std::uint8_t>(*nawruz(year + 1) - *nawruz(year) - 361);
    return {{start, length}};
  }
  const std::optional<Jdn> day = badi_to_jdn(year, rule.month, rule.day);
  if (!day) return {};
  return {{*day, static_cast<std::uint8_t>(detail::day_count(rule.days))}};
}

std::vector<DaySpan> badi_dates(const Rule::BadiTwin& rule, std::int32_t year) {
  // The table is indexed from `kBadiFirstYear`; day 2 is the day after day 1's offset.
  if (year < kBadiFirstYear || year > kBadiLastYear || (rule.day != 1 && rule.day != 2)) return {};
  const auto index = static_cast<std::size_t>(year - kBadiFirstYear);
  return {{*nawruz(year) + TWIN_BIRTH_OFFSETS[index] + rule.day - 1, 1}};
}

std::vector<DaySpan> badi_dates(const Rule::BadiMonths& rule, std::int32_t year) {
  std::vector<DaySpan> spans;
  for (std::uint8_t month = 1; month <= 19; ++month) {
    // A day that does not exist in some month leaves that month out, so fewer than 19 spans may
    // come back.
    if (const std::optional<Jdn> day = badi_to_jdn(year, month, rule.day)) {
      spans.push_back({*day, 1});
    }
  }
  return spans;
}

std::optional<Jdn> japan_equinox_dates(Season season, std::int32_t offset, std::int32_t year) {
  if (year < kJapanFirstYear || year > kJapanLastYear) return std::nullopt;
  const auto index = static_cast<std::size_t>(year - kJapanFirstYear);
  std::int64_t day = 0;
  switch (season) {
    case Season::Spring:
      day = gregorian_day(year, 3, JAPAN_SPRING_DAYS[index]);
      break;
    case Season::Autumn:
      day = gregorian_day(year, 9, JAPAN_AUTUMN_DAYS[index]);
      break;
    default:
      return std::nullopt;
  }
  // The offset shifts the tabulated equinox day, and the result is still range-checked.
  return as_jdn(day + offset);
}

std::optional<Jdn> catholic_feast_date(Feast feast, std::int32_t year) {
  switch (feast) {
    case Feast::Annunciation: {
      // Not kept from Palm Sunday to the Sunday after Easter: moved to the
      // Monday after that Sunday.
      const std::int64_t easter = easter_day(year);
      const std::int64_t a = gregorian_day(year, 3, 25);
      // Example: with Easter on 31 March, 25 March lies inside the window and moves to 8 April.
      if (a >= easter - 7 && a <= easter + 7) return as_jdn(easter + 8);
      return as_jdn(off_sunday(a));
    }
    case Feast::StJoseph: {
      // Not kept in Holy Week: moved to the Saturday before Palm Sunday.
      const std::int64_t easter = easter_day(year);
      const std::int64_t a = gregorian_day(year, 3, 19);
      // Example: with Easter on 24 March, 19 March falls in Holy Week and moves to 16 March.
      if (a >= easter - 7 && a < easter) return as_jdn(easter - 8);
      return as_jdn(off_sunday(a));
    }
    case Feast::ImmaculateConception:
      return as_jdn(off_sunday(gregorian_day(year, 12, 8)));
    case Feast::HolyFamily: {
      // The Sunday in the octave of Christmas, else 30 December.
      for (int day = 26; day <= 30; ++day) {
        const std::int64_t d = gregorian_day(year, 12, day);
        if (weekday_number(d) == kSunday) return as_jdn(d);
      }
      const std::int64_t last = gregorian_day(year, 12, 31);
      return as_jdn(weekday_number(last) == kSunday ? last : last - 1);
    }
    case Feast::Unknown:
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<Jdn> panchang_dates(Festival festival, std::int32_t year) {
  std::vector<Jdn> days;
  const AlmanacRow* row = almanac_row(festival);
  if (row == nullptr) return days;
  // A festival's base month and `year_shift` can put the tabulated day of a neighbouring year into
  // this one. Only days whose Gregorian year is `year` are kept, so zero to three days come back.
  for (const std::int64_t t :
       {std::int64_t{year} - 1, std::int64_t{year}, std::int64_t{year} + 1}) {
    if (t < kAlmanacFirstYear || t > kAlmanacLastYear) continue;
    const std::uint8_t offset = row->offsets[static_cast<std::size_t>(t - kAlmanacFirstYear)];
    if (offset == kAlmanacNoDate) continue;
    const std::int64_t d = gregorian_day(t - row->year_shift, row->base_month, 1) + offset;
    if (detail::gregorian_year_of(d) == year) days.push_back(static_cast<Jdn>(d));
  }
  return days;
}

}  // namespace kelm
