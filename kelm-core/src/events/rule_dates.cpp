/*
 * Computes the days one rule gives in one year and appends them as Occurrences. rule_dates visits
 * the rule's variant with YearDates, a functor holding the event, holiday flag, year and output
 * list, which has one overload per alternative. The simple kinds compute a start day here from
 * calendar arithmetic and pass it to append_days or append_span. The others are handed to table or
 * calendar helpers that append themselves or return DaySpan lists. loop_calendar reports the
 * calendar of a rule's year: the rule's own calendar for fixed, nth-weekday and span rules, the
 * anchor's for anchored rules, nothing for Unknown, and Gregorian for all others.
 */
#include "events/rule_dates.hpp"

#include <algorithm>

#include "events/day_math.hpp"
#include "kelm/calendars/crescent.hpp"
#include "kelm/calendars/easter.hpp"
#include "kelm/events/date_iterators.hpp"
#include "kelm/events/table_dates.hpp"

namespace kelm::detail {
namespace {

// The anchor's day in year + year_offset; nothing when refused.
std::optional<std::int64_t> anchor_day(const Anchor& anchor, std::int32_t year) {
  // Added in 64 bits, so a large offset cannot overflow; a year outside int32 is refused.
  const std::int64_t anchor_year = std::int64_t{year} + anchor.year_offset;
  if (!fits_i32(anchor_year)) return std::nullopt;
  const auto day = date_to_jdn(anchor.calendar, static_cast<std::int32_t>(anchor_year),
                               anchor.month, anchor.day);
  // date_to_jdn refuses dates the year does not have, and the anchor then gives nothing.
  if (!day) return std::nullopt;
  return *day;
}

// Jalali months use Jalali lengths; every other calendar gets Gregorian lengths.
std::uint8_t month_length(Calendar calendar, std::int32_t year, std::uint8_t month) {
  return calendar == Calendar::Jalali ? jalali_month_length(year, month)
                                      : gregorian_month_length(year, month);
}

// Holds a reference to the output list, so it must not outlive the rule_dates call that builds it.
struct YearDates {
  std::uint32_t event;
  bool holiday;
  std::int32_t y;
  std::vector<Occurrence>& out;

  void operator()(const Rule::Fixed& r) const {
    // A day the year does not have (30 Esfand, 29 February) gives nothing.
    if (const auto j = date_to_jdn(r.calendar, y, r.month, r.day)) {
      append_days(out, event, *j, 1, r.eve, holiday);
    }
  }

  void operator()(const Rule::NthWeekday& r) const {
    const auto first = date_to_jdn(r.calendar, y, r.month, 1);
    // Without a first day, or with n equal to 0, there is no date.
    if (!first || r.n == 0) return;
    const std::int64_t last = std::int64_t{*first} + month_length(r.calendar, y, r.month) - 1;
    const std::int64_t w = static_cast<std::int64_t>(r.weekday);
    std::int64_t d = 0;
    if (r.n > 0) {
      // Worked example: if the first day has weekday number 3 and w is 2, then floor_mod(-1, 7) is
      // 6, so the first such weekday is first+6, and n = 2 gives first+13. A negative n counts
      // back the same way from the last day, so n = -1 is the last such weekday.
      d = *first + floor_mod(w - weekday_number(*first), 7) + 7 * (std::int64_t{r.n} - 1);
    } else {
      d = last - floor_mod(weekday_number(last) - w, 7) - 7 * (-std::int64_t{r.n} - 1);
    }
    // A fifth weekday the month does not have gives nothing.
    if (d >= *first && d <= last) append_days(out, event, d, 1, false, holiday);
  }

  void operator()(const Rule::WeekdayBefore& r) const {
    const auto a = anchor_day(r.before, y);
    if (!a) return;
    // An absent or zero n means the nearest one.
    const std::int64_t k = r.n == 0 ? 1 : r.n;
    // Worked example: if the anchor has weekday number 2 and w is 2, then floor_mod(2-1-2, 7) is 6
    // and d is a-7, the same weekday one week earlier and never the anchor itself.
    const std::int64_t w = static_cast<std::int64_t>(r.weekday);
    // The k-th day of weekday w strictly before the anchor.
    const std::int64_t d = *a - 1 - floor_mod(weekday_number(*a) - 1 - w, 7) - 7 * (k - 1);
    // Our choice for a span of two or more days with `eve`: every day is
    // shown one day early, as relative and crescent spans are.
    append_days(out, event, d, day_count(r.days), r.eve, holiday);
  }

  void operator()(const Rule::Span& r) const {
    // Zero days gives nothing, even when the date exists.
    if (r.days == 0) return;
    if (const auto s = date_to_jdn(r.calendar, y, r.month, r.day)) {
      // Numbered from 1 even for one day: a span's day 1.
      append_days(out, event, *s, r.days, false, holiday, SpanIndex::Always);
    }
  }

