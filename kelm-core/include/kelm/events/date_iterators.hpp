// The date iterators of the lunisolar and periodic rule kinds. Each serves
// one event and one evaluated Gregorian year: it tries a short fixed list of
// candidate years of its own calendar in order, keeps a date only when it
// falls in that Gregorian year (so neighbouring years never yield a date
// twice), and appends the records of each kept date to `out`, in the order
// found, as `span_occurrences` makes them. Impossible dates, years outside a
// table and refused epochs yield nothing; nothing fails.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/events/occurrence.hpp"
#include "kelm/events/rule.hpp"

namespace kelm {

// The new-month days of Hebrew years year + 3760 and year + 3761: the 30th of
// the previous month (when it has 30 days) and the 1st; Tishri is the new
// year and is left out. A month of 12 means Adar II in a leap year.
void rosh_chodesh_days(std::uint32_t event, const Rule::RoshChodesh& rule, std::int32_t year,
                       bool holiday, std::vector<Occurrence>& out);

// Chinese years year - 1 and year, from `CHINESE_YEARS`. A rule month equal
// to a leap month is the ordinary month; a day past the month's end is its
// last day.
void chinese_dates(std::uint32_t event, const Rule::Chinese& rule, std::int32_t year, bool holiday,
                   std::vector<Occurrence>& out);

// Tibetan years year - 1 and year. The span follows the Tibetan days, so a
// skipped or doubled day inside it shortens or lengthens it by a civil day.
void tibetan_dates(std::uint32_t event, const Rule::Tibetan& rule, std::int32_t year, bool holiday,
                   std::vector<Occurrence>& out);

// Every epoch + offset + k * period inside the Gregorian year, k of either
// sign.
void cycle_dates(std::uint32_t event, const Rule::Cycle& rule, std::int32_t year, bool holiday,
                 std::vector<Occurrence>& out);

// Hebrew years year + 3760 and year + 3761, moved by the rule's weekday
// shift.
void hebrew_dates(std::uint32_t event, const Rule::Hebrew& rule, std::int32_t year, bool holiday,
                  std::vector<Occurrence>& out);

}  // namespace kelm
