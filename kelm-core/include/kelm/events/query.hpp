// The occurrence query: which event days fall between two days, for a loaded
// package and the user's holiday sources, with the weekend substitute days
// those sources give.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/events/event_state.hpp"
#include "kelm/events/occurrence.hpp"

namespace kelm {

// The longest range a caller may ask, in days (to - from + 1): 400
// Gregorian years. The program asks a day or a year.
inline constexpr std::int64_t kMaxQueryDays = 146'097;

// The evaluated records and the substitute records whose `date` lies in
// [from, to], ordered by date, level, event index and substitute flag
// (stable: equal records keep the evaluator's order, substitutes last). A
// day off on a Saturday or Sunday gets a substitute record, tagged with its
// source, when a chosen source's member carries a weekend rule for it; the
// rules look seven days beyond each end of the range, so a substitute lying
// further than that from its holiday is not seen by a query that does not
// reach the holiday's window. Cannot fail; `state` is only read.
//
// The work and the answer grow with the range. A range longer than
// `kMaxQueryDays`, like one with `from` after `to`, gives an empty list at
// once: the whole span of day numbers would take minutes and gigabytes.
std::vector<Occurrence> occurrences_in_range(const EventState& state, Jdn from, Jdn to);

}  // namespace kelm