  void operator()(const Rule::Easter& r) const {
    const Jdn wrapped = r.orthodox ? julian_easter(y) : gregorian_easter(y);
    // Easter is widened to 64 bits against 1 April of y before the offset is added.
    const std::int64_t easter = unwrap_near(wrapped, gregorian_day(y, 4, 1));
    const std::int64_t s = easter + r.offset;
    if (!r.until) {
      append_span(out, event, s, day_count(r.days), holiday);
      return;
    }
    // The end date is in Gregorian year y. An end date before the start gives nothing.
    const std::int64_t u = gregorian_day(y, r.until->month, r.until->day);
    if (u < s) return;
    // The count is u-s+1, capped at 255 days. For example, s=100 and u=110 give 11 days.
    append_span(out, event, s, static_cast<int>(std::min<std::int64_t>(u - s, 254) + 1), holiday);
  }

  void operator()(const Rule::Relative& r) const {
    // A refused anchor gives nothing; otherwise the days start at offset days from the anchor.
    if (const auto a = anchor_day(r.anchor, y)) {
      append_days(out, event, *a + r.offset, day_count(r.days), r.eve, holiday);
    }
  }

  // These kinds are handed to helpers that append straight into `out`.
  void operator()(const Rule::Hebrew& r) const { hebrew_dates(event, r, y, holiday, out); }
  void operator()(const Rule::RoshChodesh& r) const {
    rosh_chodesh_days(event, r, y, holiday, out);
  }
  void operator()(const Rule::Cycle& r) const { cycle_dates(event, r, y, holiday, out); }
  void operator()(const Rule::Chinese& r) const { chinese_dates(event, r, y, holiday, out); }
  void operator()(const Rule::Tibetan& r) const { tibetan_dates(event, r, y, holiday, out); }

  // The Badi kinds get back a list of spans, and spans() appends each one.
  void operator()(const Rule::Badi& r) const { spans(badi_dates(r, y)); }
  void operator()(const Rule::BadiTwin& r) const { spans(badi_dates(r, y)); }
  void operator()(const Rule::BadiMonths& r) const { spans(badi_dates(r, y)); }

  void operator()(const Rule::Crescent& r) const {
    // The Persian years whose windows can reach Gregorian year y.
    for (const std::int64_t persian : {std::int64_t{y} - 622, std::int64_t{y} - 621}) {
      if (!fits_i32(persian)) continue;
      const auto found =
          crescent_date(static_cast<std::int32_t>(persian), r.from, r.to, r.day, r.offset, y);
      // Each window that yields a date is appended, so one year can get up to two.
      if (found) append_days(out, event, *found, day_count(r.days), r.eve, holiday);
    }
  }

  void operator()(const Rule::JapanEquinox& r) const {
    // Nothing is added for a year the equinox helper has no date for.
    if (const auto start = japan_equinox_dates(r.season, r.offset, y)) {
      append_span(out, event, *start, day_count(r.days), holiday);
    }
  }

  void operator()(const Rule::Catholic& r) const {
    if (const auto day = catholic_feast_date(r.feast, y)) append_span(out, event, *day, 1, holiday);
  }

  void operator()(const Rule::Panchang& r) const {
    // A festival may give any number of days in a year, including none.
    for (const Jdn day : panchang_dates(r.festival, y))
      append_span(out, event, day, 1, holiday);
  }

  // An unknown kind has no dates.
  void operator()(const Rule::Unknown&) const {}

  void spans(const std::vector<DaySpan>& list) const {
    for (const DaySpan& span : list)
      append_span(out, event, span.start, span.days, holiday);
  }
};

}  // namespace

// Checked kind by kind. Anchored kinds report their anchor's calendar, not Gregorian.
std::optional<Calendar> loop_calendar(const Rule& rule) {
  if (const auto* r = std::get_if<Rule::Fixed>(&rule.value)) return r->calendar;
  if (const auto* r = std::get_if<Rule::NthWeekday>(&rule.value)) return r->calendar;
  if (const auto* r = std::get_if<Rule::Span>(&rule.value)) return r->calendar;
  if (const auto* r = std::get_if<Rule::WeekdayBefore>(&rule.value)) return r->before.calendar;
  if (const auto* r = std::get_if<Rule::Relative>(&rule.value)) return r->anchor.calendar;
  if (std::holds_alternative<Rule::Unknown>(rule.value)) return std::nullopt;
  // Every remaining kind counts its year in the Gregorian calendar.
  return Calendar::Gregorian;
}

void rule_dates(const Rule& rule, std::uint32_t event, bool holiday, std::int32_t year,
                std::vector<Occurrence>& out) {
  // A fresh YearDates is built for each call, holding `out` only while the visit runs.
  std::visit(YearDates{event, holiday, year, out}, rule.value);
}

}  // namespace kelm::detail
