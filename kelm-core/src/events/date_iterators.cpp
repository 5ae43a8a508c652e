/*
 * Finds, for one Gregorian year, the days on which rules tied to other calendars fall: Rosh
 * Chodesh, fixed Hebrew dates with weekday shifts, Chinese lunar dates from a year table, Tibetan
 * dates and fixed-period cycles. Each function tries the two source-calendar years that can
 * overlap the Gregorian year and converts the date to a day number. It keeps only starts inside
 * the year and appends a span of records to out through append_span. Day sums are done in 64 bits
 * and checked with fits_jdn or fits_i32 before narrowing.
 */
#include "kelm/events/date_iterators.hpp"

#include <algorithm>
#include <optional>

#include "events/day_math.hpp"
#include "kelm/calendars/chinese_years.hpp"
#include "kelm/calendars/hebrew.hpp"
#include "kelm/calendars/tibetan.hpp"

namespace kelm {
namespace {

using detail::append_span;
using detail::day_count;
using detail::fits_i32;
using detail::fits_jdn;
using detail::gregorian_year_of;
using detail::weekday_number;

// These follow weekday_number in day_math, where 0 is Saturday and 6 is Friday.
constexpr std::int64_t kSaturday = 0;
constexpr std::int64_t kSunday = 1;
constexpr std::int64_t kMonday = 2;
constexpr std::int64_t kFriday = 6;

// Hebrew years y + 3760 and y + 3761: the years whose dates can fall in
// Gregorian year y.
constexpr std::int64_t kHebrewYearOffset = 3760;

// fits_jdn must pass first because gregorian_year_of narrows the day to a Jdn.
bool in_year(std::int64_t day, std::int32_t year) {
  return fits_jdn(day) && gregorian_year_of(day) == year;
}

std::int64_t shifted(std::int64_t d, HebrewShift shift) {
  const std::int64_t w = weekday_number(d);
  switch (shift) {
    case HebrewShift::Shoah:
      // Shoah: a Sunday date moves to Monday and a Friday date to Thursday.
      if (w == kSunday) return d + 1;
      if (w == kFriday) return d - 1;
      return d;
    case HebrewShift::Independence:
      // Independence: Friday and Saturday move back to Thursday, and Monday moves forward to
      // Tuesday.
      if (w == kFriday) return d - 1;
      if (w == kSaturday) return d - 2;
      if (w == kMonday) return d + 1;
      return d;
    case HebrewShift::Memorial: {
      // The day before Independence Day moves with it.
      const std::int64_t t = weekday_number(d + 1);
      // For example, if d + 1 is a Saturday, d is a Friday and moves back two days to Wednesday,
      // the eve of a Thursday Independence Day.
      if (t == kFriday) return d - 1;
      if (t == kSaturday) return d - 2;
      if (t == kMonday) return d + 1;
      return d;
    }
    case HebrewShift::SabbathPostponed:
      return w == kSaturday ? d + 1 : d;
    case HebrewShift::ThursdayBefore:
      return w == kSaturday ? d - 2 : d;
    case HebrewShift::Selichot:
      // The last Saturday at least four days before.
      return (d - 4) - weekday_number(d - 4);
    case HebrewShift::Unknown:
      return d;
  }
  return d;
}

}  // namespace

void rosh_chodesh_days(std::uint32_t event, const Rule::RoshChodesh& rule, std::int32_t year,
                       bool holiday, std::vector<Occurrence>& out) {
  for (const std::int64_t h64 : {year + kHebrewYearOffset, year + kHebrewYearOffset + 1}) {
    if (!fits_i32(h64)) continue;
    const auto h = static_cast<std::int32_t>(h64);
    const bool leap = is_hebrew_leap_year(h);
    const std::uint8_t months = leap ? 13 : 12;
    std::optional<std::uint8_t> wanted = rule.month;
    // In a leap year the rule's month 12 is read as 13, the last Adar.
    if (wanted && *wanted == 12 && leap) wanted = 13;
    for (std::uint8_t m = 1; m <= months; ++m) {
      if (m == 7) continue;  // 1 Tishri is the new year
      if (wanted && m != *wanted) continue;
      const std::optional<Jdn> first = hebrew_to_jdn(h, m, 1);
      if (!first) continue;
      // Month 1's previous month is taken as the same year's last, 12 or 13 depending on leap.
      const std::uint8_t previous = m == 1 ? months : static_cast<std::uint8_t>(m - 1);
      std::int64_t start = *first;
      int n = 1;
      // A 30-day previous month gives a two-day observance starting on its 30th, cut to one day by
      // first_day_only; a 29-day month gives only the 1st.
      if (hebrew_month_length(h, previous) == 30) {
        // The 30th of the previous month is the first day.
        start = std::int64_t{*first} - 1;
        n = rule.first_day_only ? 1 : 2;
      }
      // Only the start is tested, so a two-day span starting on 31 December also appends its day
      // in the next year.
      if (in_year(start, year)) append_span(out, event, start, n, holiday);
    }
  }
}

void chinese_dates(std::uint32_t event, const Rule::Chinese& rule, std::int32_t year, bool holiday,
                   std::vector<Occurrence>& out) {
  // A month outside 1..12 or a day of 0 gives nothing.
  if (rule.month < 1 || rule.month > 12 || rule.day == 0) return;
  for (const std::int64_t f : {std::int64_t{year} - 1, std::int64_t{year}}) {
    if (f < kChineseFirstYear || f > kChineseLastYear) continue;
    const ChineseYear& row = CHINESE_YEARS[static_cast<std::size_t>(f - kChineseFirstYear)];
    const auto bit = [&](int j) { return (row.month_length_mask >> j) & 1; };
    // The month's place in sequence: an intercalary month after month L comes
    // before every later month.
    const int count = rule.month - 1 + (row.leap_month != 0 && rule.month > row.leap_month ? 1 : 0);
    // The lunar year's first day is 21 January of f plus the row's new_year_offset.
    std::int64_t day = detail::gregorian_day(f, 1, 21) + row.new_year_offset;
    // Each earlier month adds 29 days, plus 1 when its bit in month_length_mask is set; bits 1 and
    // 0 for count 2 give 30 + 29 = 59.
    for (int j = 0; j < count; ++j)
      day += 29 + bit(j);
    const int length = 29 + bit(count);
    // A day past the month's length is clamped to its last day; day 30 of a 29-day month gives the
    // 29th.
    day += std::min<int>(rule.day, length) - 1;
    if (in_year(day, year)) append_span(out, event, day, day_count(rule.days), holiday);
  }
}

void tibetan_dates(std::uint32_t event, const Rule::Tibetan& rule, std::int32_t year, bool holiday,
                   std::vector<Occurrence>& out) {
  for (const std::int64_t y64 : {std::int64_t{year} - 1, std::int64_t{year}}) {
    if (!fits_i32(y64)) continue;
    const auto y = static_cast<std::int32_t>(y64);
    std::int64_t start = 0;
    int n = 1;
    if (rule.month == 1 && rule.day == 1) {
      // Losar is always the day after the old year's end.
      start = tibetan_new_year(y);
      n = day_count(rule.days);
    } else {
      const std::optional<Jdn> first = tibetan_to_jdn(y, rule.month, rule.day);
      if (!first) continue;
      // The last day is day + count - 1, clamped to 30; day 28 with 5 days gives 32, then 30.
      const int last = std::min(std::min(rule.day + day_count(rule.days) - 1, 255), 30);
      std::optional<Jdn> end = first;
      if (last != rule.day) end = tibetan_to_jdn(y, rule.month, static_cast<std::uint8_t>(last));
      if (!end) continue;
      start = *first;
      const std::int64_t length = std::int64_t{*end} - *first + 1;
      // The span runs from first to end inclusive; a non-positive length becomes one day and a
      // longer one caps at 255.
      n = length < 1 ? 1 : static_cast<int>(std::min<std::int64_t>(length, 255));
    }
    if (in_year(start, year)) append_span(out, event, start, n, holiday);
  }
}

void cycle_dates(std::uint32_t event, const Rule::Cycle& rule, std::int32_t year, bool holiday,
                 std::vector<Occurrence>& out) {
  const auto epoch =
      date_to_jdn(rule.epoch.calendar, rule.epoch.year, rule.epoch.month, rule.epoch.day);
  // An epoch that does not convert, or a period of 0, gives nothing.
  if (!epoch || rule.period == 0) return;
  const auto jan1 = date_to_jdn(Calendar::Gregorian, year, 1, 1);
  const auto dec31 = date_to_jdn(Calendar::Gregorian, year, 12, 31);
  if (!jan1 || !dec31) return;
  const std::int64_t base = std::int64_t{*epoch} + rule.offset;
  const std::int64_t period = rule.period;
  // floor_div starts at the last hit at or before 1 January; with base = jan1 - 10 and period 7, k
  // = 1 gives jan1 - 3, which is skipped, then k = 2 gives jan1 + 4.
  for (std::int64_t k = detail::floor_div(*jan1 - base, period);; ++k) {
    const std::int64_t d = base + k * period;
    if (d < *jan1) continue;
    if (d > *dec31) break;
    // Each hit is appended in full, so a multi-day span starting on 31 December runs into the next
    // year.
    append_span(out, event, d, day_count(rule.days), holiday);
  }
}

void hebrew_dates(std::uint32_t event, const Rule::Hebrew& rule, std::int32_t year, bool holiday,
                  std::vector<Occurrence>& out) {
  for (const std::int64_t h64 : {year + kHebrewYearOffset, year + kHebrewYearOffset + 1}) {
    if (!fits_i32(h64)) continue;
    const auto h = static_cast<std::int32_t>(h64);
    const bool leap = is_hebrew_leap_year(h);
    std::uint8_t month = rule.month;
    if (rule.adar_i) {
      if (!leap) continue;  // Adar I exists only in leap years; 12 is Adar I
    } else if (month == 12 && leap) {
      month = 13;  // Adar II
    }
    const std::optional<Jdn> d = hebrew_to_jdn(h, month, rule.day);
    if (!d) continue;
    // The year test uses the moved day, so a shift across the year's edge puts the occurrence in
    // the year it moves into.
    const std::int64_t moved = rule.shift ? shifted(*d, *rule.shift) : *d;
    if (in_year(moved, year)) append_span(out, event, moved, day_count(rule.days), holiday);
  }
}

}  // namespace kelm
