// The occurrence query: which event days fall between two days, for a loaded
// package and the user's holiday sources, with the weekend substitute days
// those sources give.
#pragma once

#include <vector>

#include "kelm/event_state.hpp"
#include "kelm/occurrence.hpp"

namespace kelm {

// The evaluated records and the substitute records whose `date` lies in
// [from, to], ordered by date, level, event index and substitute flag
// (stable: equal records keep the evaluator's order, substitutes last). A
// day off on a Saturday or Sunday gets a substitute record, tagged with its
// source, when a chosen source's member carries a weekend rule for it; the
// rules look seven days beyond each end of the range, so a substitute lying
// further than that from its holiday is not seen by a query that does not
// reach the holiday's window. Cannot fail; `state` is only read.
std::vector<Occurrence> occurrences_in_range(const EventState& state, Jdn from, Jdn to);

}  // namespace kelm
